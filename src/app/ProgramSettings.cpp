/*
 * Reads the user's settings from the ini file in one pass and writes each back under the same
 * section and key. The yes-or-no settings sit in one table of member pointer, section, key and
 * default. Read walks that table to load every flag, and Write walks it to store only the flag
 * named. The other settings have their own read lines and write methods. The keys written must
 * match the keys read, or a saved value would not come back on the next start.
 */
#include "app/ProgramSettings.h"

#include "platform/ini/IniFile.h"
#include "platform/theme/Theme.h"

namespace {
const QString General = QStringLiteral("General");
const QString Options = QStringLiteral("Options");

// A yes-or-no setting: its section, its key and the value of a file that
// lacks it.
struct Flag {
    bool TProgramSettings::*Member;
    const QString &Section;
    const char *Key;
    // Read takes this value when the key is missing. Each default matches the member's initializer
    // in the header.
    bool Default;
};

const Flag Flags[] = {
    {&TProgramSettings::Autosort, General, "Autosort", true},
    {&TProgramSettings::StartupWithWindows, Options, "StartupWithWindows", false},
    {&TProgramSettings::RunMinimized, Options, "RunMinimized", false},
    {&TProgramSettings::XMinimize, Options, "XMinimize", false},
    {&TProgramSettings::MinimizeToTray, Options, "MinimizeToTray", true},
    {&TProgramSettings::ShowActualAlarmsOnStartup, Options, "ShowActualAlarmsOnStartup", true},
    {&TProgramSettings::PlaySoundOnAlarm, Options, "PlaySoundOnAlarm", true},
    {&TProgramSettings::ShowTipsOnStartup, Options, "ShowTipsOnStartup", true},
    {&TProgramSettings::ShowThisMessage, Options, "ShowThisMessage", false},
};

// Each read starts from TTreeFont's own field as its default, so a missing key keeps that default
// rather than zero.
TTreeFont ReadTreeFont(const TIniFile &file)
{
    TTreeFont font;
    // Only the low byte of the stored number is kept. For example, 0x1CC is read as 0xCC, which is
    // 204.
    font.Charset = file.ReadInteger(Options, QStringLiteral("TreeFontCharset"), font.Charset) & 0xFF;
    font.Color = file.ReadInteger(Options, QStringLiteral("TreeFontColor"), font.Color);
    font.Height = file.ReadInteger(Options, QStringLiteral("TreeFontHeight"), font.Height);
    font.Name = file.ReadString(Options, QStringLiteral("TreeFontName"), font.Name);
    font.Pitch = file.ReadInteger(Options, QStringLiteral("TreeFontPitch"), font.Pitch);
    font.Size = file.ReadInteger(Options, QStringLiteral("TreeFontSize"), font.Size);
    font.Bold = file.ReadBool(Options, QStringLiteral("TreeFontStylefsBold"), font.Bold);
    font.Italic = file.ReadBool(Options, QStringLiteral("TreeFontStylefsItalic"), font.Italic);
    font.Underline = file.ReadBool(Options, QStringLiteral("TreeFontStylefsUnderline"), font.Underline);
    font.StrikeOut = file.ReadBool(Options, QStringLiteral("TreeFontStylefsStrikeOut"), font.StrikeOut);
    return font;
}
}  // namespace

void TProgramSettings::Read(const TIniFile &file)
{
    // Every row of Flags is read. A bool member with no row keeps its header initializer.
    for (const Flag &flag : Flags)
        this->*flag.Member = file.ReadBool(flag.Section, QString::fromLatin1(flag.Key), flag.Default);
    Language = file.ReadString(General, QStringLiteral("Language"), QString());
    Theme = file.ReadString(General, QStringLiteral("Theme"), QStringLiteral("Default"));
    SoundFile = file.ReadString(Options, QStringLiteral("SoundFile"), QStringLiteral("ding.wav"));
    RemindBirthday = file.ReadInteger(Options, QStringLiteral("RemindBirthday"), 2);
    DatabaseKey = file.ReadString(Options, QStringLiteral("DatabaseKey"), QStringLiteral("Tandrel"));
    TreeFont = ReadTreeFont(file);
    TreeBackgroundColor = file.ReadInteger(Options, QStringLiteral("TreeBackgroundColor"), clWhite);
}

// Writes only the flag whose member pointer matches a row. A member pointer found in no row writes
// nothing.
void TProgramSettings::Write(TIniFile &file, bool TProgramSettings::*member) const
{
    for (const Flag &flag : Flags)
        if (flag.Member == member)
            file.WriteBool(flag.Section, QString::fromLatin1(flag.Key), this->*member);
}

void TProgramSettings::WriteLanguage(TIniFile &file) const
{
    file.WriteString(General, QStringLiteral("Language"), Language);
}

void TProgramSettings::WriteTheme(TIniFile &file) const
{
    file.WriteString(General, QStringLiteral("Theme"), Theme);
}

void TProgramSettings::WriteRemindBirthday(TIniFile &file) const
{
    // Written as decimal text. For example, 2 is stored as "2".
    file.WriteString(Options, QStringLiteral("RemindBirthday"), QString::number(RemindBirthday));
}

void TProgramSettings::WriteTreeFont(TIniFile &file) const
{
    // Each key here matches one read in ReadTreeFont. The three integer fields are written in a
    // loop and the rest one by one.
    const std::pair<const char *, int> numbers[] = {
        {"TreeFontCharset", TreeFont.Charset}, {"TreeFontColor", TreeFont.Color}, {"TreeFontHeight", TreeFont.Height}};
    for (const auto &[key, value] : numbers)
        file.WriteInteger(Options, QString::fromLatin1(key), value);
    file.WriteString(Options, QStringLiteral("TreeFontName"), TreeFont.Name);
    file.WriteInteger(Options, QStringLiteral("TreeFontPitch"), TreeFont.Pitch);
    file.WriteInteger(Options, QStringLiteral("TreeFontSize"), TreeFont.Size);
    const std::pair<const char *, bool> styles[] = {{"TreeFontStylefsBold", TreeFont.Bold},
                                                    {"TreeFontStylefsItalic", TreeFont.Italic},
                                                    {"TreeFontStylefsUnderline", TreeFont.Underline},
                                                    {"TreeFontStylefsStrikeOut", TreeFont.StrikeOut}};
    for (const auto &[key, value] : styles)
        file.WriteBool(Options, QString::fromLatin1(key), value);
    // The background colour is written with the font, though Read loads it separately from
    // ReadTreeFont.
    file.WriteInteger(Options, QStringLiteral("TreeBackgroundColor"), TreeBackgroundColor);
}
