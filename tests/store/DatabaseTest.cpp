#include "store/Database.h"
#include "platform/core/Exception.h"
#include "store/Datamodule.h"
#include "support/Files.h"
#include "support/NewDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

// A database file others may read or write, made under a looser umask or
// copied in, is its owner's alone once opened; a file that does not open as
// a database of this program is left as it was.
TEST(DatabaseTest, OpenedFileIsTheOwnersAlone)
{
    QTemporaryDir dir;
    const QString key = QStringLiteral("mode key");
    const QString path = dir.filePath(QStringLiteral("shared.mdb"));
    TDM module;
    module.DatabaseKey = key;
    OpenNewDatabase(module, path, key);
    module.Connection.Close();
    const std::pair<mode_t, mode_t> cases[] = {{0644, 0600}, {0664, 0600}, {0606, 0600}, {0600, 0600}, {0640, 0600}};
    for (const auto &[before, after] : cases) {
        SCOPED_TRACE(before);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), before), 0);
        ConnectDatabase(module, path);
        EXPECT_EQ(ModeOf(path), after);
        module.Connection.Close();
    }

    const QString foreign = dir.filePath(QStringLiteral("foreign.mdb"));
    ASSERT_TRUE(WriteFileBytes(foreign, QByteArray(4096, 'x')));
    ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0644), 0);
    EXPECT_THROW(ConnectDatabase(module, foreign), Exception);
    EXPECT_EQ(ModeOf(foreign), mode_t(0644));
}

}  // namespace
