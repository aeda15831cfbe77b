/*
 * Checks TIniSnapshot, which reads a file once, by asking it and a TIniFile the same lookups on a
 * hand-made language file. It also checks that a pipe or an oversized file is refused with its
 * reason, while a missing file just gives defaults.
 */
#include "platform/ini/IniSnapshot.h"
#include "platform/core/Exception.h"
#include "support/Files.h"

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
    // Mixes CRLF and LF lines and ends without a line break. It also holds a repeated key in
    // another case, an unclosed header, a line without an equals sign, an empty key, a
    // 3000-character value and a second [mainform].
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
    // Covers the edges where two readers could part ways: an empty key, the unclosed header line
    // as a key, the NoEquals line, and names padded with spaces.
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
    // Only the first equals sign splits key from value; the value loses its outer spaces but keeps
    // inner ones.
    EXPECT_EQ(snapshot.ReadString("MainForm", "MainForm", ""), "Haupt = fenster");
    EXPECT_EQ(snapshot.ReadString("Strings", "ErrorString", ""), "Ошибка");
    // Long values are cut to 2047 characters, as TIniFile cuts them.
    EXPECT_EQ(snapshot.ReadString("Strings", "Long", "").size(), 2047);
    EXPECT_EQ(TIniSnapshot(dir.filePath("missing.lng")).ReadString("A", "B", "<default>"), "<default>");
}

// Something other than a language file under a language's name (a pipe,
// something far larger than any language) is refused before it is read,
// naming why; a missing file is no language at all.
TEST(IniSnapshotTest, WhatIsNoLanguageFileIsRefusedUnread)
{
    QTemporaryDir dir;
    const PipeInTheWay pipe(dir.filePath("Pipe.lng"));
    ASSERT_TRUE(pipe.Made());
    const QString huge = dir.filePath("Huge.lng");
    // A sparse file one byte over MaxFileBytes tests the size limit without writing megabytes of
    // data.
    ASSERT_TRUE(WriteSparseFile(huge, "[Strings]\nErrorString=Fehler\n", TIniSnapshot::MaxFileBytes + 1));
    const std::pair<QString, const char *> refused[] = {{dir.filePath("Pipe.lng"), "not a regular file"},
                                                        {huge, "larger than 4 MB"}};
    for (const auto &[path, reason] : refused) {
        SCOPED_TRACE(path.toStdString());
        try {
            const TIniSnapshot snapshot(path);
            ADD_FAILURE() << "read as " << snapshot.ReadString("Strings", "ErrorString", "<none>").toStdString();
        } catch (const Exception &error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(reason))) << error.message().toStdString();
        }
    }
    EXPECT_FALSE(pipe.Stuck());
    EXPECT_TRUE(pipe.StillThere());
}
