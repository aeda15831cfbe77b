// The rich-text storage codec: what a stored note value loads as, and what
// a document stores.
#include "platform/richtext/RichText.h"
#include "platform/richtext/Decorations.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <gtest/gtest.h>

// Each case feeds one stored value to both DetectFormat and LoadDocument, so the format chosen and
// the text that results are checked together. For example, the second case must be PlainText and
// its CR LF must come back as one paragraph break, while a tag in the middle of ordinary text does
// not make a value HTML.
TEST(RichTextTest, ValuesLoadByWhatTheyHold)
{
    // Value is the stored bytes, Format is what DetectFormat must return, and Text is what the
    // loaded document's plain text must equal.
    struct Case {
        QByteArray Value;
        RichText::Format Format;
        QString Text;
    };
    const Case cases[] = {
        {"", RichText::Format::Empty, ""},
        {"Ring Ann\r\nafter five", RichText::Format::PlainText, "Ring Ann\nafter five"},
        {"Zoë <b>not html</b>", RichText::Format::PlainText, QString::fromUtf8("Zoë <b>not html</b>")},
        {"Caf\xE9", RichText::Format::PlainText, QString::fromUtf8("Café")},  // older imports: Windows-1252
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><body><p>Hello <b>you</b></p></body></html>",
         RichText::Format::Html, "Hello you"},
        {"  <HTML><body>x&amp;y</body></html>", RichText::Format::Html, "x&y"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 Caf\\'e9 \\b bold\\b0\\par "
         "{\\*\\generator Tool;}Line\\tab two \\u8364?\\par}",
         RichText::Format::Rtf, QString::fromUtf8("Café bold\nLine\ttwo €")},
    };
    for (const Case &c : cases) {
        // Prints the raw value with any failure, since the loop otherwise gives no clue which case
        // failed.
        SCOPED_TRACE(c.Value.toStdString());
        EXPECT_EQ(RichText::DetectFormat(c.Value), c.Format);
        QTextDocument document;
        // Filling the document first makes a load that adds without replacing, or writes nothing,
        // show up as leftover text.
        document.setPlainText(QStringLiteral("old text"));
        RichText::LoadDocument(document, c.Value);
        EXPECT_EQ(document.toPlainText(), c.Text);
    }
}

TEST(RichTextTest, BrokenRtfGivesWhatTextThereIsAndNeverFails)
{
    for (const QByteArray &rtf :
         {QByteArray("{\\rtf1 open {{{ group\\'"), QByteArray("{\\rtf1 }}}} x\\u99999999999999"),
          QByteArray("{\\rtf1 \\bin999999 {}"), QByteArray("{\\rtf1\\'zz y\\")}) {
        SCOPED_TRACE(rtf.toStdString());
        QTextDocument document;
        RichText::LoadDocument(document, rtf);
        EXPECT_FALSE(document.toPlainText().contains(QLatin1Char('\\')));
    }
    // Groups add nothing of their own, so the space before the braces and the one after them both
    // stay: "open " plus " group" gives two spaces.
    EXPECT_EQ(RichText::RtfPlainText("{\\rtf1 open {{{ group"), "open  group");
}

TEST(RichTextTest, AnInstalledRtfReaderTakesRtfValues)
{
    QByteArray given;
    // The reader is process-wide state and is given the document and the raw bytes. This one
    // records what it got and writes HTML, so the result shows that it was called with the value
    // unchanged and that its output is what the load leaves.
    RichText::SetRtfReader([&given](QTextDocument &document, const QByteArray &rtf) {
        given = rtf;
        document.setHtml(QStringLiteral("<b>from reader</b>"));
    });
    QTextDocument document;
    RichText::LoadDocument(document, "{\\rtf1 x}");
    // Cleared with an empty function straight after the one load, before any expectation, so the
    // installed reader cannot reach loads in other tests.
    RichText::SetRtfReader({});
    EXPECT_EQ(given, "{\\rtf1 x}");
    EXPECT_EQ(document.toPlainText(), "from reader");
}

