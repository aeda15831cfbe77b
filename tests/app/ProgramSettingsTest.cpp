// The user's settings against the keys that settings files already hold: a
// key spelt differently would silently drop a setting at the next start.
#include "app/ProgramSettings.h"
#include "platform/ini/IniFile.h"
#include "support/Files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One bool setting per row: the member it fills, the section and key as files spell them, and its
// value when the key is absent.
struct FlagCase {
    bool TProgramSettings::*Member;
    const char *Section;
    const char *Key;
    bool Default;
};

// The tests loop over this table, so a flag left out here goes untested; the keys must match what
// existing files hold.
const FlagCase FlagCases[] = {
    {&TProgramSettings::Autosort, "General", "Autosort", true},
    {&TProgramSettings::StartupWithWindows, "Options", "StartupWithWindows", false},
    {&TProgramSettings::RunMinimized, "Options", "RunMinimized", false},
    {&TProgramSettings::XMinimize, "Options", "XMinimize", false},
    {&TProgramSettings::MinimizeToTray, "Options", "MinimizeToTray", true},
    {&TProgramSettings::ShowActualAlarmsOnStartup, "Options", "ShowActualAlarmsOnStartup", true},
    {&TProgramSettings::PlaySoundOnAlarm, "Options", "PlaySoundOnAlarm", true},
    {&TProgramSettings::ShowTipsOnStartup, "Options", "ShowTipsOnStartup", true},
    {&TProgramSettings::ShowThisMessage, "Options", "ShowThisMessage", false},
};

class ProgramSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("Tandrel.ini"));

    // Overwrites the file with text and reads fresh settings from it. It uses EXPECT because
    // gtest's ASSERT only works in functions returning void.
    TProgramSettings ReadFile(const QByteArray &text)
    {
        EXPECT_TRUE(WriteFileBytes(Path, text));
        TProgramSettings settings;
        settings.Read(TIniFile(Path));
        return settings;
    }
};

TEST_F(ProgramSettingsTest, AnEmptyFileGivesTheDefaults)
{
    const TProgramSettings settings = ReadFile("");
    // On an empty file, every flag must come back as its default.
    for (const FlagCase &flag : FlagCases)
        EXPECT_EQ(settings.*flag.Member, flag.Default) << flag.Key;
    EXPECT_EQ(settings.Language, "");
    EXPECT_EQ(settings.Theme, "Default");
    EXPECT_EQ(settings.SoundFile, "ding.wav");
    EXPECT_EQ(settings.RemindBirthday, 2);
    EXPECT_EQ(settings.DatabaseKey, "Tandrel");
    EXPECT_EQ(settings.TreeFont, TTreeFont());
    EXPECT_EQ(settings.TreeBackgroundColor, clWhite);
}

TEST_F(ProgramSettingsTest, EachFlagIsReadFromItsKeyAndWrittenBackThere)
{
    for (const FlagCase &flag : FlagCases) {
        SCOPED_TRACE(flag.Key);
        // Keys in lower case, as a hand-edited file may have them.
        const QByteArray line = '[' + QByteArray(flag.Section) + "]\n" + QByteArray(flag.Key).toLower() + '=' +
                                (flag.Default ? "0" : "1") + '\n';
        TProgramSettings settings = ReadFile(line);
        EXPECT_EQ(settings.*flag.Member, !flag.Default);

        // Emptied first, so ReadSection later sees only what this one Write adds.
        ASSERT_TRUE(WriteFileBytes(Path, ""));
        settings.*flag.Member = flag.Default;
        TIniFile file(Path);
        // Given a member pointer, Write stores just that flag. Its section must then hold exactly
        // one key, spelt as in the table even though it was read in lower case.
        settings.Write(file, flag.Member);
        EXPECT_EQ(file.ReadSection(QString::fromLatin1(flag.Section)), QStringList(QString::fromLatin1(flag.Key)));
        // The fallback is the opposite of the expected value, so a missing key fails the check.
        EXPECT_EQ(file.ReadBool(QString::fromLatin1(flag.Section), QString::fromLatin1(flag.Key), !flag.Default),
                  flag.Default);
    }
}

TEST_F(ProgramSettingsTest, TheOtherSettingsComeBackAsWritten)
{
    // Starts from the defaults and then changes each setting away from them.
    TProgramSettings written = ReadFile("");
    written.Language = QStringLiteral("Deutsch [DE]");
    written.Theme = QStringLiteral("Dark");
    // A negative value checks that the sign survives the round trip.
    written.RemindBirthday = -3;
    written.TreeFont.Name = QStringLiteral("DejaVu Sans");
    written.TreeFont.Size = 11;
    written.TreeFont.Bold = true;
    written.TreeFont.Charset = 204;
    // No call below writes the colour alone, so one of the four writes must store it for the
    // read-back to pass.
    written.TreeBackgroundColor = 0x336699;
    TIniFile file(Path);
    written.WriteLanguage(file);
    written.WriteTheme(file);
    written.WriteRemindBirthday(file);
    written.WriteTreeFont(file);

    TProgramSettings read;
    read.Read(TIniFile(Path));
    EXPECT_EQ(read.Language, written.Language);
    EXPECT_EQ(read.Theme, written.Theme);
    EXPECT_EQ(read.RemindBirthday, -3);
    EXPECT_EQ(read.TreeFont, written.TreeFont);
    EXPECT_EQ(read.TreeBackgroundColor, 0x336699);
    // Only what was asked for is written.
    EXPECT_EQ(file.ReadSection(QStringLiteral("General")), QStringList({"Language", "Theme"}));
    // SoundFile was not asked for, so Options must not gain it.
    EXPECT_FALSE(file.ValueExists(QStringLiteral("Options"), QStringLiteral("SoundFile")));
}

}  // namespace
