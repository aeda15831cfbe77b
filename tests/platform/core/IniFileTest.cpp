/*
 * Exercises TIniFile against files in a per-test temporary directory. It covers integer, boolean
 * and string reads with Windows-like rules, names matched without regard to case, and the first of
 * duplicate sections winning. It also covers writes that change only their own line, owner-only
 * permissions, and failed writes that leave the file untouched. Further tests cover old code
 * pages, damaged files and pipes, held writes saved together, reads that follow outside changes,
 * and a line index kept right across writes. Most tests build the file with Put and compare
 * FileBytes with the exact expected bytes.
 */
#include "platform/ini/IniFile.h"
#include "platform/core/Exception.h"
#include "support/CaseNames.h"
#include "support/Faults.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
class IniFileTest : public ::testing::Test {
protected:
    QString PathOf(const QString &name) const { return Dir.filePath(name); }

    // Writes the bytes into the fixture's directory and returns the path for a TIniFile. The
    // default name Test.ini is the one FailedWriteLeavesFileAsItWas expects to find alone in the
    // directory.
    QString Put(const QByteArray &bytes, const QString &name = "Test.ini") const
    {
        EXPECT_TRUE(WriteFileBytes(PathOf(name), bytes));
        return PathOf(name);
    }

    // Removed with the fixture, so each test starts in an empty directory.
    QTemporaryDir Dir;
};

// Hand-edited: comments, blank lines, odd spacing, CRLF, and a second
// section whose name differs only in case.
const QByteArray HandEdited = "; Settings written by hand\r\n"
                              "\r\n"
                              "[General]\r\n"
                              "  Language = German  \r\n"
                              "Autosort=1\r\n"
                              "; about the options\r\n"
                              "\r\n"
                              "[ Options ]\r\n"
                              "Theme=Aluminum\r\n"
                              "\r\n"
                              "[general]\r\n"
                              "Language=French\r\n"
                              "Extra=only here\r\n";

// Holds backslashes, spaces, a comma, a semicolon, both quote kinds and an equals sign, all of
// which must come back from the file exactly as written.
const QString OddValue = R"(C:\a b\x,y;z "q" 'r' = s)";

// One key read three ways from the shared [Values] file, with the result each read should give.
struct ValueCase {
    const char *Key;
    int Integer;       // ReadInteger with default 5
    bool Bool;         // ReadBool with default false
    const char *Text;  // ReadString with default "default"
};

void PrintTo(const ValueCase &c, std::ostream *out)
{
    *out << c.Key << " = " << c.Integer << ", " << c.Bool << ", \"" << c.Text << '"';
}

// Joins the fixture's directory with the parameter table, so every case writes its own file.
class IniValueTable : public IniFileTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(IniValueTable, ReadsAsWindowsDoes)
{
    // The section is asked for as values, VALUES and Values, and the Spaced case looks up key
    // spaced. So each read also checks that names match without regard to case and that spaces
    // after the key are ignored.
    const TIniFile ini(Put("[Values]\n"
                           "Dec=42\nNeg=-17\nHex=0x0A\nHexUpper=0XfF\nHexWide=0xFFFFFFFF\n"
                           "Word=true\nMixed=12abc\nEmpty=\nSpaced =  7  \nTwo=2\nZero=0\n"
                           "Big=99999999999\nBare0x=0x\nPlus=+3\n"));
    const ValueCase &c = GetParam();
    EXPECT_EQ(ini.ReadInteger("values", c.Key, 5), c.Integer);
    EXPECT_EQ(ini.ReadBool("VALUES", c.Key, false), c.Bool);
    EXPECT_EQ(ini.ReadString("Values", c.Key, "default"), c.Text);
}

