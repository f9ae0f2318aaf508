#pragma once
// The list of taxpayers ("Data/Faces.dat") and the current one.
#include "taxpayers/face.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace formia {

class Faces {
public:
    // "Data/Faces.dat" under the program folder.
    static QString fileName(const QString &root);

    // A missing or unreadable file warns and leaves an empty list with no current.
    bool load(const QString &root);
    // Writes UTF-8 lines with CR LF; a write failure is reported and returns false.
    bool save(const QString &root) const;

    // The file body and back. With several "+" marks the last one is current.
    void parse(const QByteArray &bytes);
    QByteArray serialize() const;

    const QList<Face> &list() const { return faces_; }
    int size() const { return int(faces_.size()); }
    const Face &at(int i) const { return faces_[i]; }

    // The current taxpayer's index, -1 when none is chosen.
    int current() const { return current_; }
    const Face *currentFace() const;
    // The key of the earlier-quarter store; empty without a current taxpayer.
    QString currentRnn() const;
    // Makes one taxpayer current (-1: none) and marks only that one.
    void setCurrent(int index);
    // The first marked taxpayer becomes current (after the list window has been closed).
    void takeFirstMarked();

    // Appends; the first taxpayer of an empty list becomes current. Returns the index.
    int add(const Face &face);
    // Stores edited requisites; the mark stays as it was.
    void replace(int index, const Face &face);
    // Removing the current taxpayer leaves none current.
    void remove(int index);

    // -1 when not found; `except` skips the taxpayer being edited.
    int findShortName(const QString &shortName, int except = -1) const;
    int findIinBin(const QString &iinBin, int except = -1) const;

    // The text "Экспорт списка" puts on the clipboard.
    QString exportText() const;
    // True when the list is exactly the two sample taxpayers shipped with the program.
    bool isSampleList() const;

private:
    QList<Face> faces_;
    int current_ = -1;
};

// RNNs of the sample taxpayers in the shipped "Data/Faces.dat".
inline constexpr const char *SampleRnn1 = "600400012345";
inline constexpr const char *SampleRnn2 = "600920100455";

} // namespace formia