TEST(RichTextTest, FormattingSurvivesStoreAndLoad)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("plain "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QString::fromUtf8("fett ß"), bold);
    QTextCharFormat capitals;
    capitals.setFontCapitalization(QFont::AllUppercase);
    cursor.insertText(QStringLiteral(" loud"), capitals);
    cursor.insertBlock();
    // An explicit empty format keeps the second paragraph from taking the capitals of the run
    // before it.
    cursor.insertText(QStringLiteral("second"), QTextCharFormat());

    const QByteArray stored = RichText::SaveDocument(document);
    // A stored document is HTML, whatever format it was first built or loaded from.
    EXPECT_EQ(RichText::DetectFormat(stored), RichText::Format::Html);
    QTextDocument reloaded;
    RichText::LoadDocument(reloaded, stored);
    EXPECT_EQ(reloaded.toPlainText(), QString::fromUtf8("plain fett ß loud\nsecond"));
    // QTextCursor::charFormat gives the format of the character before the cursor. "plain " fills
    // 0-5, "fett ß" 6-11 and " loud" 12-16, so position 8 reads an 'e' of the bold run, 3 reads an
    // 'i' of the plain run, and 16 reads the 'u' of the capitalised run.
    QTextCursor probe(reloaded.firstBlock());
    probe.setPosition(8);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    // The bold run must not pick up the capitals of the run that follows it.
    EXPECT_NE(probe.charFormat().fontCapitalization(), QFont::AllUppercase);
    probe.setPosition(3);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
    probe.setPosition(16);
    EXPECT_EQ(probe.charFormat().fontCapitalization(), QFont::AllUppercase);
}

// LoadFile returns whether it took the bytes, and a refused file must leave the document's earlier
// text untouched. The web-page flag lets HTML without a heading be read as HTML, and a page's own
// charset declaration decides how its bytes decode.
TEST(RichTextTest, FilesAreReadByWhatTheyHoldInTheirOwnEncoding)
{
    // A real 8x8 PNG, so refusal is tested on bytes that are a picture and not merely unknown
    // ones.
    QByteArray png;
    {
        // The inner block ends the buffer before the cases read png.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    // WebPage is what LoadFile is told about the file, Read is its expected return value, and Text
    // is the document's plain text afterwards.
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool WebPage;
        bool Read;
        QString Text;
    };
    // CR LF and LF alike must become one break. The UTF-16 bytes are built with an explicit length
    // of 6 because their zero bytes would end a C string. The page declaring Latin-1 expects its
    // text in Windows-1252 characters.
    const Case cases[] = {
        {"a picture renamed", png, false, false, "old text"},
        {"a picture renamed as a web page", png, true, false, "old text"},
        {"text whatever its name", "first line\nsecond line\r\nthird", false, true, "first line\nsecond line\nthird"},
        {"Windows-1252 text", "\x93quoted\x94 costs \x80 5 \x96 6", false, true,
         QString::fromUtf8("“quoted” costs € 5 – 6")},
        {"UTF-8 text", "Zo\xC3\xAB", false, true, QString::fromUtf8("Zoë")},
        {"UTF-16 text with its mark", QByteArray("\xFF\xFEh\0i\0", 6), false, true, "hi"},
        {"RTF whatever its name", "{\\rtf1 rich\\par text}", false, true, "rich\ntext"},
        {"HTML found by its heading", "<!DOCTYPE html><html><body><p>a <b>b</b></p></body></html>", false, true, "a b"},
        {"a web page without a heading", "<p>para <i>graph</i></p>", true, true, "para graph"},
        {"a declared Cyrillic page",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>"
         "<body>\xcf\xf0\xe8\xe2\xe5\xf2</body></html>",
         true, true, QString::fromUtf8("Привет")},
        {"a short declaration", "<html><head><meta charset=\"WINDOWS-1251\"/></head><body>\xc6\xf3\xea</body></html>",
         true, true, QString::fromUtf8("Жук")},
        {"a page declaring Latin-1 and using Windows-1252",
         "<html><head><meta charset=iso-8859-1></head><body>\x93x\x94</body></html>", true, true,
         QString::fromUtf8("“x”")},
        {"a page declaring nothing, not UTF-8", "<html><body>caf\xe9 \x80</body></html>", true, true,
         QString::fromUtf8("café €")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        document.setPlainText(QStringLiteral("old text"));
        EXPECT_EQ(RichText::LoadFile(document, c.Bytes, c.WebPage), c.Read);
        EXPECT_EQ(document.toPlainText(), c.Text);
    }
}

// Qt's HTML drops an empty paragraph that opens a table cell, or reads it as
// two; a stored note keeps each, in plain and nested tables and beside
// merged cells.
TEST(RichTextTest, EmptyParagraphsInTableCellsAreStored)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("above"));
    QTextTable *table = cursor.insertTable(2, 4);
    // Merging the first two cells of the top row leaves that row with cells starting at columns 0,
    // 2 and 3.
    table->mergeCells(0, 0, 1, 2);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    // A break at the very start of a cell puts an empty paragraph before the text typed next.
    cell.insertBlock();
    cell.insertText(QStringLiteral("after an empty line"));
    table->cellAt(0, 2).firstCursorPosition().insertText(QStringLiteral("plain"));
    cell = table->cellAt(0, 3).firstCursorPosition();
    cell.insertText(QStringLiteral("typed first"));
    cell.movePosition(QTextCursor::StartOfBlock);
    cell.insertBlock();  // an empty line put above text already there
    cell = table->cellAt(1, 1).firstCursorPosition();
    // Two breaks give three empty paragraphs in one cell, written "[][][]" in the expected string.
    cell.insertBlock();
    cell.insertBlock();
    cell = table->cellAt(1, 2).firstCursorPosition();
    cell.insertText(QStringLiteral("outer"));
    // The nested table follows "outer", so the outer cell reads "[outer][]" and the nested cell
    // starts with an empty paragraph of its own.
    QTextTable *nested = cell.insertTable(1, 1);
    cell = nested->cellAt(0, 0).firstCursorPosition();
    cell.insertBlock();
    cell.insertText(QStringLiteral("nested"));

    // Each cell's paragraphs, in the order the cells begin.
    const auto cells = [](const QTextDocument &d) {
        std::vector<std::pair<int, QString>> found;
        // A stack of frames walked from the root reaches tables nested at any depth.
        std::vector<QTextFrame *> frames{d.rootFrame()};
        while (!frames.empty()) {
            QTextFrame *frame = frames.back();
            frames.pop_back();
            for (QTextFrame *child : frame->childFrames())
                frames.push_back(child);
            // Frames that are not tables cast to null, and the loop below then does nothing for
            // them.
            auto *table = qobject_cast<QTextTable *>(frame);
            for (int i = 0; table && i < table->rows() * table->columns(); ++i) {
                const QTextTableCell cell = table->cellAt(i / table->columns(), i % table->columns());
                // A grid position covered by a merge returns the spanning cell, whose own row and
                // column give a different index. For the top-left merge, index 1 yields the cell
                // at 0,0, whose index 0 differs from 1, so it is skipped and each cell is listed
                // once.
                if (cell.row() * table->columns() + cell.column() != i)
                    continue;
                QString text;
                // Iterating a cell yields child frames as well as blocks. Only valid blocks are
                // kept, so the nested table's paragraphs are listed under their own cell and not
                // under the outer one.
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (it.currentBlock().isValid())
                        text += QStringLiteral("[%1]").arg(it.currentBlock().text());
                }
                found.emplace_back(cell.firstPosition(), text);
            }
        }
        // Sorting by first position gives the cells in document order, not in frame-stack order.
        std::sort(found.begin(), found.end());
        QStringList texts;
        for (const auto &cell : found)
            texts << cell.second;
        return texts.join(QLatin1Char('|')).toStdString();
    };
    const std::string expected = "[][after an empty line]|[plain]|[][typed first]|[]|[][][]|[outer][]|[][nested]|[]";
    // Checked before storing, so a failure here lies in how the document was built and not in the
    // codec.
    ASSERT_EQ(cells(document), expected);
    QTextDocument stored;
    RichText::LoadDocument(stored, RichText::SaveDocument(document));
    EXPECT_EQ(cells(stored), expected);
    QTextDocument again;  // and once more, as the editor stores what it shows
    RichText::LoadDocument(again, RichText::SaveDocument(stored));
    EXPECT_EQ(cells(again), expected);
    // Equal plain text also shows that no paragraph was added or lost outside the cells.
    EXPECT_EQ(again.toPlainText(), document.toPlainText());
}

