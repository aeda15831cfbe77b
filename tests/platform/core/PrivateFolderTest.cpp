/*
 * Checks MakePrivateFolder on existing folders of several modes and on missing nested folders,
 * reading each resulting mode back with stat.
 */
#include "platform/core/PrivateFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Keeps the permission bits, including setuid, setgid and sticky, and drops the file type. It uses
// EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value.
mode_t ModeOf(const QString &path)
{
    struct stat info = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_mode & 07777;
}

// Group and others lose every permission; the owner's are never widened, so a
// folder the user made read-only stays read-only.
TEST(PrivateFolderTest, TakesGroupAndOtherPermissionsAwayAndNeverAddsAny)
{
    QTemporaryDir dir;
    // Each result is the old mode with the group and other bits cleared: for example, 0711 gives
    // 0700 and 0555 gives 0500.
    const std::pair<mode_t, mode_t> modes[] = {
        {0755, 0700}, {0777, 0700}, {0700, 0700}, {0555, 0500}, {0500, 0500}, {0711, 0700}, {0300, 0300},
    };
    for (const auto &[before, after] : modes) {
        const QString path = dir.filePath(QString::number(before, 8));
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), before), 0);
        EXPECT_TRUE(MakePrivateFolder(path));
        EXPECT_EQ(ModeOf(path), after) << std::oct << before;
    }
}

TEST(PrivateFolderTest, AMissingFolderIsMadeForItsOwnerAlone)
{
    QTemporaryDir dir;
    const mode_t mask = ::umask(0);  // the widest a creation could give
    const QString path = dir.filePath(QStringLiteral("a/b/"));
    const bool made = MakePrivateFolder(path);
    ::umask(mask);
    ASSERT_TRUE(made);
    EXPECT_EQ(ModeOf(path), mode_t(0700));

    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A path below a regular file cannot become a folder, and MakePrivateFolder reports this by
    // returning false.
    EXPECT_FALSE(MakePrivateFolder(dir.filePath(QStringLiteral("file/below"))));
}

}  // namespace