// Hex takes 0x in either case: 0x0A is 10, 0XfF is 255, and 0xFFFFFFFF wraps to -1. A value that
// is not wholly a number (true, 12abc, 0x, empty) or is out of range (99999999999) gives the
// integer default 5, and ReadBool then gives its default false. ReadBool is true just where the
// integer is non-zero. A leading + is accepted, and the spaced value reads trimmed.
INSTANTIATE_TEST_SUITE_P(Values, IniValueTable,
                         ::testing::Values(ValueCase{"Dec", 42, true, "42"}, ValueCase{"Neg", -17, true, "-17"},
                                           ValueCase{"Hex", 10, true, "0x0A"}, ValueCase{"HexUpper", 255, true, "0XfF"},
                                           ValueCase{"HexWide", -1, true, "0xFFFFFFFF"},
                                           ValueCase{"Word", 5, false, "true"}, ValueCase{"Mixed", 5, false, "12abc"},
                                           ValueCase{"Empty", 5, false, ""}, ValueCase{"spaced", 7, true, "7"},
                                           ValueCase{"Two", 2, true, "2"}, ValueCase{"Zero", 0, false, "0"},
                                           ValueCase{"Big", 5, false, "99999999999"},
                                           ValueCase{"Bare0x", 5, false, "0x"}, ValueCase{"Plus", 3, true, "+3"},
                                           ValueCase{"Missing", 5, false, "default"}),
                         [](const auto &info) { return CaseName(info.index, info.param.Key); });

// ReadBool falls back to its default for a value that is not a number, so the text true reads as
// true only because the default is true.
TEST_F(IniFileTest, NonNumberKeepsATrueDefault)
{
    const TIniFile ini(Put("[General]\nAutosort=true\n"));
    EXPECT_TRUE(ini.ReadBool("General", "Autosort", true));
}

// A 3000-character write reads back as its first 2047 characters, through ReadString and
// ReadSectionValues alike.
TEST_F(IniFileTest, LongTextIsCutAt2047)
{
    TIniFile ini(PathOf("Long.ini"));
    ini.WriteString("Tips", "Tip0", QString(3000, u'x'));
    EXPECT_EQ(ini.ReadString("Tips", "Tip0", ""), QString(2047, u'x'));
    EXPECT_EQ(ini.ReadSectionValues("Tips"), QStringList{"Tip0=" + QString(2047, u'x')});
}

// HandEdited holds [General] and a later [general]. Every read uses the first, so Extra, found
// only in the second, is absent. ReadSections lists each name once, spelled as first seen, with
// the spaces inside [ Options ] trimmed. ReadSection gives keys in file order and spelling.
TEST_F(IniFileTest, FirstSectionOfANameWins)
{
    const TIniFile ini(Put(HandEdited));
    EXPECT_EQ(ini.ReadString("GENERAL", "language", ""), "German");
    EXPECT_EQ(ini.ReadString("General", "Extra", "none"), "none");
    EXPECT_EQ(ini.ReadString("options", "theme", ""), "Aluminum");
    EXPECT_EQ(ini.ReadSections(), (QStringList{"General", "Options"}));
    EXPECT_EQ(ini.ReadSection("general"), (QStringList{"Language", "Autosort"}));
    EXPECT_EQ(ini.ReadSectionValues("General"), (QStringList{"Language=German", "Autosort=1"}));
    EXPECT_TRUE(ini.ValueExists("General", "AUTOSORT"));
    EXPECT_FALSE(ini.ValueExists("General", "Extra"));
}

// The changed key keeps its indentation and the spaces around its equals sign; only the old value
// and its trailing spaces go. Mode goes right after the last key of the first [General], ahead of
// that section's comment and blank line. The new section is added at the end after a blank line,
// and every added line ends in CRLF like the existing ones.
TEST_F(IniFileTest, WritesInPlaceAndKeepsEveryOtherByte)
{
    TIniFile ini(Put(HandEdited));
    ini.WriteString("general", "LANGUAGE", "English");
    ini.WriteInteger("General", "Mode", 2);
    ini.WriteString("Databases", "Database0", OddValue);

    EXPECT_EQ(FileBytes(ini.FileName()), "; Settings written by hand\r\n"
                                         "\r\n"
                                         "[General]\r\n"
                                         "  Language = English\r\n"
                                         "Autosort=1\r\n"
                                         "Mode=2\r\n"
                                         "; about the options\r\n"
                                         "\r\n"
                                         "[ Options ]\r\n"
                                         "Theme=Aluminum\r\n"
                                         "\r\n"
                                         "[general]\r\n"
                                         "Language=French\r\n"
                                         "Extra=only here\r\n"
                                         "\r\n"
                                         "[Databases]\r\n" +
                                             ("Database0=" + OddValue).toUtf8() + "\r\n");
    EXPECT_EQ(ini.ReadString("Databases", "Database0", ""), OddValue);
}