TEST(RichTextTest, ParagraphBordersSurviveStoreAndLoad)
{
    using Border = RichText::ParagraphBorder;
    // Sides combine as flags, and widths and colours differ from case to case, so each value must
    // come through on its own.
    const Border borders[] = {
        {Border::Box, 1, QColor(0, 0, 0)},
        {Border::Top | Border::Left, 4, QColor(255, 0, 0)},
        {Border::Bottom, 2, QColor(1, 2, 3)},
        {Border::Right, 3, QColor(255, 255, 255)},
    };
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("plain"));
    for (const Border &border : borders) {
        QTextBlockFormat format;
        RichText::SetBorder(format, border);
        cursor.insertBlock(format);
        cursor.insertText(QStringLiteral("bordered"));
    }
    QTextTable *table = cursor.insertTable(1, 2);
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    QTextBlockFormat inCell;
    RichText::SetBorder(inCell, borders[1]);
    // setBlockFormat puts the border on the cell's existing paragraph instead of adding a new one.
    cell.setBlockFormat(inCell);
    cell.insertText(QStringLiteral("in a cell"));
    // A state of the editor's own on a paragraph is left as it was.
    document.firstBlock().setUserState(7);

    QTextDocument reloaded;
    RichText::LoadDocument(reloaded, RichText::SaveDocument(document));
    // Asserted so that the paired walk below cannot step past the end of either document.
    ASSERT_EQ(reloaded.blockCount(), document.blockCount());
    for (QTextBlock block = document.begin(), other = reloaded.begin(); block.isValid();
         block = block.next(), other = other.next()) {
        SCOPED_TRACE(block.blockNumber());
        EXPECT_EQ(RichText::BorderOf(other.blockFormat()), RichText::BorderOf(block.blockFormat()));
        // The editor's state on the first paragraph must come back on the reloaded paragraph as
        // well, and unset states must stay unset.
        EXPECT_EQ(other.userState(), block.userState());
    }
    // Storing must not change the original's states: the first paragraph keeps 7, and the next
    // still has -1, Qt's value when none was set.
    EXPECT_EQ(document.firstBlock().userState(), 7);
    EXPECT_EQ(document.firstBlock().next().userState(), -1);
}

