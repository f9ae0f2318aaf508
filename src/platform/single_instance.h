#pragma once
// One running copy per base folder: the marker file "Data/started.dat" is held locked while the
// program runs. The lock dies with the process, so a crash leaves no stale lock behind; the file
// itself stays on disk.
#include <QString>

namespace formia {

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another process holds the marker or the file cannot be opened.
    bool acquire(const QString &markerPath);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace formia