// A new file gets LF line ends and stores booleans as 1 and 0.
TEST_F(IniFileTest, FirstWriteCreatesFileAndSection)
{
    TIniFile ini(PathOf("Tandrel.ini"));
    ini.WriteBool("General", "Autosort", true);
    ini.WriteBool("General", "Maximized", false);
    EXPECT_EQ(FileBytes(ini.FileName()), "[General]\nAutosort=1\nMaximized=0\n");
}

// The settings hold the database key.
TEST_F(IniFileTest, WrittenFilesAreTheOwnersAloneWhateverTheUmask)
{
    // With the umask cleared nothing masks group and other bits, so the 0600 mode must come from
    // the writer itself. That holds for a new file and for one that was rw-r--r-- before the
    // write. The umask is restored before the checks, so a failing ASSERT cannot leave it at 0.
    const mode_t previous = umask(0);
    TIniFile created(PathOf("Tandrel.ini"));
    created.WriteBool("General", "Autosort", true);
    TIniFile replaced(Put("[A]\nx=1\n", "Shared.ini"));
    QFile::setPermissions(replaced.FileName(), QFileDevice::Permissions(0x6644));  // rw-r--r--
    replaced.WriteString("A", "x", "2");
    umask(previous);
    for (const QString &path : {created.FileName(), replaced.FileName()}) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path.toStdString();
    }
}

// The last line has no break, so the added key must start a line of its own rather than join x=1.
// The new section then follows a blank line.
TEST_F(IniFileTest, AppendsToALastLineWithoutBreak)
{
    TIniFile ini(Put("[A]\nx=1"));
    ini.WriteString("A", "y", "2");
    ini.WriteString("B", "z", "3");
    EXPECT_EQ(FileBytes(ini.FileName()), "[A]\nx=1\ny=2\n\n[B]\nz=3\n");
}

// Reads of a file in a folder that does not exist return their defaults and create neither the
// folder nor the file.
TEST_F(IniFileTest, ReadingAMissingFileCreatesNothing)
{
    const QString path = PathOf("NoFolder/Tandrel.ini");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("General", "Language", "x"), "x");
    EXPECT_EQ(ini.ReadInteger("Options", "RemindBirthday", 2), 2);
    EXPECT_FALSE(ini.SectionExists("General"));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(PathOf("NoFolder")));
}

// Passes only if WriteString throws an Exception whose message names the file. ADD_FAILURE records
// a missing throw without ending the calling test, which still goes on to check the file's bytes.
void ExpectUnableToWrite(TIniFile &ini, const QString &key, const QString &value)
{
    try {
        ini.WriteString("General", key, value);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), "Unable to write to " + ini.FileName());
    }
}

// The folder is not made for the write, and the write fails.
TEST_F(IniFileTest, WriteIntoMissingFolderFails)
{
    TIniFile ini(PathOf("NoFolder/Tandrel.ini"));
    ExpectUnableToWrite(ini, "Language", "English");
    EXPECT_FALSE(QFileInfo::exists(PathOf("NoFolder")));
}

