// RTF reading and writing: every format written comes back, files written by
// other programs read with their formats and code pages, and broken input
// gives what text it can.
#include "platform/richtext/Rtf.h"
#include "platform/richtext/Decorations.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfCharacters.h"

#include <QBuffer>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Describes a character format as space-separated words in a fixed order, so that two documents
// compare as plain strings. An image instead reports its resource's pixel size, its shown size and
// the colour of its top-left pixel, with an empty colour when the named resource is missing.
QString Attributes(const QTextDocument &document, const QTextCharFormat &format)
{
    QStringList parts;
    if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        // The picture is looked up among the document's resources by the format's name, so a
        // picture whose data did not come through shows as 0x0.
        const QImage picture = document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
        return QStringLiteral("[image %1x%2 shown %3x%4 corner %5]")
            .arg(picture.width())
            .arg(picture.height())
            .arg(image.width())
            .arg(image.height())
            .arg(picture.isNull() ? QString() : QColor(picture.pixel(0, 0)).name());
    }
    // Only the first family is shown. A format with no families adds nothing, so text in the
    // default font shows no name.
    QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty())
        parts << families.first();
    // The size is listed only when it is set on the format itself, which keeps text in the default
    // size bare.
    if (format.hasProperty(QTextFormat::FontPointSize))
        parts << QString::number(format.fontPointSize()) + "pt";
    // Weights from DemiBold upward all read as bold.
    if (format.fontWeight() >= QFont::DemiBold)
        parts << "bold";
    if (format.fontItalic())
        parts << "italic";
    if (format.fontUnderline())
        parts << "underline";
    if (format.fontStrikeOut())
        parts << "strike";
    if (format.fontCapitalization() == QFont::AllUppercase)
        parts << "caps";
    // Colours are listed only when the property is set, so an explicit black differs from no
    // colour at all.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        parts << "fg" + format.foreground().color().name();
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        parts << "bg" + format.background().color().name();
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << "super";
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << "sub";
    if (format.isAnchor())
        parts << "link " + format.anchorHref();
    return parts.join(' ');
}

// Describes a paragraph's alignment, non-zero indents and spacing, line height, page break, list
// position and table cell, in a fixed order.
QString BlockAttributes(const QTextDocument &document, const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    QStringList parts;
    // Vertical bits are masked off. The first matching horizontal bit names the alignment, and
    // left alignment adds nothing.
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        parts << "centre";
    else if (alignment & Qt::AlignJustify)
        parts << "justify";
    else if (alignment & Qt::AlignRight)
        parts << "right";
    // Zero values add nothing, so a plain paragraph's braces stay empty.
    const auto length = [&parts](const char *name, qreal value) {
        if (value != 0)
            parts << QString("%1 %2").arg(name).arg(value);
    };
    length("left", format.leftMargin());
    length("right", format.rightMargin());
    length("first", format.textIndent());
    length("before", format.topMargin());
    length("after", format.bottomMargin());
    if (format.lineHeightType() != QTextBlockFormat::SingleHeight)
        parts << QString("line %1/%2").arg(format.lineHeight()).arg(format.lineHeightType());
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        parts << "page break";
    // itemNumber counts from 0, and style is Qt's negative list style number, such as -1 for a
    // disc and -4 for decimal; indent is the nesting level.
    if (QTextList *list = block.textList())
        parts << QString("list %1 style %2 level %3")
                     .arg(list->itemNumber(block))
                     .arg(list->format().style())
                     .arg(list->format().indent());
    // The cell is found from the paragraph's position, so every paragraph of a cell with several
    // of them reports the same row and column.
    if (QTextTable *table = QTextCursor(block).currentTable()) {
        const QTextTableCell cell = table->cellAt(block.position());
        parts << QString("cell %1,%2 span %3x%4 of %5x%6")
                     .arg(cell.row())
                     .arg(cell.column())
                     .arg(cell.rowSpan())
                     .arg(cell.columnSpan())
                     .arg(table->rows())
                     .arg(table->columns());
    }
    (void)document;
    return parts.join(' ');
}

// The document's text with its formats, one line per paragraph; runs of
// equal formats are merged, as their splitting is not part of the document.
QString Describe(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = "{" + BlockAttributes(document, block) + "}";
        // Runs are compared by their description, so fragments that look the same merge even when
        // Qt keeps them apart.
        QString lastAttributes;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString attributes = Attributes(document, it.fragment().charFormat());
            // An image always gets its own tag, even after an equal one, and its object character
            // is left out of the text.
            if (attributes != lastAttributes || it.fragment().charFormat().isImageFormat())
                line += "<" + attributes + ">";
            lastAttributes = attributes;
            if (!it.fragment().charFormat().isImageFormat())
                line += it.fragment().text();
        }
        lines << line;
    }
    return lines.join('\n');
}