// A document loaded to be shown holds very long paragraphs as pieces, which
// Qt lays out quickly; what is stored is what the note held.
TEST(RichTextTest, LongParagraphsShownInPiecesAreStoredAsTheyWere)
{
    // The middle paragraph grows until it passes 60000 characters. Every seventh run, starting
    // with the first, is a numbered bold one, so any split falls among formatted runs.
    QString formatted = QStringLiteral("<html><body><p>short first</p><p>");
    for (int i = 0; formatted.size() < 60000; ++i)
        formatted += i % 7 ? QStringLiteral("words of a long paragraph ") : QStringLiteral("<b>bold %1</b> ").arg(i);
    formatted += QStringLiteral("</p><p>short last</p></body></html>");
    // 20000 characters past U+FFFF are 40000 UTF-16 units in surrogate pairs.
    QString faces;
    for (int i = 0; i < 20000; ++i)
        faces += QString::fromUcs4(U"\U0001F600");
    // Pieces says whether the shown document must hold more paragraphs than the one loaded
    // directly. The 10000 short lines of the last case must not be split further.
    const struct {
        const char *Name;
        QByteArray Value;
        bool Pieces;
    } cases[] = {
        {"one line", QByteArray(100000, 'y'), true},
        {"formatted paragraph", formatted.toUtf8(), true},
        {"surrogate pairs", faces.toUtf8(), true},
        {"short paragraphs", QByteArray("first\nsecond\n").repeated(5000), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument direct;
        RichText::LoadDocument(direct, c.Value);
        QTextDocument shown;
        RichText::LoadDocumentShown(shown, c.Value);
        EXPECT_EQ(shown.blockCount() > direct.blockCount(), c.Pieces);
        for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
            // QTextBlock::length counts the paragraph separator, so each piece holds at most 16384
            // characters.
            EXPECT_LE(block.length(), 16385);
            // U+1F600 is the pair D83D DE00, so a piece starting with 0xDE00 would mean a cut
            // between the two halves of one character.
            EXPECT_FALSE(block.text().startsWith(QChar(0xDE00)));
        }
        // The pieces are not stored as breaks: both documents store byte for byte alike.
        EXPECT_TRUE(RichText::SaveDocument(shown) == RichText::SaveDocument(direct));
    }
}

// A paragraph break typed inside a piece is the user's: it is stored.
TEST(RichTextTest, ABreakTypedIntoAPieceIsStored)
{
    // Three cursor positions in a shown 100000-character line. After a break is typed at each one,
    // the stored note must hold exactly two paragraphs.
    for (const int position : {2000, 1025, 5 * 1025}) {
        SCOPED_TRACE(position);
        QTextDocument copy;
        RichText::LoadDocumentShown(copy, QByteArray(100000, 'y'));
        QTextCursor cursor(&copy);
        cursor.setPosition(position);
        // Every piece boundary before the cursor adds one position for its separator, so
        // subtracting the block number leaves the count of characters before the cursor in the
        // original line.
        const int before = position - cursor.blockNumber();
        cursor.insertBlock();
        QTextDocument stored;
        RichText::LoadDocument(stored, RichText::SaveDocument(copy));
        // The piece breaks are gone and only the typed break remains.
        EXPECT_EQ(stored.blockCount(), 2);
        EXPECT_EQ(stored.firstBlock().length() - 1, before);
        // 100000 characters plus the one typed break.
        EXPECT_EQ(stored.toPlainText().size(), 100001);
    }
}
