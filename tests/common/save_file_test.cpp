// Replacing a file: a write that fails half way (as on a full disk) keeps the old file and says
// why.
#include "common/save_file.h"
#include "support/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace formia;

namespace {

// Files of this process cannot grow past `limit` bytes while it lives: writes beyond fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved_;
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

} // namespace

TEST(SaveFile, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.dat"));
    ASSERT_TRUE(saveFileBytes(path, "old contents"));
    QString reason;
    {
        const FileSizeLimit full(64);
        EXPECT_FALSE(saveFileBytes(path, QByteArray(4096, 'x'), &reason));
    }
    EXPECT_EQ(test::readFile(path), QByteArray("old contents"));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.dat")}); // no temporary left
    ASSERT_TRUE(saveFileBytes(path, "new"));
    EXPECT_EQ(test::readFile(path), QByteArray("new"));
}