TEST_F(IniFileTest, WriteToReadOnlyPlaceLeavesFileAlone)
{
    // The file is made read-only and its folder read-and-enter only, so neither an in-place write
    // nor a new file beside it can succeed.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("locked"));
    TIniFile ini(Put("[General]\nLanguage=German\n", "locked/Tandrel.ini"));
    QFile::setPermissions(ini.FileName(), QFile::ReadOwner);
    QFile::setPermissions(PathOf("locked"), QFile::ReadOwner | QFile::ExeOwner);
    // A user who can write regardless of these permissions would make the check meaningless, so
    // the test skips when this probe file opens.
    QFile probe(PathOf("locked/probe"));
    if (probe.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "permissions are not enforced for this user";

    ExpectUnableToWrite(ini, "Language", "English");
    EXPECT_EQ(FileBytes(ini.FileName()), "[General]\nLanguage=German\n");
    // Gives the folder its write permission back so the temporary directory can be removed.
    QFile::setPermissions(PathOf("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A write that fails half way (here: the file size limit) must leave the
// old settings whole.
TEST_F(IniFileTest, FailedWriteLeavesFileAsItWas)
{
    TIniFile ini(Put("[General]\nLanguage=German\n"));
    {
        // The 10000-character value cannot be written within this scope's limit, so the write
        // fails part way.
        FileSizeLimit full(4096);
        ExpectUnableToWrite(ini, "Big", QString(10000, u'x'));
    }
    EXPECT_EQ(FileBytes(ini.FileName()), "[General]\nLanguage=German\n");
    // No temporary or partial file is left beside the settings file.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"Test.ini"});
}

TEST_F(IniFileTest, RefusesWhatCouldNotBeReadBack)
{
    TIniFile ini(Put("[General]\nLanguage=German\n"));
    // A value with line breaks, a key containing an equals sign and a key shaped like a section
    // header would each read back differently. So each write throws, and the file keeps its bytes.
    ExpectUnableToWrite(ini, "Language", "x\n[Options]\nXMinimize=1");
    ExpectUnableToWrite(ini, "a=b", "c");
    ExpectUnableToWrite(ini, "[Options]", "c");
    EXPECT_EQ(FileBytes(ini.FileName()), "[General]\nLanguage=German\n");
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    TIniFile ini(Put(HandEdited));
    // Names are matched without regard to case. EraseSection removes both [General] and [general],
    // each from its header to the line before the next header. That takes the comment and blank
    // line under the first one with it.
    ini.DeleteKey("GENERAL", "autosort");
    ini.EraseSection("General");
    EXPECT_EQ(FileBytes(ini.FileName()), "; Settings written by hand\r\n"
                                         "\r\n"
                                         "[ Options ]\r\n"
                                         "Theme=Aluminum\r\n"
                                         "\r\n");
    EXPECT_FALSE(ini.SectionExists("general"));

    // Erasing and deleting in a file that does not exist do nothing and create no file.
    TIniFile missing(PathOf("Missing.ini"));
    missing.EraseSection("General");
    missing.DeleteKey("General", "Language");
    EXPECT_FALSE(QFileInfo::exists(missing.FileName()));
}

TEST_F(IniFileTest, OutsideFilesInOldCodePages)
{
    // FallbackFor gives the decoding used for bytes that are not valid UTF-8. A file that starts
    // with the UTF-8 mark reads as UTF-8, with the mark dropped.
    const QString western = Put("[Strings]\nName=Caf\xE9\n", "German.lng");
    const QString cyrillic = Put("[Strings]\nName=\xCF\xF0\xE8\xE2\xE5\xF2\n", "Russian.lng");
    const QString utf8 = Put("\xEF\xBB\xBF[Strings]\nName=\xD0\x9F\xD1\x80\xD0\xB8\n", "Ukrainian.lng");
    const QString lastByte = Put("[Strings]\nName=Caf\xE9", "French.lng");  // no line end after the last byte

    EXPECT_EQ(TIniFile(western, TIniFile::FallbackFor(western)).ReadString("Strings", "Name", ""), u"Café");
    EXPECT_EQ(TIniFile(cyrillic, TIniFile::FallbackFor(cyrillic)).ReadString("Strings", "Name", ""), u"Привет");
    EXPECT_EQ(TIniFile(utf8, TIniFile::FallbackFor(utf8)).ReadString("Strings", "Name", ""), u"При");
    // Without a fallback argument, the final non-UTF-8 byte still decodes, even with no line end
    // after it.
    EXPECT_EQ(TIniFile(lastByte).ReadString("Strings", "Name", ""), u"Café");

    // A write saves the whole file in UTF-8, converting the line that was read in the old code
    // page.
    TIniFile rewritten(western);
    rewritten.WriteString("Strings", "Other", "x");
    EXPECT_EQ(FileBytes(western), "[Strings]\nName=Caf\xC3\xA9\nOther=x\n");
}
}  // namespace

namespace {
// A line far longer than any setting (a damaged or hostile file) is not
// taken in: the file reads as empty, and a write fails rather than replace
// what the user may still want to rescue.
TEST_F(IniFileTest, AFileWithAnOverlongLineIsKeptAndNotTakenIn)
{
    // Holds a 1 MB line of x. Reads return defaults, and ReadSections is empty even for the
    // sections before that line. Both kinds of write throw, and the file keeps every byte.
    const QByteArray damaged =
        "[General]\nLanguage=German\n[Options]\nJunk=" + QByteArray(1024 * 1024, 'x') + "\nXMinimize=1\n";
    TIniFile ini(Put(damaged));
    EXPECT_EQ(ini.ReadString("General", "Language", "none"), "none");
    EXPECT_EQ(ini.ReadSections(), QStringList());
    EXPECT_THROW(ini.WriteString("General", "Language", "English"), Exception);
    EXPECT_THROW(ini.WriteStrings("Databases", {{"DatabaseCount", "0"}}), Exception);
    EXPECT_EQ(FileBytes(ini.FileName()), damaged);
}

// Something other than a file where settings are read (a pipe someone left)
// is damage: read as empty without waiting on a writer, never written over.
TEST_F(IniFileTest, APipeIsNeitherWaitedOnNorWrittenOver)
{
    // Puts a named pipe where the settings file would be. The read must return its default, and
    // the write must throw, naming why.
    const PipeInTheWay pipe(PathOf("Test.ini"));
    ASSERT_TRUE(pipe.Made());
    TIniFile ini(PathOf("Test.ini"));
    EXPECT_EQ(ini.ReadString("General", "Language", "none"), "none");
    try {
        ini.WriteString("General", "Language", "English");
        ADD_FAILURE() << "written";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.message().contains("not a regular file")) << error.message().toStdString();
    }
    // Checks afterwards that nothing was left waiting on the pipe and that it is still in place.
    EXPECT_FALSE(pipe.Stuck());
    EXPECT_TRUE(pipe.StillThere());
}

// Held writes are what reads see, and reach the file together in one save.
TEST_F(IniFileTest, HeldWritesReachTheFileInOneSave)
{
    const QByteArray before = "[General]\nLanguage=German\n";
    TIniFile ini(Put(before));
    // From here writes stay in memory: reads see them at once, but the file keeps its bytes until
    // WriteHeld.
    ini.HoldWrites();
    ini.WriteInteger("MainForm", "Width", 700);
    ini.WriteString("General", "Language", "English");
    // Deleting a missing key in a missing section adds nothing to what is saved.
    ini.DeleteKey("MainForm", "Missing");
    EXPECT_EQ(ini.ReadInteger("MainForm", "Width", 0), 700);
    EXPECT_EQ(ini.ReadString("General", "Language", ""), "English");
    EXPECT_EQ(FileBytes(ini.FileName()), before);
    ini.WriteHeld();
    // The held changes land together: Language is replaced in place, and the new [MainForm]
    // follows a blank line.
    EXPECT_EQ(FileBytes(ini.FileName()), "[General]\nLanguage=English\n\n[MainForm]\nWidth=700\n");
    // Nothing held any more: a write goes straight to the file.
    ini.WriteInteger("MainForm", "Width", 800);
    // A fresh TIniFile reads from disk, showing the later write was saved at once.
    EXPECT_EQ(TIniFile(ini.FileName()).ReadInteger("MainForm", "Width", 0), 800);
}

// Read once, the settings still follow the file: another writer's change,
// or a file put in its place, is what the next read gives.
TEST_F(IniFileTest, ReadsFollowTheFileWhenAnotherWriterChangesIt)
{
    TIniFile ini(Put("[General]\nLanguage=German\n"));
    EXPECT_EQ(ini.ReadString("General", "Language", ""), "German");
    TIniFile other(ini.FileName());
    other.WriteString("General", "Language", "French");
    // ini has read the file once and another TIniFile changed it, so ini's next read must give the
    // new value.
    EXPECT_EQ(ini.ReadString("General", "Language", ""), "French");
    Put("[General]\nLanguage=Dutch\n");  // rewritten in place, same length
    EXPECT_EQ(ini.ReadString("General", "Language", ""), "Dutch");
    ASSERT_TRUE(QFile::remove(ini.FileName()));
    EXPECT_EQ(ini.ReadString("General", "Language", "none"), "none");
    // With the file removed, reads give defaults, and the next write starts a new file holding
    // only its own key; nothing read earlier is written back.
    ini.WriteString("General", "Mode", "2");
    EXPECT_EQ(FileBytes(ini.FileName()), "[General]\nMode=2\n");
}
}  // namespace

namespace {
// Reads find keys through an index of the file's lines: after writes that
// move lines, add and remove keys and sections, every read still answers as
// the file reads, without regard to case in any script.
TEST_F(IniFileTest, ReadsFollowEveryLineAWriteMoves)
{
    // Builds 300 keys in [Databases], a second Database7 later in the same section, non-ASCII keys
    // in [Names] and a second [databases]. Lookups must pick the first of each name and fold case
    // beyond ASCII.
    QByteArray text = "[Databases]\nDatabaseCount=300\n";
    for (int i = 0; i < 300; ++i)
        text += "Database" + QByteArray::number(i) + "=/home/ann/" + QByteArray::number(i) + ".mdb\n";
    text += "Database7=second of its name\n"
            "[Names]\n\xC3\x84rger=umlaut\n\xF0\x90\x90\x80=deseret\n"  // "Ärger", U+10400
            "[databases]\nDatabase1=second section\nExtra=only here\n";
    TIniFile ini(Put(text));
    struct Read {
        QString Section, Key, Value;
    };
    const auto expectReads = [&](const std::vector<Read> &reads) {
        for (const Read &read : reads)
            EXPECT_EQ(ini.ReadString(read.Section, read.Key, "<none>"), read.Value)
                << read.Section.toStdString() << " / " << read.Key.toStdString();
    };
    // Database7 gives its first value, and keys of the second [databases] stay unseen. äRGER
    // matches Ärger, and U+10428 matches U+10400, a letter outside the BMP that QString holds as
    // two UTF-16 units.
    expectReads({{"DATABASES", "database7", "/home/ann/7.mdb"},
                 {"Databases", "Database299", "/home/ann/299.mdb"},
                 {"Databases", "Database1", "/home/ann/1.mdb"},
                 {"Databases", "Extra", "<none>"},
                 {"names", QString::fromUtf8("\xC3\xA4RGER"), "umlaut"},       // "äRGER"
                 {"Names", QString::fromUtf8("\xF0\x90\x90\xA8"), "deseret"},  // U+10428
                 {"Names", "Database7", "<none>"}});

    ini.WriteString("Names", "Added", "new line");  // every line after it moves
    ini.DeleteKey("Databases", "Database0");        // every line after it moves back
    ini.WriteString("Databases", "Database300", "/home/ann/300.mdb");
    // Every lookup, including keys lying past both moved stretches, must find the line now holding
    // it.
    expectReads({{"Databases", "Database0", "<none>"},
                 {"Databases", "Database150", "/home/ann/150.mdb"},
                 {"Databases", "Database300", "/home/ann/300.mdb"},
                 {"Names", "added", "new line"},
                 {"Names", QString::fromUtf8("\xC3\xA4rger"), "umlaut"},
                 {"Databases", "Extra", "<none>"}});

    // Held changes must keep the index right as well: the erased section and the changed value
    // show in reads and in SectionExists before anything is saved.
    ini.HoldWrites();
    ini.EraseSection("Names");
    ini.WriteString("Databases", "Database5", "moved");
    expectReads({{"Names", "Added", "<none>"},
                 {"Databases", "Database5", "moved"},
                 {"Databases", "Database299", "/home/ann/299.mdb"}});
    EXPECT_FALSE(ini.SectionExists("names"));
    ini.WriteHeld();
    // A new TIniFile reads the saved file directly, confirming that the held erase and write
    // reached it and that untouched keys kept their values.
    const TIniFile reread(ini.FileName());
    EXPECT_EQ(reread.ReadString("Databases", "Database5", ""), "moved");
    EXPECT_EQ(reread.ReadString("Databases", "Database7", ""), "/home/ann/7.mdb");
    EXPECT_EQ(reread.ReadString("Databases", "Extra", "<none>"), "<none>");
}
}  // namespace
