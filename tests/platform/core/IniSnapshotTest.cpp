#include "platform/ini/IniSnapshot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// A file read once answers every lookup as the file read at each lookup does:
// hand edits, repeated sections and keys, odd lines, long values, code pages.
TEST(IniSnapshotTest, AnswersAsTheIniFileDoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Russian.lng");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; language file\r\n"
               "[MainForm]\r\n"
               "  MainForm = Haupt = fenster  \r\n"
               "FileMenuItem=&Datei\r\n"
               "fileMENUitem=second\r\n"
               "[not a header\r\n"
               "NoEquals\r\n"
               "Empty=\r\n"
               "=no key\r\n"
               "[ Strings ]\n"
               "ErrorString=\xce\xf8\xe8\xe1\xea\xe0\n"
               "Long=" +
               QByteArray(3000, 'x') +
               "\n"
               "[mainform]\n"
               "Extra=only in the second\n"
               "[Last]\n"
               "Key=no line break");
    file.close();

    const TIniFile ini(path, TIniFile::FallbackFor(path));
    const TIniSnapshot snapshot(path, TIniFile::FallbackFor(path));
    const std::pair<const char *, const char *> lookups[] = {
        {"MainForm", "MainForm"},   {"MAINFORM", "filemenuitem"},
        {"MainForm", "Empty"},      {"MainForm", "NoEquals"},
        {"MainForm", ""},           {"MainForm", "[not a header"},
        {"Strings", "ErrorString"}, {"strings", "Long"},
        {"MainForm", "Extra"},      {"Last", "Key"},
        {"Missing", "Key"},         {" Strings ", " ErrorString "}};
    for (const auto &[section, key] : lookups)
        EXPECT_EQ(snapshot.ReadString(section, key, "<default>"), ini.ReadString(section, key, "<default>"))
            << section << " / " << key;
    EXPECT_EQ(snapshot.ReadString("MainForm", "MainForm", ""), "Haupt = fenster");
    EXPECT_EQ(snapshot.ReadString("Strings", "ErrorString", ""), "Ошибка");
    EXPECT_EQ(snapshot.ReadString("Strings", "Long", "").size(), 2047);
    EXPECT_EQ(TIniSnapshot(dir.filePath("missing.lng")).ReadString("A", "B", "<default>"), "<default>");
}
