#include "platform/core/ProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The data folder is found beside the binary in the build tree and under
// share/tandrel once installed; a bare binary keeps its own folder.
TEST(ProgramFolderTest, FindsTheDataBesideTheBinaryOrInstalled)
{
    QTemporaryDir root;
    const QString prefix = root.path();
    QDir(prefix).mkpath(QStringLiteral("bin"));
    EXPECT_EQ(ProgramFolderOf(prefix + "/bin"), prefix + "/bin/");

    QDir(prefix).mkpath(QStringLiteral("share/tandrel/icons"));
    EXPECT_EQ(ProgramFolderOf(prefix + "/bin"), prefix + "/share/tandrel/");

    QDir(prefix).mkpath(QStringLiteral("bin/icons"));
    EXPECT_EQ(ProgramFolderOf(prefix + "/bin"), prefix + "/bin/");
}