QByteArray Fixture(const char *name)
{
    // Reads from the directory named by TANDREL_FIXTURES. EXPECT rather than ASSERT records a
    // missing file as a failure and returns empty bytes for the caller's own checks.
    QFile file(QString(TANDREL_FIXTURES) + "/rtf/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QImage TestPicture()
{
    // A 3 by 2 white picture whose top-left pixel alone has a colour, so the corner reported by
    // Attributes shows whether pixel 0,0 stayed in place.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(200, 10, 30));
    return image;
}

// A document as a case fills it, written as RTF and read into a document
// that held an older note with a page colour of its own.
struct RoundTrip {
    // Sets the default font before the case fills the document, writes the document as RTF, then
    // reads the RTF into a document first loaded with a coloured page and a paragraph. Any
    // leftovers of that older note would then show in the comparisons.
    explicit RoundTrip(const std::function<void(QTextDocument &, QTextCursor &)> &fill)
    {
        // The reloaded document never gets this font set, so it must come back from the RTF
        // itself.
        Original.setDefaultFont(QFont("DejaVu Serif", 12));
        QTextCursor cursor(&Original);
        fill(Original, cursor);
        Written = Rtf::Write(Original);
        // bgcolor gives the root frame a background. Cases without a page colour compare the page
        // line too, so reading has to replace it.
        Reloaded.setHtml("<body bgcolor=\"#123456\"><p>an older note</p></body>");
        Rtf::Read(Reloaded, Written);
    }

    QTextDocument Original;
    // Kept so that failures can print the RTF that was written.
    QByteArray Written;
    QTextDocument Reloaded;
};

}  // namespace

// Imported plain-text notes and written documents spell text alike: readers
// without Unicode get the Windows-1252 byte where there is one, and breaks,
// the no-break space and object marks are written as RTF means them.
TEST(RtfTest, PlainTextIsEscapedAsAsciiRtf)
{
    // Each case pairs text with the exact ASCII RTF that EscapedText must give. Backslash and
    // braces are escaped, tab becomes \tab, and the control character and U+FFFC are dropped.
    // U+1F600 goes out as two signed halves, D83D as 55357 − 65536 = −10179 and DE00 as 56832 −
    // 65536 = −8704, each followed by '?' because no code-page byte exists for it.
    const struct {
        const char16_t *text;
        const char *rtf;
    } cases[] = {
        {u"a\\b{c}\td\x01", "a\\\\b\\{c\\}\\tab d"},
        {u"\u20ac \u00eb", "\\u8364\\'80 \\u235\\'eb"},
        {u"a\u00a0b", "a\\~b"},
        {u"a\nb\u2028c\u2029d", "a\\line b\\line c\\line d"},
        {u"a\ufffcb", "ab"},
        {u"\u0416\U0001F600", "\\u1046?\\u-10179?\\u-8704?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(RtfCharacters::EscapedText(QString::fromUtf16(c.text)), QByteArray(c.rtf));
    }
}

// Builds each case, writes it as RTF, and reads it back over an older note; the result must give
// the same Describe text, the same plain text and the same default font.
TEST(RtfTest, EveryFormatWrittenReadsBack)
{
    using Build = std::function<void(QTextDocument &, QTextCursor &)>;
    // Inserts text in a fresh format filled by the setter, so nothing carries over from the
    // previous run.
    const auto run = [](QTextCursor &cursor, const QString &text, const std::function<void(QTextCharFormat &)> &set) {
        QTextCharFormat format;
        set(format);
        cursor.insertText(text, format);
    };
    // Starts a new paragraph with the given format and an empty character format, so the next run
    // does not inherit the last one's.
    const auto paragraph = [](QTextCursor &cursor, const std::function<void(QTextBlockFormat &)> &set) {
        QTextBlockFormat format;
        set(format);
        cursor.insertBlock(format, QTextCharFormat());
    };
    const struct {
        const char *Name;
        Build Fill;
    } cases[] = {
        {"paragraphs and empty ones",
         [&](QTextDocument &, QTextCursor &c) {
             c.insertText("one");
             c.insertBlock();
             // Two breaks in a row leave an empty paragraph, and the final break leaves an empty
             // last one; both must survive.
             c.insertBlock();
             c.insertText("three");
             c.insertBlock();
         }},
        {"character styles",
         [&](QTextDocument &, QTextCursor &c) {
             run(c, "bold ", [](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
             run(c, "italic ", [](QTextCharFormat &f) { f.setFontItalic(true); });
             run(c, "under ", [](QTextCharFormat &f) { f.setFontUnderline(true); });
             run(c, "strike ", [](QTextCharFormat &f) { f.setFontStrikeOut(true); });
             run(c, "capitals ", [](QTextCharFormat &f) { f.setFontCapitalization(QFont::AllUppercase); });
             // The four switches are set together on one run, so they must combine and not only
             // survive one at a time.
             run(c, "all", [](QTextCharFormat &f) {
                 f.setFontWeight(QFont::Bold);
                 f.setFontItalic(true);
                 f.setFontUnderline(true);
                 f.setFontStrikeOut(true);
             });
             run(c, "2", [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
             run(c, "x", [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
         }},
        {"fonts and sizes",
         [&](QTextDocument &, QTextCursor &c) {
             // The family differs from the document's default, so it must be written for the run.
             // The 10.5-point run needs a size between whole points.
             run(c, "Courier ", [](QTextCharFormat &f) { f.setFontFamilies({"Courier New"}); });
             run(c, "big ", [](QTextCharFormat &f) { f.setFontPointSize(36); });
             run(c, "half ", [](QTextCharFormat &f) { f.setFontPointSize(10.5); });
             run(c, "both", [](QTextCharFormat &f) {
                 f.setFontFamilies({"DejaVu Serif"});
                 f.setFontPointSize(8);
             });
         }},
        {"colours",
         [&](QTextDocument &, QTextCursor &c) {
             run(c, "red ", [](QTextCharFormat &f) { f.setForeground(QColor(255, 0, 0)); });
             // Explicit black must stay distinct from no colour, since Attributes lists a colour
             // only when one is set.
             run(c, "black ", [](QTextCharFormat &f) { f.setForeground(QColor(0, 0, 0)); });
             run(c, "on yellow ", [](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); });
             run(c, "both", [](QTextCharFormat &f) {
                 f.setForeground(QColor(1, 2, 3));
                 f.setBackground(QColor(255, 0, 0));
             });
         }},
        {"alignment, indents, spacing, page break",
         [&](QTextDocument &, QTextCursor &c) {
             c.insertText("left");
             paragraph(c, [](QTextBlockFormat &f) { f.setAlignment(Qt::AlignHCenter); });
             c.insertText("centre");
             paragraph(c, [](QTextBlockFormat &f) { f.setAlignment(Qt::AlignRight); });
             c.insertText("right");
             paragraph(c, [](QTextBlockFormat &f) { f.setAlignment(Qt::AlignJustify); });
             c.insertText("justified");
             // Margins of 48 and 24 and a hanging first line of -16 must come back as the same
             // numbers after conversion to RTF and back.
             paragraph(c, [](QTextBlockFormat &f) {
                 f.setLeftMargin(48);
                 f.setRightMargin(24);
                 f.setTextIndent(-16);
             });
             c.insertText("indented");
             paragraph(c, [](QTextBlockFormat &f) {
                 f.setTopMargin(8);
                 f.setBottomMargin(12);
                 // 150 is read as a percentage because the type is ProportionalHeight.
                 f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
             });
             c.insertText("spaced");
             paragraph(c, [](QTextBlockFormat &f) { f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore); });
             c.insertText("new page");
         }},
        {"bullets and numbering",
         [&](QTextDocument &, QTextCursor &c) {
             c.insertText("before");
             QTextListFormat bullets;
             bullets.setStyle(QTextListFormat::ListDisc);
             // insertList adds a new paragraph as the first item of a new list, so "before" stays
             // outside the list.
             c.insertList(bullets);
             c.insertText("dot one");
             c.insertBlock();
             c.insertText("dot two");
             QTextListFormat inner;
             inner.setStyle(QTextListFormat::ListCircle);
             // Indent 2 puts the circle list one level deeper than the bullets.
             inner.setIndent(2);
             c.insertList(inner);
             c.insertText("circle");
             QTextListFormat numbers;
             numbers.setStyle(QTextListFormat::ListDecimal);
             c.insertList(numbers);
             c.insertText("first");
             c.insertBlock();
             c.insertText("second");
             // Three one-item lists in other styles follow one another, each a list of its own.
             for (const auto style :
                  {QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperRoman, QTextListFormat::ListSquare}) {
                 QTextListFormat other;
                 other.setStyle(style);
                 c.insertList(other);
                 c.insertText("item");
             }
             // An empty block format ends the lists for the closing paragraph.
             paragraph(c, [](QTextBlockFormat &) {});
             c.insertText("after");
         }},
        {"table",
         [&](QTextDocument &, QTextCursor &c) {
             c.insertText("above");
             QTextTableFormat format;
             format.setBorder(1);
             format.setCellSpacing(0);
             format.setCellPadding(4);
             // Fixed column widths of 120, 80 and 60 with a border and padding; cell 1,1 gets two
             // paragraphs, the second one centred.
             format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 120),
                                               QTextLength(QTextLength::FixedLength, 80),
                                               QTextLength(QTextLength::FixedLength, 60)});
             QTextTable *table = c.insertTable(2, 3, format);
             table->cellAt(0, 0).firstCursorPosition().insertText("a1");
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             table->cellAt(0, 2).firstCursorPosition().insertText("c1", bold);
             QTextCursor cell = table->cellAt(1, 1).firstCursorPosition();
             cell.insertText("b2 line 1");
             QTextBlockFormat centred;
             centred.setAlignment(Qt::AlignHCenter);
             cell.insertBlock(centred);
             cell.insertText("b2 line 2");
             // Two rows are added, then row 2 merges two columns and the cell at 2,2 spans two
             // rows, so both kinds of span must be written.
             table->appendRows(2);
             table->cellAt(2, 0).firstCursorPosition().insertText("wide");
             table->mergeCells(2, 0, 1, 2);
             table->cellAt(2, 2).firstCursorPosition().insertText("tall");
             table->mergeCells(2, 2, 2, 1);
             // lastCursorPosition lies inside the last cell; moving to the next block reaches the
             // paragraph after the table.
             c = table->lastCursorPosition();
             c.movePosition(QTextCursor::NextBlock);
             c.insertText("below");
         }},
        {"picture",
         [&](QTextDocument &document, QTextCursor &c) {
             // The resource must exist under the name the image format uses. Its 3x2 pixels are
             // shown at 30x20, so pixel size and shown size are both checked.
             document.addResource(QTextDocument::ImageResource, QUrl("pic"), TestPicture());
             c.insertText("see ");
             QTextImageFormat image;
             image.setName("pic");
             image.setWidth(30);
             image.setHeight(20);
             c.insertImage(image);
             c.insertText(" there");
         }},
        {"hyperlink",
         [&](QTextDocument &, QTextCursor &c) {
             c.insertText("go to ");
             // Two runs share one target but differ in boldness, and a third run has its own
             // target, so links must split by format and by target alike.
             run(c, "the ", [](QTextCharFormat &f) {
                 f.setAnchor(true);
                 f.setAnchorHref("https://example.org/path?q=1&r=2#top");
             });
             run(c, "site", [](QTextCharFormat &f) {
                 f.setAnchor(true);
                 f.setAnchorHref("https://example.org/path?q=1&r=2#top");
                 f.setFontWeight(QFont::Bold);
             });
             run(c, "mail", [](QTextCharFormat &f) {
                 f.setAnchor(true);
                 f.setAnchorHref("mailto:ann@example.org");
             });
             c.insertText(" now");
         }},
        {"characters outside ASCII and RTF's own",
         [&](QTextDocument &, QTextCursor &c) {
             // Letters in several scripts, a character past U+FFFF and RTF's own special
             // characters, then a no-break space and a line separator.
             c.insertText(QString::fromUtf8("Привет Café € 日本 😀 \\ { } tab\there"));
             c.insertText(QString(QChar(0x00A0)) + "nbsp" + QString(QChar::LineSeparator) + "next line");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const RoundTrip trip(c.Fill);
        const QTextDocument &original = trip.Original;
        const QTextDocument &reloaded = trip.Reloaded;
        EXPECT_EQ(Describe(reloaded).toStdString(), Describe(original).toStdString()) << trip.Written.toStdString();
        // The reloaded default font must come from the RTF, since the older note's document had
        // none set.
        EXPECT_EQ(reloaded.defaultFont().family(), "DejaVu Serif");
        EXPECT_EQ(reloaded.defaultFont().pointSizeF(), 12);
        EXPECT_EQ(reloaded.toPlainText(), original.toPlainText());
    }
}

// The file names a Cyrillic code page, so its \' bytes decode in that page. The default font and
// size come from the file, and spacing, proportional line height, bullet items and centring must
// all come out as described.
TEST(RtfTest, WordPadFileWithCyrillicCodePage)
{
    QTextDocument document;
    ASSERT_TRUE(RichText::LoadFile(document, Fixture("wordpad-cp1251.rtf"), false));
    EXPECT_EQ(document.defaultFont().family(), "Calibri");
    EXPECT_EQ(document.defaultFont().pointSizeF(), 12);
    EXPECT_EQ(Describe(document).toStdString(),
              QString::fromUtf8("{after 13.3333 line 115/1}<11pt>Привет, <11pt bold>мир<11pt>!\n"
                                "{after 13.3333 line 115/1}<Calibri 11pt fg#ff0000>Café €<Calibri 11pt> Жук\n"
                                "{after 13.3333 line 115/1 list 0 style -1 level 1}<Calibri 11pt>item one\n"
                                "{after 13.3333 line 115/1 list 1 style -1 level 1}<Calibri 11pt>item <Calibri 11pt "
                                "italic>two\n"
                                "{centre after 13.3333 line 115/1}<Calibri 16pt>centred")
                  .toStdString());
}

// Files from Macs name their code page for the document or for a font; each
// reads in its own script.
TEST(RtfTest, MacCodePagesReadInTheirScripts)
{
    // The code page comes only from the header passed in; the font declares no charset.
    const auto document = [](const QByteArray &header, const QByteArray &bytes) {
        return "{\\rtf1" + header + "\\deff0{\\fonttbl{\\f0\\fnil Arial;}}\\f0 " + bytes + "\\par}";
    };
    // The document declares one code page while the font sets a charset of its own, so only the
    // font's charset can explain the decoding expected.
    const auto font = [](int charset, const QByteArray &bytes) {
        return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fnil\\fcharset" +
               QByteArray::number(charset) + " Mac;}}\\f1 " + bytes + "\\par}";
    };
    const struct {
        const char *Name;
        QByteArray Rtf;
        const char *Expected;
    } cases[] = {
        {"\\mac", document("\\mac", "caf\\'8e \\'a8"), "café ®"},
        {"Roman", document("\\ansi\\ansicpg10000", "\\'8a\\'a8"), "ä®"},
        {"Japanese", document("\\ansi\\ansicpg10001", "\\'93\\'fa\\'96\\'7b\\'83\\'57"), "日本ジ"},
        {"Traditional Chinese", document("\\ansi\\ansicpg10002", "\\'a4\\'a4\\'a4\\'e5"), "中文"},
        {"Korean", document("\\ansi\\ansicpg10003", "\\'c7\\'d1\\'b1\\'b9"), "한국"},
        {"Arabic", document("\\ansi\\ansicpg10004", "\\'c7\\'e4"), "ال"},
        {"Hebrew", document("\\ansi\\ansicpg10005", "\\'f9\\'ec\\'e5\\'ed"), "שלום"},
        {"Greek", document("\\ansi\\ansicpg10006", "\\'e1\\'e2"), "αβ"},
        {"Cyrillic", document("\\ansi\\ansicpg10007", "\\'80\\'81\\'e0\\'df"), "АБая"},
        {"Simplified Chinese", document("\\ansi\\ansicpg10008", "\\'d6\\'d0\\'ce\\'c4"), "中文"},
        {"Central European", document("\\ansi\\ansicpg10029", "\\'80\\'81\\'84"), "ÄĀĄ"},
        {"Icelandic", document("\\ansi\\ansicpg10079", "\\'a0\\'dc\\'dd\\'de\\'df\\'e0 \\'8a"), "ÝÐðÞþý ä"},
        {"Turkish", document("\\ansi\\ansicpg10081", "\\'da\\'db\\'dc\\'dd"), "Ğğİı"},
        {"font Roman", font(77, "\\'8a\\'a8"), "ä®"},
        {"font Japanese", font(78, "\\'93\\'fa\\'96\\'7b"), "日本"},
        {"font Korean", font(79, "\\'c7\\'d1\\'b1\\'b9"), "한국"},
        {"font Simplified Chinese", font(80, "\\'d6\\'d0\\'ce\\'c4"), "中文"},
        {"font Traditional Chinese", font(81, "\\'a4\\'a4\\'a4\\'e5"), "中文"},
        {"font Hebrew", font(83, "\\'f9\\'ec\\'e5\\'ed"), "שלום"},
        {"font Arabic", font(84, "\\'c7\\'e4"), "ال"},
        {"font Greek", font(85, "\\'e1\\'e2"), "αβ"},
        {"font Turkish", font(86, "\\'dc\\'dd"), "İı"},
        {"font Thai", font(87, "\\'a1\\'a2"), "กข"},
        {"font Central European", font(88, "\\'84"), "Ą"},
        {"font Cyrillic", font(89, "\\'80\\'e0"), "Аа"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument read;
        // Only the plain text is compared; formats do not matter here.
        Rtf::Read(read, c.Rtf);
        EXPECT_EQ(read.toPlainText().toStdString(), c.Expected);
    }
}

// A word-processor file with a hyperlink field, justified and indented text, strike-through,
// highlight and superscript, lists two levels deep, a 2 by 2 table with a two-paragraph cell and
// two pictures. The header's text comes in as an ordinary paragraph near the end.
TEST(RtfTest, WordFileWithListsTableFieldsAndPictures)
{
    QTextDocument document;
    ASSERT_TRUE(RichText::LoadFile(document, Fixture("word-features.rtf"), false));
    EXPECT_EQ(document.defaultFont().family(), "Times New Roman");
    EXPECT_EQ(Describe(document).toStdString(),
              QString::fromUtf8(
                  "{}<Arial 10pt>Visit <Arial 10pt underline fg#0000ff link https://example.org/a?b=1>the site<Arial "
                  "10pt> now.\n"
                  "{justify left 48 right 24 first -16 before 8 after 4}<Arial 10pt>Justified <Arial 10pt "
                  "strike>gone<Arial 10pt> <Arial 10pt bg#ffff00>marked<Arial 10pt> <Arial 10pt super>2<Arial "
                  "10pt>α end\n"
                  "{list 0 style -1 level 1}<Arial 10pt>bullet\n"
                  "{list 0 style -5 level 1}<Arial 10pt>first\n"
                  "{list 0 style -8 level 2}<Arial 10pt>nested\n"
                  "{cell 0,0 span 1x1 of 2x2}<Arial 10pt>A1\n"
                  "{cell 0,1 span 1x1 of 2x2}<Arial 10pt bold>B1\n"
                  "{cell 1,0 span 1x1 of 2x2}<Arial 10pt>A2\n"
                  "{cell 1,0 span 1x1 of 2x2}<Arial 10pt>second line\n"
                  "{cell 1,1 span 1x1 of 2x2}<Arial 10pt>B2\n"
                  "{}<Arial 10pt>Pictures: <[image 2x2 shown 20x20 corner #ff0000]><Arial 10pt> and <[image 2x1 "
                  "shown 2x1 corner #0000ff]>\n"
                  "{}<Arial 10pt>Page header\n"
                  "{}<Arial 10pt>Last")
                  .toStdString());
}

TEST(RtfTest, BrokenInputGivesTheTextItCan)
{
    // 100000 opening braces and as many closing ones around one word; the reader must get through
    // the depth and still give the word.
    const QByteArray hugeNesting = QByteArray(100000, '{') + "deep" + QByteArray(100000, '}');
    // Hex picture data whose declared sizes and goal width are huge; the picture must be dropped
    // and the text around it kept.
    const QByteArray hugePng = "{\\rtf1 a{\\pict\\pngblip\\picw999999999\\pich999999999\\picwgoal999999999 "
                               "89504e470d0a1a0a0000000d49484452000fffff000fffff0802000000}b}";
    const struct {
        QByteArray Rtf;
        QString Text;
    } cases[] = {
        {"{\\rtf1 {\\b bold", "bold"},
        {"{\\rtf1 x}}}} y", "x"},
        {"{\\rtf1 abc\\'4", "abc"},
        {"{\\rtf1 abc\\'", "abc"},
        {"{\\rtf1 \\fs999999999 big\\f-5 \\cf99999 x\\li-99999999 y}", "bigxy"},
        {hugePng, "ab"},
        {"{\\rtf1 a{\\pict\\jpegblip 0102zz03}b{\\pict\\dibitem0 28000000ffffff7f}c}", "abc"},
        {"{\\rtf1 a{\\pict\\wbitmap0\\picw99999\\pich99999\\wbmbitspixel24 00}b}", "ab"},
        {hugeNesting, "deep"},
        {"{\\rtf1 a\\bin999999999 b}", "a"},
        {"{\\rtf1 {\\uc999 \\u-99999999 x}\\u65 B}", "A"},
        {"{\\rtf1 \\cell a\\row b\\cellx-5\\intbl c\\cell\\row}", "a\nbc"},
        {"{\\rtf1 \\ls999\\ilvl99 item\\par}", "item"},
        {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"unclosed}{\\fldrslt link}}}", "link"},
        {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnop text}", "ghijklmnop text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rtf.left(120).toStdString());
        QTextDocument document;
        Rtf::Read(document, c.Rtf);
        QString text = document.toPlainText();
        // Pictures leave object replacement characters in the text; they are removed so that only
        // letters are compared.
        text.remove(QChar::ObjectReplacementCharacter);
        EXPECT_EQ(text.trimmed(), c.Text);
        // Every run's point size must stay within a fixed bound, however large the \fs value was.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                EXPECT_LE(it.fragment().charFormat().fontPointSize(), 1638);
        }
    }
}

// Mail programs write HTML wrapped in RTF, each element a group inside the
// last: thousands of groups deep. Past any depth the reader keeps, what is
// hidden stays hidden and what follows it is still read.
TEST(RtfTest, MailNestedThousandsOfGroupsDeepKeepsItsTextOnly)
{
    // Wraps the deepest content in the given number of nested groups, each opened by an \htmltag
    // destination and an \htmlrtf toggle, then closes them all. "Top" comes before the nesting and
    // "Tail" after it.
    const auto mail = [](int levels, const QByteArray &deepest) {
        QByteArray rtf = "{\\rtf1\\ansi\\fbidis\\ansicpg1252\\deff0\\fromhtml1 {\\fonttbl{\\f0\\fswiss Arial;}"
                         "{\\f1\\fmodern Courier New;}}\r\n{\\*\\htmltag19 <html>}{\\*\\htmltag2 \\par }"
                         "{\\*\\htmltag50 <body lang=EN-US>}\\htmlrtf {\\htmlrtf0 Top ";
        for (int level = 0; level < levels; ++level)
            rtf += "{\\*\\htmltag84 <div class=x>}\\htmlrtf {\\htmlrtf0 ";
        rtf += deepest;
        for (int level = 0; level < levels; ++level)
            rtf += "{\\*\\htmltag92 </div>}\\htmlrtf }\\htmlrtf0 ";
        return rtf + "Tail\\htmlrtf }\\htmlrtf0 {\\*\\htmltag58 </body>}{\\*\\htmltag27 </html>}}";
    };
    // The span tag, font table, info group and comment tag must stay hidden, leaving "Deep words
    // bold." at every depth.
    const QByteArray hidden = "{\\*\\htmltag84 <SPAN lang=EN-US>}\\htmlrtf {\\htmlrtf0 Deep }"
                              "{\\fonttbl{\\f2\\fnil Hidden font;}}{\\info{\\author Hidden author}}"
                              "{\\*\\htmltag156 <!-- Hidden comment -->}words {\\b bold}. ";
    // Depths below, at and past the depth kept, thousands of levels deep, and hidden groups nested
    // inside hidden groups past that depth.
    const struct {
        const char *Name;
        QByteArray Rtf;
    } cases[] = {
        {"shallow", mail(3, hidden)},
        {"at the depth kept", mail(196, hidden)},
        {"past it", mail(260, hidden)},
        {"thousands deep", mail(3000, hidden)},
        {"hidden groups nested inside each other past it",
         mail(300, "{\\*\\htmltag1 {{{<b>Hidden}}}{\\*\\x {Hidden}}}Deep {{\\info{{Hidden}}}}words {\\b bold}. ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        Rtf::Read(document, c.Rtf);
        // simplified collapses the breaks and spaces the nesting adds, so only the words and their
        // order are compared.
        EXPECT_EQ(document.toPlainText().simplified().toStdString(), "Top Deep words bold. Tail");
        // The last paragraph must end in "Tail", so nothing after the deep part is lost.
        const QTextBlock last = document.lastBlock();
        EXPECT_TRUE(last.text().endsWith("Tail"));
        EXPECT_LT(QTextCursor(last).charFormat().fontWeight(), QFont::DemiBold)
            << "a format set deep inside ends with its group";
    }
}

TEST(RtfTest, PicturesOfEveryKindReadAndWriteBack)
{
    // A 4x4 white JPEG built in memory at quality 100.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage solid(4, 4, QImage::Format_RGB32);
    solid.fill(Qt::white);  // survives JPEG exactly
    solid.save(&buffer, "JPEG", 100);
    // Goal sizes are in twips: 120 by 60 shows as 8 by 4, fifteen twips to a pixel here. The
    // bitmaps take their pixel size from \picw and \pich and show it unscaled.
    const struct {
        QByteArray Picture;
        QString Expected;
    } cases[] = {
        {"\\jpegblip\\picwgoal120\\pichgoal60 " + jpeg.toHex(), "[image 4x4 shown 8x4 corner #ffffff]"},
        // A monochrome screen bitmap: rows of 2 bytes, bit 1 white.
        {"\\wbitmap0\\picw3\\pich2\\wbmbitspixel1\\wbmwidthbytes2 80000000", "[image 3x2 shown 3x2 corner #ffffff]"},
        {"\\wbitmap0\\picw1\\pich1\\wbmbitspixel24\\wbmwidthbytes4 0000ff00", "[image 1x1 shown 1x1 corner #ff0000]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expected.toStdString());
        QTextDocument document;
        Rtf::Read(document, "{\\rtf1 a{\\pict" + c.Picture + "}b}");
        // The "<>" after the image is the following 'b', back in an empty format.
        EXPECT_EQ(Describe(document).toStdString(), ("{}a<" + c.Expected + "><>b").toStdString());
        QTextDocument reloaded;
        // Writing and reading back must keep the picture's pixels and its shown size.
        Rtf::Read(reloaded, Rtf::Write(document));
        EXPECT_EQ(Describe(reloaded).toStdString(), Describe(document).toStdString());
        QTextDocument stored;  // notes are stored as HTML, which must carry the picture
        RichText::LoadDocument(stored, RichText::SaveDocument(document));
        // Only the picture's own description is required after storing as HTML.
        EXPECT_TRUE(Describe(stored).contains(c.Expected)) << Describe(stored).toStdString();
    }
}

// Small snippets in the shapes word processors write, each of which once lost
// or garbled text.
TEST(RtfTest, SnippetsOfRealFilesKeepTheirText)
{
    const struct {
        const char *Name;
        QByteArray Rtf;
        QString Expected;  // as Describe gives it
    } cases[] = {
        {"\\* inside a group marks nothing",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f2 Times;}}{\\loch\\f2\\*\\cs7 The quick brown fox} jumps}",
         "{}<Times>The quick brown fox<> jumps"},
        {"\\* at a group's start still skips the destination", "{\\rtf1 a{\\*\\unknownword hidden}b}", "{}ab"},
        {"a pair split by \\uc", "{\\rtf1 \\uc0 \\u55357\\uc1 \\u56832\\'3f smile \\u-10187?\\u-9216? end}",
         QString::fromUtf8("{}😀 smile 𝐀 end")},
        {"a pair split by a format change", "{\\rtf1\\uc1 \\u55357?{\\b \\u56832?}}", QString::fromUtf8("{}<bold>😀")},
        {"a half with no partner", "{\\rtf1\\uc1 a\\u55357?b\\u56832?c}", QString::fromUtf8("{}a\uFFFDb\uFFFDc")},
        {"font names in their own character set and in \\u",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 \\'d2\\'e0\\'e9\\'ec;}"
         "{\\f2\\fnil\\fcharset0 \\u26126\\'3f\\u26397\\'3f;}{\\f3\\fcharset128 \\'82\\'6c\\'82\\'72;}}"
         "\\f1 a\\f2 b\\f3 c}",
         QString::fromUtf8("{}<Тайм>a<明朝>b<ＭＳ>c")},
        {"a footnote", "{\\rtf1 Body{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note text.}more\\par}",
         "{}Body\n{} Note text.\n{}more"},
        {"a footnote ending its paragraph", "{\\rtf1 Body{\\*\\footnote\\pard\\plain Note\\par}\\par after}",
         "{}Body\n{}Note\n{}after"},
        {"headers and footers", "{\\rtf1{\\header\\pard\\plain Head line\\par}{\\footerl\\pard Foot}\\pard Body\\par}",
         "{}Head line\n{}Foot\n{}Body"},
        {"a text box and what stands for it",
         "{\\rtf1 Before{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn fillColor}{\\sv 255}}{\\shptxt \\pard In the box\\par}}"
         "{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext\\pard In the box\\par}}}} after\\par}",
         "{}Before\n{}In the box\n{} after"},
        {"an old drawing object's text box", "{\\rtf1 A{\\*\\do\\dobxpage\\dptxbx{\\dptxbxtext\\pard Boxed\\par}}B}",
         "{}A\n{}Boxed\n{}B"},
        {"a picture shape shows its stand-in",
         "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict\\wbitmap0\\picw1\\pich1\\wbmbitspixel24"
         "\\wbmwidthbytes4 0000ff00}}}}{\\shprslt {\\pict\\wbitmap0\\picw1\\pich1\\wbmbitspixel24\\wbmwidthbytes4 "
         "0000ff00}}}b}",
         "{}a<[image 1x1 shown 1x1 corner #ff0000]><>b"},
        {"a footnote in a table cell",
         "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl A{\\footnote\\pard\\plain N}\\cell B\\cell\\row\\pard "
         "after}",
         "{}\n{cell 0,0 span 1x1 of 1x2}A\n{cell 0,0 span 1x1 of 1x2}N\n{cell 0,1 span 1x1 of 1x2}B\n{}after"},
        {"a list numbered \\ls0",
         "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid7}}"
         "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls0}}"
         "\\pard\\ls0\\fi-360\\li720 one\\par\\pard\\ls0\\fi-360\\li720 two\\par\\pard after\\par}",
         "{list 0 style -4 level 1}one\n{list 1 style -4 level 1}two\n{}after"},
        {"\\ls0 without a list table is no list", "{\\rtf1\\pard\\ls0 plain\\par}", "{}plain"},
        {"a list of its own under another's item",
         "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}\\li720}{\\listlevel\\levelnfc0"
         "{\\leveltext\\'02\\'01.;}\\li1080}\\listid1}{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}"
         "\\li1440}\\listid4}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid4\\ls4}}"
         "\\pard\\ls1\\ilvl1\\fi-360\\li1080 parent one\\par\\pard\\ls4\\ilvl0\\fi-360\\li1440 child one\\par"
         "\\pard\\ls4\\ilvl0 child two\\par\\pard\\ls1\\ilvl1\\fi-360\\li1080 parent two\\par"
         "\\pard\\ls1\\ilvl0\\fi-360\\li720 top\\par}",
         "{list 0 style -4 level 2}parent one\n{list 0 style -1 level 3}child one\n{list 1 style -1 level 3}child "
         "two\n{list 1 style -4 level 2}parent two\n{list 0 style -4 level 1}top"},
        {"tables apart and one left open",
         "{\\rtf1\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\trowd\\cellx1000\\pard\\intbl b\\cell\\row{\\*\\x \\row}"
         "\\pard\\plain between\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row\\pard\\par"
         "\\trowd\\cellx1000\\pard\\intbl e\\cell\\row\\intbl f\\cell}",
         "{}\n{cell 0,0 span 1x1 of 2x1}a\n{cell 1,0 span 1x1 of 2x1}b\n{}between\n{cell 0,0 span 1x1 of 1x2}c\n"
         "{cell 0,1 span 1x1 of 1x2}d\n{}\n{cell 0,0 span 1x1 of 2x1}e\n{cell 1,0 span 1x1 of 2x1}f\n{}"},
        {"all capitals on and off", "{\\rtf1 {\\caps loud} \\caps\\b bold\\caps0  plain\\plain\\caps  x\\plain  y}",
         "{}<caps>loud<> <bold caps>bold<bold> plain<caps> x<> y"},
        {"text after the document's closing brace", "{\\rtf1 x\\par}\r\n}junk{\\b more}", "{}x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        Rtf::Read(document, c.Rtf);
        // In the capitals case, \plain clears both capitals and bold, while \caps0 ends capitals
        // and leaves bold on.
        EXPECT_EQ(Describe(document).toStdString(), c.Expected.toStdString());
    }
}

// Tables a word processor keeps apart with empty paragraphs, some ending in
// an empty cell, the last followed by text: every paragraph between and
// after them is kept when the note is stored, and stays as it is after.
TEST(RtfTest, ParagraphsBetweenAndAfterTablesAreStored)
{
    // The paragraphs are compared without formats after the read, after two stores as HTML and
    // after a final pass through RTF. Empty paragraphs and empty cells must stay in place at every
    // step.
    QTextDocument read;
    Rtf::Read(read, Fixture("word-tables-apart.rtf"));
    const QString expected = "{}Rooms\n"
                             "{cell 0,0 span 1x1 of 2x2}Hall\n"
                             "{cell 0,1 span 1x1 of 2x2}4 m\n"
                             "{cell 1,0 span 1x1 of 2x2}Kitchen\n"
                             "{cell 1,1 span 1x1 of 2x2}\n"
                             "{}\n{}\n"
                             "{cell 0,0 span 1x1 of 1x2}Garden\n"
                             "{cell 0,1 span 1x1 of 1x2}\n"
                             "{}\n"
                             "{}By the gate:\n"
                             "{cell 0,0 span 1x1 of 1x2}Garage\n"
                             "{cell 0,1 span 1x1 of 1x2}2 cars\n"
                             "{}\n{}\n{}\n"
                             "{cell 0,0 span 1x1 of 1x2}Attic\n"
                             "{cell 0,1 span 1x1 of 1x2}dry\n"
                             "{}Notes follow the last table.";
    const auto plain = [](QString described) {  // paragraphs and their text; fonts are checked elsewhere
        return described.remove(QRegularExpression("<[^>]*>"));
    };
    EXPECT_EQ(plain(Describe(read)).toStdString(), expected.toStdString());
    QTextDocument stored;
    RichText::LoadDocument(stored, RichText::SaveDocument(read));
    EXPECT_EQ(plain(Describe(stored)).toStdString(), expected.toStdString());
    QTextDocument again;
    RichText::LoadDocument(again, RichText::SaveDocument(stored));
    EXPECT_EQ(plain(Describe(again)).toStdString(), expected.toStdString());
    QTextDocument written;
    // Written through RTF last, so the paragraphs kept by HTML storing must also survive writing.
    Rtf::Read(written, Rtf::Write(stored));
    EXPECT_EQ(plain(Describe(written)).toStdString(), expected.toStdString());
}

// Text without a font or size of its own is in the document's default font
// at RTF's default size, and what is written names fonts other programs have.
TEST(RtfTest, DefaultFontAndSizeAreKept)
{
    // \deff1 makes the second font the default. With no \fs the size is RTF's default of 24
    // half-points, 12 points, and \fs16 is 8 points.
    const QByteArray rtf = "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\pard plain {\\fs16 "
                           "small}\\par}";
    QTextDocument read;
    Rtf::Read(read, rtf);
    EXPECT_EQ(read.defaultFont().family(), "DejaVu Serif");
    EXPECT_EQ(read.defaultFont().pointSizeF(), 12);
    // Text in the default font and size shows no family or size; only the \fs16 run shows "8pt".
    EXPECT_EQ(Describe(read).toStdString(), "{}plain <8pt>small");

    // A stored note shown in an editor keeps the editor's default font; the
    // note's defaults go on its text.
    QTextDocument editor;
    const QFont editorFont("DejaVu Sans Mono", 9);
    editor.setDefaultFont(editorFont);
    RichText::LoadDocument(editor, rtf);
    EXPECT_EQ(editor.defaultFont(), editorFont);
    // The note's default family and its 12 points now appear on each run, since the document's own
    // default stays the editor's font.
    EXPECT_EQ(Describe(editor).toStdString(), "{}<DejaVu Serif 12pt>plain <DejaVu Serif 8pt>small");

    // Qt's own default, a generic name at 9 points, is written as the font
    // it stands for, and its size goes on the text.
    QTextDocument generic;
    generic.setDefaultFont(QFont("Sans Serif", 9));
    QTextCursor(&generic).insertText("text");
    const QByteArray written = Rtf::Write(generic);
    // The generic name must not appear anywhere in the RTF.
    EXPECT_FALSE(written.contains("Sans Serif")) << written.toStdString();
    QTextDocument back;
    Rtf::Read(back, written);
    // QFontInfo resolves the generic name to the family actually used, and that is what must come
    // back as the default.
    EXPECT_EQ(back.defaultFont().family(), QFontInfo(QFont("Sans Serif")).family());
    // The 9 points come back on the run, not as the default size.
    EXPECT_EQ(Describe(back).toStdString(), "{}<9pt>text");
}

// A picture the reader takes must survive storing the note: one too wide to
// be encoded is refused when read, and the text around it stays.
TEST(RtfTest, PicturesThatCannotBeStoredAreRefused)
{
    const int width = 1100000;  // wider than PNG allows
    // One row of width / 8 bytes at one bit per pixel: 137500 bytes, given as 275000 hex digits.
    // \pich1 makes that row the whole picture.
    const QByteArray wide = "{\\pict\\wbitmap0\\picw" + QByteArray::number(width) +
                            "\\pich1\\wbmbitspixel1\\wbmwidthbytes" + QByteArray::number(width / 8) + " " +
                            QByteArray(width / 8 * 2, 'f') + "}";
    const QByteArray narrow = "{\\pict\\wbitmap0\\picw1\\pich1\\wbmbitspixel24\\wbmwidthbytes4 0000ff00}";
    QTextDocument document;
    Rtf::Read(document, "{\\rtf1 a" + wide + "b" + narrow + "c}");
    // The wide picture is gone, so "a" and "b" meet, and the narrow one stays.
    EXPECT_EQ(Describe(document).toStdString(), "{}ab<[image 1x1 shown 1x1 corner #ff0000]><>c");
    QTextDocument stored;
    RichText::LoadDocument(stored, RichText::SaveDocument(document));
    // Exactly one picture comes back after storing as HTML.
    EXPECT_EQ(Describe(stored).count("[image"), 1);
    EXPECT_TRUE(Describe(stored).contains("[image 1x1 shown 1x1 corner #ff0000]"));
    // With object characters removed, the text is just the three letters.
    EXPECT_EQ(stored.toPlainText().remove(QChar::ObjectReplacementCharacter), "abc");
}

namespace {

// Paragraph backgrounds, borders and horizontal lines, cell fills and the
// page's colour: what Describe leaves out.
QString DescribeDecorations(const QTextDocument &document)
{
    QStringList lines;
    const QTextFrameFormat page = document.rootFrame()->frameFormat();
    // The page line appears only when the root frame has its own background.
    if (page.hasProperty(QTextFormat::BackgroundBrush))
        lines << "page " + page.background().color().name();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        // Each line starts with the paragraph's text, so an empty paragraph's line begins with a
        // space when anything follows it, as in " line".
        QStringList parts{block.text()};
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            parts << "bg" + format.background().color().name();
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            parts << "line";
        // Sides are printed as the number their combined flags make.
        if (const RichText::ParagraphBorder border = RichText::BorderOf(format); border.Sides != 0)
            parts << QString("border %1 %2px %3").arg(border.Sides).arg(border.Width).arg(border.Color.name());
        if (QTextTable *table = QTextCursor(block).currentTable()) {
            const QTextTableCellFormat cell = table->cellAt(block.position()).format().toTableCellFormat();
            if (cell.hasProperty(QTextFormat::BackgroundBrush))
                parts << "cell" + cell.background().color().name();
            QString sides;
            // A side counts when the cell's own width for it is above zero or, when the cell sets
            // none, when the table's border is. Letters follow in top, left, bottom, right order.
            for (const auto &[side, name] :
                 {std::pair{QTextFormat::TableCellTopBorder, 't'}, std::pair{QTextFormat::TableCellLeftBorder, 'l'},
                  std::pair{QTextFormat::TableCellBottomBorder, 'b'},
                  std::pair{QTextFormat::TableCellRightBorder, 'r'}})
                if ((cell.hasProperty(side) ? cell.doubleProperty(side) : table->format().border()) > 0)
                    sides += QChar(name);
            if (!sides.isEmpty())
                parts << "edges " + sides;
        }
        lines << parts.join(' ');
    }
    return lines.join('\n');
}

}  // namespace

// Each case builds decorations and goes through RoundTrip; the result must match both in
// DescribeDecorations and in Describe.
TEST(RtfTest, BackgroundsBordersAndLinesWrittenReadBack)
{
    using Side = RichText::ParagraphBorder::Side;
    // Starts a new paragraph with the border, then adds its text. An empty text checks a border on
    // an empty paragraph.
    const auto bordered = [](QTextCursor &c, const char *text, RichText::ParagraphBorder border) {
        QTextBlockFormat format;
        RichText::SetBorder(format, border);
        c.insertBlock(format);
        c.insertText(text);
    };
    const struct {
        const char *Name;
        std::function<void(QTextDocument &, QTextCursor &)> Fill;
    } cases[] = {
        {"paragraph backgrounds",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText("plain");
             QTextBlockFormat yellow;
             yellow.setBackground(QColor(255, 255, 160));
             c.insertBlock(yellow);
             c.insertText("yellow");
             QTextBlockFormat centredBlue;
             // The blue paragraph is also centred, so the background must survive alongside
             // another block property.
             centredBlue.setBackground(QColor(0, 0, 200));
             centredBlue.setAlignment(Qt::AlignHCenter);
             c.insertBlock(centredBlue);
             c.insertText("blue");
         }},
        {"paragraph borders",
         [&](QTextDocument &, QTextCursor &c) {
             c.insertText("none");
             bordered(c, "box", {Side::Box, 1, QColor(0, 0, 0)});
             bordered(c, "red top and bottom", {Side::Top | Side::Bottom, 2, QColor(255, 0, 0)});
             bordered(c, "left only", {Side::Left, 4, QColor(0, 128, 0)});
             bordered(c, "", {Side::Top | Side::Right, 3, QColor(10, 20, 30)});
         }},
        {"horizontal line between paragraphs",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText("above");
             c.insertBlock();
             QTextBlockFormat rule;
             // The rule goes on an empty paragraph of its own, and the next insertBlock with an
             // empty format keeps it off "below".
             rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                              QTextLength(QTextLength::PercentageLength, 100));
             c.setBlockFormat(rule);
             c.insertBlock(QTextBlockFormat());
             c.insertText("below");
         }},
        {"cell fills",
         [](QTextDocument &, QTextCursor &c) {
             c.insertText("above");
             QTextTableFormat format;
             format.setBorder(0);
             QTextTable *table = c.insertTable(2, 3, format);
             // cell.format() is a character format; the fill is its background, set back on the
             // cell before the text is typed.
             const auto fill = [table](int row, int column, const QColor &color, const char *text) {
                 QTextTableCell cell = table->cellAt(row, column);
                 QTextCharFormat cellFormat = cell.format();
                 cellFormat.setBackground(color);
                 cell.setFormat(cellFormat);
                 cell.firstCursorPosition().insertText(text);
             };
             fill(0, 0, QColor(200, 220, 255), "blue");
             fill(1, 2, QColor(255, 200, 200), "pink");
             table->cellAt(1, 0).firstCursorPosition().insertText("bare");
             // The merge comes after the first two fills and before the green one, so a fill on a
             // spanning cell is written too.
             table->mergeCells(0, 1, 1, 2);
             fill(0, 1, QColor(220, 255, 220), "wide green");
             c = table->lastCursorPosition();
             c.movePosition(QTextCursor::NextBlock);
             c.insertText("below");
         }},
        {"borders of single cells",
         [](QTextDocument &, QTextCursor &c) {
             // Runs twice, once without a table border and once with one. With a border, cell 0,1
             // sets every side to zero, so explicit zero edges must hold against the table's
             // border.
             for (const qreal tableBorder : {0.0, 1.0}) {
                 QTextTableFormat format;
                 format.setBorder(tableBorder);
                 format.setBorderCollapse(true);
                 QTextTable *table = c.insertTable(2, 2, format);
                 const auto edges = [table](int row, int column, qreal top, qreal left, qreal bottom, qreal right) {
                     QTextTableCell cell = table->cellAt(row, column);
                     QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                     cellFormat.setTopBorder(top);
                     cellFormat.setLeftBorder(left);
                     cellFormat.setBottomBorder(bottom);
                     cellFormat.setRightBorder(right);
                     cell.setFormat(cellFormat);
                     cell.firstCursorPosition().insertText(QString("cell %1,%2").arg(row).arg(column));
                 };
                 // Cell 0,0 has only top and left edges, and cell 1,1 has all four.
                 edges(0, 0, 1, 1, 0, 0);
                 edges(1, 1, 1, 1, 1, 1);
                 if (tableBorder > 0)
                     edges(0, 1, 0, 0, 0, 0);
                 // Moves past the table, and the break after "between" keeps the second table
                 // apart from it.
                 c = table->lastCursorPosition();
                 c.movePosition(QTextCursor::NextBlock);
                 c.insertText("between");
                 c.insertBlock();
             }
         }},
        {"page colour",
         [](QTextDocument &document, QTextCursor &c) {
             // The page colour is the root frame's background.
             QTextFrameFormat page = document.rootFrame()->frameFormat();
             page.setBackground(QColor(250, 240, 200));
             document.rootFrame()->setFrameFormat(page);
             c.insertText("on cream");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const RoundTrip trip(c.Fill);
        EXPECT_EQ(DescribeDecorations(trip.Reloaded).toStdString(), DescribeDecorations(trip.Original).toStdString())
            << trip.Written.toStdString();
        EXPECT_EQ(Describe(trip.Reloaded).toStdString(), Describe(trip.Original).toStdString());
    }
}

// A word-processor file with a page colour, a boxed paragraph and a shaded one, a horizontal rule
// on an empty paragraph, a border on the next paragraph and filled table cells. The rule's line
// starts with a space because its paragraph has no text.
TEST(RtfTest, WordProcessorBordersShadingAndPageColour)
{
    QTextDocument document;
    ASSERT_TRUE(RichText::LoadFile(document, Fixture("word-borders-shading.rtf"), false));
    EXPECT_EQ(DescribeDecorations(document).toStdString(), "page #fff2cc\n"
                                                           "Boxed heading border 15 1px #2f5496\n"
                                                           "Shaded note bg#e2efd9\n"
                                                           "Rule follows\n"
                                                           " line\n"
                                                           "After the rule border 2 1px #000000\n"
                                                           "Name cell#d9e2f3\n"
                                                           "Phone cell#d9e2f3\n"
                                                           "Ann\n"
                                                           "555 0100 cell#fbe4d5\n"
                                                           "End");
}
