/*
 * Checks ReadOutsideFileIfSafe against each kind of path a foreign folder may hold, with a limit
 * of 16 bytes, and compares the status and bytes it reports. For every status other than Read,
 * ReadOutsideFile must throw Exception instead. A named pipe sits in the folder, and a link points
 * to it, so an attempt to open or read it would show in the checks made after all cases have run.
 */
#include "platform/core/OutsideFile.h"

#include "platform/core/Exception.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What someone else may have put where the program reads: only a regular
// file within the limit is read, a link to one included; nothing else is
// opened, let alone waited on.
TEST(OutsideFileTest, OnlyARegularFileWithinTheLimitIsRead)
{
    // The limit includes its own value: "sixteen bytes..." has exactly 16 bytes and is read, while
    // "seventeen bytes.." has 17 and reports TooLarge.
    constexpr qint64 Limit = 16;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath("text.txt");
    ASSERT_TRUE(WriteFileBytes(text, "sixteen bytes..."));
    ASSERT_TRUE(WriteFileBytes(dir.filePath("long.txt"), "seventeen bytes.."));
    ASSERT_TRUE(QFile::link(text, dir.filePath("link.txt")));
    const PipeInTheWay pipe(dir.filePath("pipe"));
    ASSERT_TRUE(pipe.Made());
    ASSERT_TRUE(QFile::link(dir.filePath("pipe"), dir.filePath("link-to-pipe")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const struct {
        const char *Name;
        OutsideFileStatus Status;
        QByteArray Bytes;
    } cases[] = {
        {"text.txt", OutsideFileStatus::Read, "sixteen bytes..."},
        {"link.txt", OutsideFileStatus::Read, "sixteen bytes..."},
        {"long.txt", OutsideFileStatus::TooLarge, {}},
        {"missing.txt", OutsideFileStatus::Missing, {}},
        {"pipe", OutsideFileStatus::NotRegular, {}},
        {"link-to-pipe", OutsideFileStatus::NotRegular, {}},
        {"folder", OutsideFileStatus::NotRegular, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const OutsideFileRead read = ReadOutsideFileIfSafe(dir.filePath(c.Name), Limit);
        EXPECT_EQ(read.Status, c.Status);
        EXPECT_EQ(read.Bytes, c.Bytes);
        if (c.Status != OutsideFileStatus::Read) {
            EXPECT_THROW(ReadOutsideFile(dir.filePath(c.Name), Limit), Exception);
        }
    }
    // Checked only after the loop, so these cover every case's access to the pipe and to the link
    // that leads to it.
    EXPECT_FALSE(pipe.Stuck());
    EXPECT_TRUE(pipe.StillThere());
}

}  // namespace
