// Replacing a file: a write that fails half way (as on a full disk) keeps the old file and says
// why.
#include "common/save_file.h"
#include "support/file_size_limit.h"
#include "support/files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace formia;

TEST(SaveFile, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.dat"));
    ASSERT_TRUE(saveFileBytes(path, "old contents"));
    QString reason;
    {
        const test::FileSizeLimit full(64);
        EXPECT_FALSE(saveFileBytes(path, QByteArray(4096, 'x'), &reason));
    }
    EXPECT_EQ(test::readFile(path), QByteArray("old contents"));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.dat")}); // no temporary left
    ASSERT_TRUE(saveFileBytes(path, "new"));
    EXPECT_EQ(test::readFile(path), QByteArray("new"));
}
