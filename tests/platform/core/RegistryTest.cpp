/*
 * Checks TRegistry, which keeps keys and values in a Registry.ini file under the settings folder
 * passed to its constructor. Values under the Run key are the exception: each one becomes a
 * desktop entry file in the user's autostart folder instead. Each test gets a fresh temporary
 * settings folder from the fixture's Settings member and starts with no autostart folder.
 */
#include "platform/registry/Registry.h"
#include "platform/core/Exception.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
const QString ProductKey = R"(\Software\Corvessa Software\Tandrel)";
const QString RunKey = R"(\Software\Microsoft\Windows\CurrentVersion\Run)";

class RegistryTest : public ::testing::Test {
protected:
    // Each test starts without an autostart folder.
    void SetUp() override
    {
        // Both removals are needed because an earlier test may have left either a folder or a
        // plain file at this path. The parent is then made, so only the autostart folder itself is
        // missing.
        QDir(Autostart()).removeRecursively();
        QFile::remove(Autostart());
        QDir().mkpath(QFileInfo(Autostart()).path());
    }

    static QString Autostart()
    {
        return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + "/autostart";
    }

    QTemporaryDir Settings;
};

TEST_F(RegistryTest, KeysAreCreatedOnlyWhenAllowed)
{
    TRegistry registry(Settings.path());
    EXPECT_FALSE(registry.OpenKey(ProductKey, false));
    EXPECT_FALSE(QFile::exists(Settings.filePath("Registry.ini")));

    ASSERT_TRUE(registry.OpenKey(ProductKey, true));
    EXPECT_EQ(registry.CurrentPath(), ProductKey);
    EXPECT_EQ(registry.ReadString("Setup Language"), "");
    EXPECT_FALSE(registry.ValueExists("Setup Language"));
    // Opening a key with creation allowed writes the key's section at once, even though it holds
    // no values yet.
    EXPECT_EQ(FileBytes(Settings.filePath("Registry.ini")), "[" + ProductKey.toUtf8() + "]\n");

    registry.WriteString("Setup Language", "French");
    registry.CloseKey();

    TRegistry again(Settings.path());
    // Key paths match regardless of case and of a leading or trailing backslash, and value names
    // match regardless of case.
    ASSERT_TRUE(again.OpenKey(R"(software\corvessa software\TANDREL\)", false));
    EXPECT_EQ(again.ReadString("setup language"), "French");
    EXPECT_TRUE(again.DeleteValue("Setup Language"));
    EXPECT_FALSE(again.DeleteValue("Setup Language"));
}

TEST_F(RegistryTest, RunValueIsAnAutostartEntry)
{
    // The path holds a space, quotes, a dollar sign, a backslash, backticks and a percent sign,
    // and the entry must escape each of them.
    const QString program = R"(/opt/My Apps/"T" $d\x`y`%1)";
    TRegistry registry(Settings.path());
    ASSERT_TRUE(registry.OpenKey(RunKey, true));
    EXPECT_FALSE(registry.ValueExists("Quillmate"));

    registry.WriteString("Quillmate", program);
    // Inside the quoted Exec argument, each quote, dollar sign, backslash and backtick gets a
    // backslash, every backslash is then doubled, and % becomes %%. So the quoted "T" becomes
    // \\"T\\" and \x becomes \\\\x.
    EXPECT_EQ(FileBytes(Autostart() + "/Quillmate.desktop"), "[Desktop Entry]\n"
                                                             "Type=Application\n"
                                                             "Name=Quillmate\n"
                                                             R"(Exec="/opt/My Apps/\\"T\\" \\$d\\\\x\\`y\\`%%1")"
                                                             "\n"
                                                             "Icon=tandrel\n"
                                                             "Terminal=false\n"
                                                             "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(registry.ValueExists("Quillmate"));
    EXPECT_EQ(registry.ReadString("Quillmate"), program);
    EXPECT_FALSE(QFile::exists(Settings.filePath("Registry.ini")));

    EXPECT_TRUE(registry.DeleteValue("Quillmate"));
    EXPECT_FALSE(QFile::exists(Autostart() + "/Quillmate.desktop"));
    EXPECT_FALSE(registry.ValueExists("Quillmate"));
    EXPECT_EQ(registry.ReadString("Quillmate"), "");
    EXPECT_FALSE(registry.DeleteValue("Quillmate"));
}

TEST_F(RegistryTest, RunValueThatCannotBeStoredThrows)
{
    TRegistry registry(Settings.path());
    ASSERT_TRUE(registry.OpenKey(RunKey, true));
    // A value name that would lead out of the autostart folder is refused rather than written.
    EXPECT_THROW(registry.WriteString("../../evil", "/bin/true"), Exception);

    // A plain file where the autostart folder belongs.
    QFile blocker(Autostart());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(registry.WriteString("Quillmate", "/usr/bin/tandrel"), Exception);
    EXPECT_FALSE(registry.ValueExists("Quillmate"));
}

TEST_F(RegistryTest, FavoritesFolderReadsEmptyUntilStored)
{
    TRegistry registry(Settings.path());
    ASSERT_TRUE(registry.OpenKey(R"(\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders)", true));
    EXPECT_EQ(registry.ReadString("Favorites"), "");
    registry.WriteString("Favorites", "/home/me/Favorites");
    EXPECT_EQ(registry.ReadString("Favorites"), "/home/me/Favorites");
}
}  // namespace
