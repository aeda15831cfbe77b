/*
 * Tests that outline note files of two formats are read into flat lists of TNoteNode and stored as
 * items. ReadNoteFile reads a fixture file and ParseNoteFile reads bytes given in the test; both
 * return nodes in file order. Each node has a level, the index of its parent in the same list (-1
 * at the top level), a title and its text bytes. ExpectNodes compares such a list with expected
 * rows field by field. The store tests use the ImportDatabase fixture: they hand parsed nodes to
 * StoreNotes and read the Items and Notes tables back.
 */
#include "store/NoteImport.h"

#include "store/ImportDatabase.h"

#include <gtest/gtest.h>

namespace {

// Joins the import folder under the TANDREL_FIXTURES directory with a fixture's file name; the
// macro is a string literal, so the prefix is built at compile time.
QString Fixture(const char *name)
{
    return QStringLiteral(TANDREL_FIXTURES "/import/") + QLatin1String(name);
}

// One expected node; parent is an index into the same expected list, and -1 marks a top-level
// node.
struct ExpectedNode {
    int level;
    int parent;
    const char *title;
    QByteArray text;
};

// The size is asserted first, so the loop never reads past either list, and SCOPED_TRACE(i) names
// the node that differs.
void ExpectNodes(const QList<TNoteNode> &nodes, const std::vector<ExpectedNode> &expected)
{
    ASSERT_EQ(size_t(nodes.size()), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nodes[i].Level, expected[i].level);
        EXPECT_EQ(nodes[i].Parent, expected[i].parent);
        EXPECT_EQ(nodes[i].Title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(nodes[i].Text, expected[i].text);
    }
}

TEST(NoteImportTest, TreePadOutline)
{
    const QByteArray header = TreePadRtfHeader;
    // The trailing blank line after the last node ends the file normally.
    ExpectNodes(ReadNoteFile(Fixture("outline.hjt"), TNoteFileKind::TreePad),
                {
                    {0, -1, "Top one", header + "C:\\\\temp \\{braces\\} Zo\\u235\\'eb\\par second line\\par }"},
                    {1, 0, "Child A", header + "a\\par }"},
                    {1, 0, "Child B", "{\\rtf1\\ansi\\par\r\nHello}"},
                    {2, 2, "Grandchild", header + "}"},
                    // No type line: the type of the node before it.
                    {0, -1, "Top two", header + "x\\par }"},
                });
}

// KeyNote text keeps its CRLF line ends, and a note with no text gets KeyNoteEmptyRtf.
TEST(NoteImportTest, KeyNoteOutline)
{
    // The notes after the closing "%%" are never read.
    ExpectNodes(ReadNoteFile(Fixture("outline.knt"), TNoteFileKind::KeyNote),
                {
                    {0, -1, "Top one", "{\\rtf1 Top}\r\n"},
                    {1, 0, "Tom & Jerry", "{\\rtf1 tj}\r\nsecond\r\n"},
                    {1, 0, "Child B", KeyNoteEmptyRtf},
                    {2, 2, "Grand", "g\r\n"},
                    {0, -1, "Top two", "t2\r\n"},
                });
}

TEST(NoteImportTest, LineEndsTypesAndTitles)
{
    // The closing line of every TreePad node in these cases.
    const QByteArray end = "<end node> 5P9i0s8y19Z";
    // A CR alone ends a line without taking the byte after it; a file without a final line end keeps its last node.
    ExpectNodes(ParseNoteFile("Treepad\r<node>\rA\r0\rline\r" + end, TNoteFileKind::TreePad),
                {{0, -1, "A", TreePadRtfHeader + QByteArray("line\\par }")}});
    // An unknown type gives the empty note, also to the node after it.
    ExpectNodes(ParseNoteFile("Treepad\r\ndt=HTML\r\n<node>\r\nA\r\n0\r\n<b>\r\n" + end + "\r\n<node>\r\nB\r\n1\r\n" +
                                  end + "\r\n",
                              TNoteFileKind::TreePad),
                {{0, -1, "A", TreePadEmptyRtf}, {1, 0, "B", TreePadEmptyRtf}});
    // Only ampersands before the last character go; a level set once carries over.
    ExpectNodes(ParseNoteFile("GFKNT\r\nND=&File\r\nLV=0\r\n%-\r\nND=Save&\r\n%:\r\n%+\r\n", TNoteFileKind::KeyNote),
                {{0, -1, "File", KeyNoteEmptyRtf}, {0, -1, "Save&", ""}});
}

// A wrong first line is refused with TBadNoteFormat, and so is a TreePad header read as KeyNote.
// The angle-bracket version line is accepted. The broken files below fail later: empty input, a
// missing end line, a level that is not a number or lies outside 0 to 127, a level that jumps by
// two, a first KeyNote note at level 1, and a KeyNote text with no end.
TEST(NoteImportTest, BadFilesAreRefused)
{
    EXPECT_THROW(ParseNoteFile("TREEPAD 2.7\r\n", TNoteFileKind::TreePad), TBadNoteFormat);
    EXPECT_THROW(ParseNoteFile("Treepad\r\n", TNoteFileKind::KeyNote), TBadNoteFormat);
    EXPECT_NO_THROW(ParseNoteFile("<Treepad version 2.7>", TNoteFileKind::TreePad));
    const char *broken[] = {
        "",
        "Treepad\r\n<node>\r\nA\r\n0\r\ntext without its end line\r\n",
        "Treepad\r\n<node>\r\nA\r\nzero\r\n<end node> 5P9i0s8y19Z\r\n",
        "Treepad\r\n<node>\r\nA\r\n128\r\n<end node> 5P9i0s8y19Z\r\n",
        "Treepad\r\n<node>\r\nA\r\n-1\r\n<end node> 5P9i0s8y19Z\r\n",
        // A level may rise by one at a time only.
        "Treepad\r\n<node>\r\nA\r\n0\r\n<end node> 5P9i0s8y19Z\r\n<node>\r\nB\r\n2\r\n<end node> 5P9i0s8y19Z\r\n",
        "GFKNT\r\nNN=A\r\nLV=1\r\n%-\r\n",
        "GFKNT\r\nNN=A\r\n%:\r\nno end\r\n",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        // The kind is taken from the header, so each broken file gets past the header check and
        // fails on its own fault.
        const TNoteFileKind kind =
            QByteArray(text).startsWith("GFKNT") ? TNoteFileKind::KeyNote : TNoteFileKind::TreePad;
        EXPECT_THROW(ParseNoteFile(text, kind), Exception);
    }
}

TEST(NoteImportTest, FilesOfOtherWritersReadAlike)
{
    const QByteArray header = TreePadRtfHeader;
    // Node types in lower case, as the format's own description writes them.
    ExpectNodes(ReadNoteFile(Fixture("lower-case-type.hjt"), TNoteFileKind::TreePad),
                {{0, -1, "Plain", header + "first line\\par }"}, {1, 0, "Rich", "{\\rtf1 rich}"}});
    // Line feeds alone end the lines.
    ExpectNodes(ReadNoteFile(Fixture("lf-ends.hjt"), TNoteFileKind::TreePad),
                {{0, -1, "Top", header + "alpha\\par beta\\par }"}, {1, 0, "Child", header + "gamma\\par }"}});
    ExpectNodes(ReadNoteFile(Fixture("lf-ends.knt"), TNoteFileKind::KeyNote),
                {{0, -1, "Tab", "{\\rtf1 tab}\r\n"}, {1, 0, "Leaf", "leaf text\r\n"}});
}

// The message quotes the raw level text and the note's title. A level above what a 32-bit int
// holds is reported as too large, not as a non-number.
TEST(NoteImportTest, ABadKeyNoteLevelNamesItsNoteAndItsFault)
{
    struct Case {
        const char *fixture;
        const char *message;
    };
    const Case cases[] = {
        {"bad-level.knt", "The level \"x1\" of the note \"Second\" is not a whole number."},
        {"huge-level.knt", "The level \"99999999999\" of the note \"Deep\" is too large: levels go from 0 to 127."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        try {
            ReadNoteFile(Fixture(c.fixture), TNoteFileKind::KeyNote);
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

using NoteStoreTest = ImportDatabase;

// Node 1 gets a 300-character title to show that titles are cut to 255. For each node, the
// returned id finds an item with Mode 1 whose OwnerID is its parent's id, or 0 at the top level.
// The item's LinkID leads to a Notes row that points back to the item and holds the node's text
// bytes.
TEST_F(NoteStoreTest, NotesHangUnderTheirParentsItems)
{
    QList<TNoteNode> nodes = ReadNoteFile(Fixture("outline.hjt"), TNoteFileKind::TreePad);
    nodes[1].Title = QString(300, u'y');
    const QList<int> ids = StoreNotes(Module, nodes);
    ASSERT_EQ(ids.size(), nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Module.ItemsTable.Locate("ID", ids[i]));
        EXPECT_EQ(Item("Mode")->AsInteger(), 1);
        EXPECT_DOUBLE_EQ(Item("CreationDate")->AsDateTime(), DateTime::Now());
        EXPECT_EQ(Item("Title")->AsString(), nodes[i].Title.left(255));
        EXPECT_EQ(Item("OwnerID")->AsInteger(), nodes[i].Parent < 0 ? 0 : ids[nodes[i].Parent]);
        ASSERT_TRUE(Module.NotesTable.Locate("ID", Item("LinkID")->AsInteger()));
        EXPECT_EQ(Module.NotesTable.FieldByName("OwnerID")->AsInteger(), ids[i]);
        EXPECT_EQ(Module.NotesTable.FieldByName("Memo")->AsBytes(), nodes[i].Text);
    }
}

TEST_F(NoteStoreTest, AFailureStoresNothing)
{
    // The file refuses the third item, after two notes are complete.
    Module.Connection.Execute("CREATE TRIGGER Full BEFORE INSERT ON Items WHEN (SELECT count(*) FROM Items) > 1 "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The trigger aborts any insert while Items already has more than one row, so the third item
    // fails. Both tables must then be empty: nothing from the first two notes is left behind.
    EXPECT_ANY_THROW(StoreNotes(Module, ReadNoteFile(Fixture("outline.knt"), TNoteFileKind::KeyNote)));
    EXPECT_EQ(Module.NotesTable.RecordCount(), 0);
    EXPECT_EQ(Module.ItemsTable.RecordCount(), 0);
}

}  // namespace
