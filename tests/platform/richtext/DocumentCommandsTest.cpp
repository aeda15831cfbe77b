// The note editor's commands on a document alone: character and paragraph
// formats over a selection, lists, insertions, tables, fill and the note's
// background, each checked on the document it leaves.
#include "platform/richtext/DocumentCommands.h"
#include "platform/richtext/RichText.h"
#include "support/LetteredTable.h"
#include "support/Watchdog.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Texts show as text when a check fails.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace RichText;

// A cursor selecting from anchor to position (the caret when equal).
QTextCursor Selecting(QTextDocument &document, int anchor, int position)
{
    // The anchor is set first and the position is then moved with KeepAnchor, so a selection can
    // run either way; when the two are equal only a caret is left.
    QTextCursor cursor(&document);
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    return cursor;
}

// "one", "two" and "three", with the selection running from inside the
// first paragraph into the second.
QTextCursor FirstTwoOfThree(QTextDocument &document)
{
    document.setPlainText(QStringLiteral("one\ntwo\nthree"));
    // Position 1 lies inside "one" (0..3) and 5 inside "two" (4..7), so two paragraphs are only
    // partly selected and "three" is left out.
    return Selecting(document, 1, 5);
}

// One centred paragraph of text with the caret at position.
QTextCursor CaretInCentredParagraph(QTextDocument &document, const QString &text, int position)
{
    document.setPlainText(text);
    QTextCursor caret = Selecting(document, position, position);
    // Only the alignment is merged, so the paragraph's other formats stay and tests can check that
    // commands carry the centring over.
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    caret.mergeBlockFormat(centred);
    return caret;
}

QTextCharFormat FormatAt(QTextDocument &document, int position)
{
    // With one character selected, charFormat reports that character's format; a bare caret at
    // position would report the character before it.
    return Selecting(document, position, position + 1).charFormat();
}

// Each paragraph's list as its style (d disc, 1 decimal, I upper roman, -
// none), with '=' where it is in the same list as the paragraph before.
QString DescribeLists(const QTextDocument &document)
{
    QString described;
    // previous holds the last paragraph's list, so '=' appears only when two paragraphs in a row
    // share one non-null QTextList.
    const QTextList *previous = nullptr;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        QChar style = QLatin1Char('-');
        if (list) {
            switch (list->format().style()) {
            case QTextListFormat::ListDisc:
                style = QLatin1Char('d');
                break;
            case QTextListFormat::ListDecimal:
                style = QLatin1Char('1');
                break;
            case QTextListFormat::ListUpperRoman:
                style = QLatin1Char('I');
                break;
            // Any other style prints '?', so an unexpected style fails the string comparison.
            default:
                style = QLatin1Char('?');
            }
        }
        // Separators go between entries only. In "d=d -" the first two paragraphs share one disc
        // list and the third is in no list.
        if (!described.isEmpty())
            described += list && list == previous ? QLatin1Char('=') : QLatin1Char(' ');
        described += style;
        previous = list;
    }
    return described;
}

TEST(DocumentCommandsTest, CharacterStylesToggleOverTheSelectionFromTheCaretsFormat)
{
    struct Case {
        CharStyle Style;
        const char *Name;
        std::function<bool(const QTextCharFormat &)> Has;
    };
    const Case cases[] = {
        {CharStyle::Bold, "bold", [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; }},
        {CharStyle::Italic, "italic", [](const QTextCharFormat &f) { return f.fontItalic(); }},
        {CharStyle::Underline, "underline", [](const QTextCharFormat &f) { return f.fontUnderline(); }},
        {CharStyle::Strikeout, "strikeout", [](const QTextCharFormat &f) { return f.fontStrikeOut(); }},
        {CharStyle::AllCaps, "capitals",
         [](const QTextCharFormat &f) { return f.fontCapitalization() == QFont::AllUppercase; }},
        {CharStyle::Overline, "overline", [](const QTextCharFormat &f) { return f.fontOverline(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        document.setPlainText(QStringLiteral("one two three"));
        // Selects "two", positions 4..7, in "one two three".
        QTextCursor two = Selecting(document, 4, 7);
        // The style is toggled three times (on, off, on). Each toggle reads the selection's
        // current format, so each one flips what the selection has.
        for (bool expected : {true, false, true}) {
            two.mergeCharFormat(StyleToggled(c.Style, two.charFormat()));
            // Positions 4, 5 and 6 are the three characters of "two"; 2, 3, 7 and 8 are its
            // neighbours, including the spaces at 3 and 7, and must never take the style.
            for (int position : {4, 5, 6})
                EXPECT_EQ(c.Has(FormatAt(document, position)), expected) << position;
            for (int position : {2, 3, 7, 8})
                EXPECT_FALSE(c.Has(FormatAt(document, position))) << position;
        }
        // The change carries that style alone.
        QTextCharFormat styled;
        // A format with every style on: toggling one style must give a format holding exactly one
        // property, that style turned off.
        styled.setFontWeight(QFont::Bold);
        styled.setFontItalic(true);
        styled.setFontUnderline(true);
        styled.setFontStrikeOut(true);
        styled.setFontCapitalization(QFont::AllUppercase);
        styled.setFontOverline(true);
        EXPECT_EQ(StyleToggled(c.Style, styled).properties().size(), 1);
        EXPECT_FALSE(c.Has(StyleToggled(c.Style, styled)));
    }
}

TEST(DocumentCommandsTest, FontSizeStepsStayWholeAndWithinTheLimits)
{
    struct Case {
        const char *Name;
        qreal Caret;
        std::function<QTextCharFormat(const QTextCharFormat &)> Change;
        qreal Expected;
    };
    // The caret size 10.6 grows to 12, not 11.6, so results stay whole. Scaling 20 by 1.1 gives
    // 22, and by 1/1.1 (about 18.18) gives 18. Every result stays between 1 and MaxFontSize, so 1
    // scaled by 0.4 stays at 1.
    const Case cases[] = {
        {"grow", 10, GrownOnePoint, 11},
        {"grow from a fraction", 10.6, GrownOnePoint, 12},
        {"grow at the largest", MaxFontSize, GrownOnePoint, MaxFontSize},
        {"shrink", 10, ShrunkOnePoint, 9},
        {"shrink at the smallest", 1, ShrunkOnePoint, 1},
        {"ten per cent more", 20, [](const QTextCharFormat &f) { return SizeScaled(f, 1.1); }, 22},
        {"ten per cent less", 20, [](const QTextCharFormat &f) { return SizeScaled(f, 1 / 1.1); }, 18},
        {"scaled past the largest", 1600, [](const QTextCharFormat &f) { return SizeScaled(f, 1.1); }, MaxFontSize},
        {"scaled below one point", 1, [](const QTextCharFormat &f) { return SizeScaled(f, 0.4); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextCharFormat caret;
        caret.setFontPointSize(c.Caret);
        // Only the point size of the returned format is checked.
        EXPECT_EQ(c.Change(caret).fontPointSize(), c.Expected);
    }
}

TEST(DocumentCommandsTest, IndentMovesTheSelectedParagraphsInStepsWithinTheMargins)
{
    struct Case {
        const char *Name;
        std::vector<int> Steps;
        qreal Expected;
    };
    // Margins move in IndentStep units. A step out at margin 0 stays at 0, and MaxIndentSteps + 1
    // steps stop at MaxIndentSteps * IndentStep.
    const Case cases[] = {
        {"one in", {1}, IndentStep},
        {"out at the margin", {-1}, 0},
        {"in, in, out", {1, 1, -1}, IndentStep},
        {"past the deepest", {MaxIndentSteps + 1}, MaxIndentSteps * IndentStep},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        QTextCursor cursor = FirstTwoOfThree(document);
        for (int steps : c.Steps)
            Indent(cursor, steps);
        const QTextBlock first = document.firstBlock();
        EXPECT_EQ(first.blockFormat().leftMargin(), c.Expected);
        EXPECT_EQ(first.next().blockFormat().leftMargin(), c.Expected);
        // "three" lies outside the selection and must keep margin 0.
        EXPECT_EQ(first.next().next().blockFormat().leftMargin(), 0);
    }
}

TEST(DocumentCommandsTest, ListsToggleOnTheSelectedParagraphsOnly)
{
    using Style = QTextListFormat::Style;
    struct Step {
        int Anchor, Position;
        std::function<void(QTextCursor &)> Run;
    };
    // toggle and set bind a style into a step action, so each case reads as a list of selections
    // and the commands run on them.
    auto toggle = [](Style style) { return [style](QTextCursor &cursor) { ToggleList(cursor, style); }; };
    auto set = [](Style style) { return [style](QTextCursor &cursor) { SetListStyle(cursor, style); }; };
    // In "the middle out of three", toggling at a caret in "two" splits the list: "one" and
    // "three" keep discs but end up in separate lists. ListStyleUndefined at position 9, inside
    // "three", takes that paragraph out of the list, and it is a no-op on a paragraph already
    // outside any list.
    struct Case {
        const char *Name;
        std::vector<Step> Steps;
        QString Expected;
    };
    // "one\ntwo\nthree": "one" is 0..3, "two" 4..7, "three" 8..13.
    const Case cases[] = {
        {"bullets on two", {{1, 5, toggle(QTextListFormat::ListDisc)}}, "d=d -"},
        {"bullets twice",
         {{1, 5, toggle(QTextListFormat::ListDisc)}, {1, 5, toggle(QTextListFormat::ListDisc)}},
         "- - -"},
        {"the middle out of three",
         {{0, 13, toggle(QTextListFormat::ListDisc)}, {5, 5, toggle(QTextListFormat::ListDisc)}},
         "d - d"},
        {"numbering over bullets",
         {{1, 5, toggle(QTextListFormat::ListDisc)}, {1, 5, toggle(QTextListFormat::ListDecimal)}},
         "1=1 -"},
        {"a chosen style", {{1, 5, set(QTextListFormat::ListUpperRoman)}}, "I=I -"},
        {"no style chosen",
         {{0, 13, set(QTextListFormat::ListDecimal)}, {9, 9, set(QTextListFormat::ListStyleUndefined)}},
         "1=1 -"},
        {"no style outside a list", {{9, 9, set(QTextListFormat::ListStyleUndefined)}}, "- - -"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        document.setPlainText(QStringLiteral("one\ntwo\nthree"));
        for (const Step &step : c.Steps) {
            QTextCursor cursor = Selecting(document, step.Anchor, step.Position);
            step.Run(cursor);
        }
        EXPECT_EQ(DescribeLists(document), c.Expected);
        // A paragraph that is in no list must have no indent left over from one.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (!block.textList()) {
                EXPECT_EQ(block.blockFormat().indent(), 0) << block.text().toStdString();
            }
        }
        // List commands change only formats, never the text.
        EXPECT_EQ(document.toPlainText(), QStringLiteral("one\ntwo\nthree"));
    }
}

// Line spacing, page breaks, background and borders reach every selected
// paragraph and no other.
TEST(DocumentCommandsTest, ParagraphFormatsReachEverySelectedParagraph)
{
    struct Case {
        const char *Name;
        std::function<void(QTextCursor &)> Run;
        std::function<bool(const QTextBlockFormat &)> Has;
    };
    const Case cases[] = {
        {"line spacing", [](QTextCursor &cursor) { SetLineSpacing(cursor, 150); },
         [](const QTextBlockFormat &f) {
             // 150 is a proportional line height of 150 per cent; qRound absorbs floating-point
             // error in the stored height.
             return f.lineHeightType() == QTextBlockFormat::ProportionalHeight && qRound(f.lineHeight()) == 150;
         }},
        {"background", [](QTextCursor &cursor) { SetParagraphBackground(cursor, QColor(Qt::yellow)); },
         [](const QTextBlockFormat &f) { return f.background().color() == QColor(Qt::yellow); }},
        {"fill outside a table", [](QTextCursor &cursor) { FillSelection(cursor, QColor(Qt::cyan)); },
         [](const QTextBlockFormat &f) { return f.background().color() == QColor(Qt::cyan); }},
        {"page break taken away",
         [](QTextCursor &cursor) {
             // Every paragraph first gets a break before it, so the check shows RemovePageBreak
             // resets only the two selected paragraphs to Auto and leaves "three" breaking.
             QTextCursor all(cursor.document());
             all.select(QTextCursor::Document);
             QTextBlockFormat breaking;
             breaking.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
             all.mergeBlockFormat(breaking);
             RemovePageBreak(cursor);
         },
         [](const QTextBlockFormat &f) { return f.pageBreakPolicy() == QTextFormat::PageBreak_Auto; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        QTextCursor cursor = FirstTwoOfThree(document);
        c.Run(cursor);
        const QTextBlock first = document.firstBlock();
        EXPECT_TRUE(c.Has(first.blockFormat()));
        EXPECT_TRUE(c.Has(first.next().blockFormat()));
        EXPECT_FALSE(c.Has(first.next().next().blockFormat()));
        // FillColorAt, given a caret in the first paragraph outside any table, must agree with
        // that paragraph's own background in every case.
        EXPECT_EQ(FillColorAt(Selecting(document, 1, 1)), first.blockFormat().background().color());
    }

    // A page break is a new paragraph that starts a page, in the caret's
    // other formats.
    QTextDocument document;
    // The caret at 7 sits just after "before ", so the break splits the paragraph there. The new
    // second paragraph starts a page and keeps the centring, the first keeps Auto, and the caret
    // ends up in the new paragraph.
    QTextCursor caret = CaretInCentredParagraph(document, QStringLiteral("before after"), 7);
    InsertPageBreak(caret);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("before \nafter"));
    EXPECT_EQ(document.firstBlock().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);
    EXPECT_EQ(document.lastBlock().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_EQ(document.lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(caret.block(), document.lastBlock());
}

TEST(DocumentCommandsTest, ParagraphBordersKeepEachParagraphsFormatAndMakeRoom)
{
    using Border = ParagraphBorder;
    const QColor red(200, 0, 0);
    // Sides are flags combined with |, and the last, empty Border has no sides at all.
    const Border cases[] = {
        {Border::Box, 2, red},
        {Border::Bottom, 4, red},
        {Border::Left | Border::Right, 1, red},
        {},
    };
    for (const Border &border : cases) {
        SCOPED_TRACE(border.Sides);
        QTextDocument document;
        QTextCursor cursor = FirstTwoOfThree(document);
        // Each paragraph has formats of its own the border must leave.
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        // Right alignment on the first paragraph and a top margin of 40 on the second must both
        // survive the border.
        QTextCursor(document.firstBlock()).mergeBlockFormat(right);
        QTextBlockFormat wide;
        wide.setTopMargin(40);
        QTextCursor(document.firstBlock().next()).mergeBlockFormat(wide);
        SetParagraphBorder(cursor, border);
        const QTextBlock first = document.firstBlock();
        // BorderReach is the room a border needs, and a margin larger than it on a side means room
        // was made there.
        const qreal reach = BorderReach(border);
        for (const QTextBlock &block : {first, first.next()}) {
            SCOPED_TRACE(block.text().toStdString());
            const QTextBlockFormat format = block.blockFormat();
            EXPECT_EQ(BorderOf(format), border);
            // The second paragraph's top margin is already 40, so its top check is expected true
            // whatever the sides.
            EXPECT_EQ(format.topMargin() > reach, bool(border.Sides & Border::Top) || block != first);
            EXPECT_EQ(format.bottomMargin() > reach, bool(border.Sides & Border::Bottom));
            EXPECT_EQ(format.leftMargin() > reach, bool(border.Sides & Border::Left));
            EXPECT_EQ(format.rightMargin() > reach, bool(border.Sides & Border::Right));
        }
        EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignRight);
        EXPECT_EQ(first.next().blockFormat().topMargin(), 40);
        // The unselected third paragraph gets no border and no margin.
        EXPECT_EQ(BorderOf(first.next().next().blockFormat()), Border());
        EXPECT_EQ(first.next().next().blockFormat().leftMargin(), 0);
    }
}

TEST(DocumentCommandsTest, HyperlinksLinkTheSelectionOrInsertTheTarget)
{
    // LinkAt is a position whose character must carry the link when Done.
    struct Case {
        const char *Name;
        int Anchor, Position;
        QString Target;
        bool Done;
        QString Text;
        QString Href;  // of the character at LinkAt
        int LinkAt;
    };
    const Case cases[] = {
        {"inserted", 2, 2, QStringLiteral(" https://example.org/a b "), true,
         QStringLiteral("a https://example.org/a%20bb"), QStringLiteral("https://example.org/a%20b"), 5},
        {"over the selection", 0, 1, QStringLiteral("mailto:ann@example.org"), true, QStringLiteral("a b"),
         QStringLiteral("mailto:ann@example.org"), 0},
        {"blank target", 0, 1, QStringLiteral("  "), false, QStringLiteral("a b"), QString(), 0},
    };
    // Inserted case: the caret is at 2 in "a b", and the target goes in trimmed with its inner
    // space written as %20; position 5 falls inside it. With a selection, the selected "a" becomes
    // the link. A blank target returns false and changes nothing. characterCount() - 2 is the last
    // character, since the count includes the closing paragraph separator.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        document.setPlainText(QStringLiteral("a b"));
        QTextCursor cursor = Selecting(document, c.Anchor, c.Position);
        EXPECT_EQ(InsertHyperlink(cursor, c.Target), c.Done);
        EXPECT_EQ(document.toPlainText(), c.Text);
        const QTextCharFormat link = FormatAt(document, c.LinkAt);
        EXPECT_EQ(link.anchorHref(), c.Href);
        EXPECT_EQ(link.isAnchor(), c.Done);
        EXPECT_EQ(link.fontUnderline(), c.Done);
        // The text after the link is not part of it.
        EXPECT_FALSE(FormatAt(document, document.characterCount() - 2).isAnchor());
    }
}

TEST(DocumentCommandsTest, InsertionsGoInAtTheCaretWhereTypingGoesOn)
{
    // A symbol in its own family, keeping the caret's other formats.
    QTextDocument document;
    document.setPlainText(QStringLiteral("ab"));
    // Both characters are made bold, so the symbol inserted between them must take its weight from
    // the caret's format.
    QTextCursor bold = Selecting(document, 0, 2);
    QTextCharFormat weight;
    weight.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(weight);
    QTextCursor caret = Selecting(document, 1, 1);
    // The symbol goes in at 1 and the caret ends just after it at 2.
    InsertSymbol(caret, QStringLiteral("\u03A9"), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("a\u03A9b"));
    EXPECT_EQ(caret.position(), 2);
    EXPECT_EQ(FormatAt(document, 1).fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Sans")});
    EXPECT_EQ(FormatAt(document, 1).fontWeight(), QFont::Bold);
    // The family is set on the symbol alone; the 'b' after it has no family of its own.
    EXPECT_TRUE(FormatAt(document, 2).fontFamilies().toStringList().isEmpty());

    // RTF comes in with its formats.
    document.setPlainText(QStringLiteral("[]"));
    caret = Selecting(document, 1, 1);
    // The RTF lands between the brackets. Position 1 is the 'b' of "bold" and 7 is the 'l' of
    // "plain", which must not be bold.
    InsertRtf(caret, "{\\rtf1\\ansi {\\b bold} plain}");
    EXPECT_EQ(document.toPlainText(), QStringLiteral("[bold plain]"));
    EXPECT_EQ(FormatAt(document, 1).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatAt(document, 7).fontWeight(), QFont::Bold);

    // A horizontal line is an empty paragraph of its own between the halves
    // of the caret's paragraph, which keep its format; typing goes on after
    // it, and one step of undo takes it away.
    caret = CaretInCentredParagraph(document, QStringLiteral("ab"), 1);
    // The caret at 1 splits "ab". Only the empty middle paragraph carries the ruler property, and
    // IsObjectAt counts it as an object.
    InsertHorizontalLine(caret);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("a\n\nb"));
    const QTextBlock rule = document.firstBlock().next();
    EXPECT_TRUE(rule.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
    EXPECT_TRUE(IsObjectAt(QTextCursor(rule)));
    for (const QTextBlock &half : {rule.previous(), rule.next()}) {
        EXPECT_FALSE(half.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
        EXPECT_EQ(half.blockFormat().alignment(), Qt::AlignHCenter);
    }
    EXPECT_EQ(caret.block(), rule.next());
    // A single undo must take away the split and the ruler together.
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("ab"));
}

TEST(DocumentCommandsTest, PicturesTravelInTheNoteAtTheirOwnSizeOrAsPasted)
{
    // A 3x2 image filled with one colour, so any one pixel can check the stored picture data.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    for (bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "inserted");
        QTextDocument document;
        document.setPlainText(QStringLiteral("ab"));
        QTextCursor caret = Selecting(document, 1, 1);
        // Caret at 1 in "ab": the picture takes one character, so it sits at 1 and the caret moves
        // to 2.
        ASSERT_TRUE(pasted ? PastePicture(caret, image) : InsertPicture(caret, image));
        EXPECT_EQ(caret.position(), 2);
        const QTextCharFormat format = FormatAt(document, 1);
        ASSERT_TRUE(format.isImageFormat());
        const QTextImageFormat picture = format.toImageFormat();
        // Inserted pictures carry an explicit width and height equal to the image's pixel size,
        // and pasted ones carry no ImageWidth property.
        EXPECT_EQ(picture.hasProperty(QTextFormat::ImageWidth), !pasted);
        if (!pasted) {
            EXPECT_EQ(picture.width(), 3);
            EXPECT_EQ(picture.height(), 2);
        }
        // The stored note carries the picture itself.
        QTextDocument stored;
        // The note is saved and loaded into a fresh document, and the picture must come back as a
        // resource under the image format's name, with its size and pixel colour.
        LoadDocument(stored, SaveDocument(document));
        const QTextCharFormat back = FormatAt(stored, 1);
        ASSERT_TRUE(back.isImageFormat());
        const QImage kept =
            stored.resource(QTextDocument::ImageResource, QUrl(back.toImageFormat().name())).value<QImage>();
        EXPECT_EQ(kept.size(), QSize(3, 2));
        EXPECT_EQ(QColor(kept.pixel(2, 1)), QColor(0, 128, 255));

        // The picture is found from either side of it, selected.
        for (int position : {1, 2}) {
            const QTextCursor found = PictureAt(Selecting(document, position, position));
            EXPECT_EQ(found.selectionStart(), 1) << position;
            EXPECT_EQ(found.selectionEnd(), 2) << position;
            EXPECT_TRUE(IsObjectAt(Selecting(document, position, position)));
        }
        EXPECT_TRUE(PictureAt(Selecting(document, 3, 3)).isNull());
        EXPECT_FALSE(IsObjectAt(Selecting(document, 3, 3)));
    }
    // A picture that opens a paragraph is found from the paragraph's start,
    // not the break before it.
    QTextDocument opening;
    // In "ab\n" position 3 opens the empty second paragraph. The picture inserted there must be
    // found as 3..4, not through the separator at 2..3.
    opening.setPlainText(QStringLiteral("ab\n"));
    QTextCursor end = Selecting(opening, 3, 3);
    ASSERT_TRUE(InsertPicture(end, image));
    const QTextCursor found = PictureAt(Selecting(opening, 3, 3));
    EXPECT_EQ(found.selectionStart(), 3);
    EXPECT_EQ(found.selectionEnd(), 4);
    QTextDocument document;
    document.setPlainText(QStringLiteral("ab"));
    QTextCursor caret = Selecting(document, 1, 1);
    // A null image is refused by both commands, and the text stays "ab".
    EXPECT_FALSE(InsertPicture(caret, QImage()));
    EXPECT_FALSE(PastePicture(caret, QImage()));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("ab"));
}

TEST(DocumentCommandsTest, ReplaceAllIsOneStepOfUndo)
{
    const struct {
        QString Find, Replacement, Expected;
    } cases[] = {
        {QStringLiteral("cat"), QStringLiteral("dog"), QStringLiteral("a dog, a dog\nand a dog")},
        // A replacement holding what is found is not found again.
        {QStringLiteral("cat"), QStringLiteral("cats"), QStringLiteral("a cats, a cats\nand a cats")},
        {QStringLiteral("a cat"), QString(), QStringLiteral(", \nand ")},
        {QStringLiteral("bird"), QStringLiteral("dog"), QStringLiteral("a cat, a cat\nand a cat")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Expected.toStdString());
        // Each case runs under a ten-second Watchdog, because a replacement holding the found
        // text, such as "cats" for "cat", could otherwise be matched again and again.
        Watchdog watchdog("ReplaceAll", std::chrono::seconds(10));
        QTextDocument document;
        document.setPlainText(QStringLiteral("a cat, a cat\nand a cat"));
        // The "bird" case finds nothing and must leave the text as it was.
        ReplaceAll(document, c.Find, c.Replacement);
        EXPECT_EQ(document.toPlainText(), c.Expected);
        // One undo restores the whole original, however many matches were replaced.
        document.undo();
        EXPECT_EQ(document.toPlainText(), QStringLiteral("a cat, a cat\nand a cat"));
    }
}

// A 3x3 table of cells "a0".."c2" between two paragraphs.
QTextTable *InsertTestTable(QTextDocument &document)
{
    document.setPlainText(QStringLiteral("before\nafter"));
    // The table goes in at the start of "after", so both paragraphs stay around it.
    return InsertLetteredTable(QTextCursor(document.firstBlock().next()));
}

// The cells from (row, column) to (lastRow, lastColumn) selected; the caret
// in the first when both are the same cell.
QTextCursor SelectingCells(QTextTable *table, int row, int column, int lastRow, int lastColumn)
{
    // The anchor is the first cell's first position and the position is the last cell's last one,
    // so the cursor holds a range of cells; for a single cell it holds only a caret.
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    if (row != lastRow || column != lastColumn)
        cursor.setPosition(table->cellAt(lastRow, lastColumn).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor;
}

TEST(DocumentCommandsTest, TableCommandsChangeTheSelectedCellsOrTheCaretsCell)
{
    // Expected is DescribeTable's text, with rows split by '/' and "none" once no table is left.
    // In "column left" the new empty column shows as a doubled space. "delete every row" removes
    // the table, and "delete two columns", started in row c, takes columns 1 and 2 from every row.
    struct Case {
        const char *Name;
        int Row, Column, LastRow, LastColumn;
        std::function<void(QTextCursor &)> Run;
        QString Expected;
    };
    const Case cases[] = {
        {"column left", 1, 1, 1, 1, InsertColumnLeft, "a0  a1 a2/b0  b1 b2/c0  c1 c2"},
        {"column right", 1, 1, 1, 1, InsertColumnRight, "a0 a1  a2/b0 b1  b2/c0 c1  c2"},
        {"row above", 1, 1, 1, 1, InsertRowAbove, "a0 a1 a2/  /b0 b1 b2/c0 c1 c2"},
        {"row below", 1, 1, 1, 1, InsertRowBelow, "a0 a1 a2/b0 b1 b2/  /c0 c1 c2"},
        {"merge", 0, 0, 1, 1, MergeCells, "a0 a1[2x2] a2/b2/c0 c1 c2"},
        {"merge one cell", 1, 1, 1, 1, MergeCells, "a0 a1 a2/b0 b1 b2/c0 c1 c2"},
        {"merge and split", 0, 0, 0, 2,
         [](QTextCursor &cursor) {
             MergeCells(cursor);
             SplitCells(cursor);
         },
         "a0 a1 a2  /b0 b1 b2/c0 c1 c2"},
        {"delete the caret's row", 1, 2, 1, 2, DeleteRows, "a0 a1 a2/c0 c1 c2"},
        {"delete two rows", 0, 1, 1, 1, DeleteRows, "c0 c1 c2"},
        {"delete every row", 0, 0, 2, 0, DeleteRows, "none"},
        {"delete two columns", 2, 1, 2, 2, DeleteColumns, "a0/b0/c0"},
        {"delete the table", 1, 1, 1, 1, DeleteTable, "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        QTextTable *table = InsertTestTable(document);
        QTextCursor cursor = SelectingCells(table, c.Row, c.Column, c.LastRow, c.LastColumn);
        c.Run(cursor);
        EXPECT_EQ(DescribeTable(document), c.Expected);
        // Whatever the command does, the paragraphs around the table must stay.
        EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("before")));
        EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("after")));

        // Outside a table the command changes nothing.
        QTextDocument plain;
        plain.setPlainText(QStringLiteral("no table"));
        // Comparing HTML catches format changes as well as text changes.
        const QString before = plain.toHtml();
        QTextCursor outside = Selecting(plain, 0, 3);
        c.Run(outside);
        EXPECT_EQ(plain.toHtml(), before);
    }
}

TEST(DocumentCommandsTest, CellFormatsReachTheSelectedCellsOnly)
{
    struct Side {
        qreal Left, Right, Top, Bottom;
        bool operator==(const Side &) const = default;
    };
    // Reads the four border widths of a cell so they can be compared as one value.
    auto sides = [](const QTextTableCell &cell) {
        const QTextTableCellFormat f = cell.format().toTableCellFormat();
        return Side{f.leftBorder(), f.rightBorder(), f.topBorder(), f.bottomBorder()};
    };
    QTextDocument document;
    QTextTable *table = InsertTestTable(document);
    // Cell (2,2) is never selected, so its sides are the baseline for what the commands leave
    // alone.
    const Side untouched = sides(table->cellAt(2, 2));
    QTextCursor middle = SelectingCells(table, 1, 1, 1, 1);
    // The flags run left, right, top, bottom, and a side given true gets width 1. A side given
    // false keeps its width, except that all four false clears every side to 0.
    SetCellBorders(middle, true, false, false, false);
    EXPECT_EQ(sides(table->cellAt(1, 1)), Side({1, untouched.Right, untouched.Top, untouched.Bottom}));
    SetCellBorders(middle, false, false, true, false);  // the left border stays
    EXPECT_EQ(sides(table->cellAt(1, 1)), Side({1, untouched.Right, 1, untouched.Bottom}));
    // A side that is set also gets a solid border style.
    EXPECT_EQ(table->cellAt(1, 1).format().property(QTextFormat::TableCellLeftBorderStyle).toInt(),
              int(QTextFrameFormat::BorderStyle_Solid));
    QTextCursor row = SelectingCells(table, 0, 0, 0, 2);
    SetCellBorders(row, true, true, true, true);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(sides(table->cellAt(0, column)), Side({1, 1, 1, 1})) << column;
    SetCellBorders(middle, false, false, false, false);
    EXPECT_EQ(sides(table->cellAt(1, 1)), Side({0, 0, 0, 0}));
    EXPECT_EQ(sides(table->cellAt(2, 2)), untouched);

    // Alignment and fill must reach only row 0; row 1 keeps AlignNormal and no brush.
    SetCellVAlign(row, QTextCharFormat::AlignBottom);
    FillSelection(row, QColor(Qt::yellow));
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(table->cellAt(0, column).format().verticalAlignment(), QTextCharFormat::AlignBottom);
        EXPECT_EQ(table->cellAt(0, column).format().background().color(), QColor(Qt::yellow));
        EXPECT_EQ(table->cellAt(1, column).format().verticalAlignment(), QTextCharFormat::AlignNormal);
        EXPECT_EQ(table->cellAt(1, column).format().background().style(), Qt::NoBrush);
    }
    // In a filled cell, FillColorAt reports the cell's colour.
    EXPECT_EQ(FillColorAt(SelectingCells(table, 0, 1, 0, 1)), QColor(Qt::yellow));
    // Filling cells leaves the paragraphs in them as they were.
    EXPECT_EQ(SelectingCells(table, 0, 1, 0, 1).blockFormat().background().style(), Qt::NoBrush);
}

TEST(DocumentCommandsTest, CellSelectionsGrowFromTheCaretsCell)
{
    // All cases start from a caret in cell (1,1). Selecting rows gives row 1 across 3 columns,
    // selecting columns gives column 1 down 3 rows, and selecting both gives the whole 3x3 table.
    struct Case {
        const char *Name;
        std::function<bool(QTextCursor &)> Select;
        int Row, Rows, Column, Columns;
    };
    const Case cases[] = {
        {"rows", [](QTextCursor &c) { return SelectCells(c, true, false); }, 1, 1, 0, 3},
        {"columns", [](QTextCursor &c) { return SelectCells(c, false, true); }, 0, 3, 1, 1},
        {"table", [](QTextCursor &c) { return SelectCells(c, true, true); }, 0, 3, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        QTextTable *table = InsertTestTable(document);
        QTextCursor cursor = SelectingCells(table, 1, 1, 1, 1);
        ASSERT_TRUE(c.Select(cursor));
        // Starting at -1 shows if selectedTableCells writes nothing.
        int row = -1, rows = -1, column = -1, columns = -1;
        cursor.selectedTableCells(&row, &rows, &column, &columns);
        EXPECT_EQ(std::tie(row, rows, column, columns), std::tie(c.Row, c.Rows, c.Column, c.Columns));

        // A caret outside any table makes each command return false and select nothing.
        QTextCursor outside(&document);
        EXPECT_FALSE(c.Select(outside));
        EXPECT_FALSE(outside.hasSelection());
    }
    QTextDocument document;
    QTextTable *table = InsertTestTable(document);
    // The caret is at the end of cell (2,1), and SelectCell must select its text "c1".
    QTextCursor cursor = table->cellAt(2, 1).lastCursorPosition();
    ASSERT_TRUE(SelectCell(cursor));
    EXPECT_EQ(cursor.selectedText(), QStringLiteral("c1"));
    QTextCursor outside(&document);
    EXPECT_FALSE(SelectCell(outside));
}

TEST(DocumentCommandsTest, NewTablesAreSolidAndTakeTheCaretIntoTheirFirstCell)
{
    for (const auto &[rows, columns] : {std::pair{2, 2}, std::pair{1, 5}, std::pair{4, 1}}) {
        // rows * 10 + columns labels each case; 15 means 1 row and 5 columns.
        SCOPED_TRACE(rows * 10 + columns);
        QTextDocument document;
        document.setPlainText(QStringLiteral("ab"));
        QTextCursor caret = Selecting(document, 1, 1);
        QTextTable *table = InsertTable(caret, rows, columns);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows(), rows);
        EXPECT_EQ(table->columns(), columns);
        // Each new table gets a solid border of width 1 with borders collapsed.
        EXPECT_EQ(table->format().border(), 1);
        EXPECT_EQ(table->format().borderStyle(), QTextFrameFormat::BorderStyle_Solid);
        EXPECT_TRUE(table->format().borderCollapse());
        ASSERT_EQ(caret.currentTable(), table);
        // The caret must end in the first cell, (0,0), where IsObjectAt reports an object.
        EXPECT_EQ(table->cellAt(caret).row(), 0);
        EXPECT_EQ(table->cellAt(caret).column(), 0);
        EXPECT_TRUE(IsObjectAt(caret));
    }
}

TEST(DocumentCommandsTest, TheNotesBackgroundAndANewEmptyNote)
{
    QTextDocument document;
    // A fresh document has no note background, shown by an invalid colour.
    EXPECT_FALSE(NoteBackground(document).isValid());
    document.setHtml(QStringLiteral("<ul><li><b>bold</b></li></ul><p align=center>centred</p>"));
    SetNoteBackground(document, QColor(0xFF, 0xFF, 0xCC));
    EXPECT_EQ(NoteBackground(document), QColor(0xFF, 0xFF, 0xCC));
    // Setting the background must leave the content untouched.
    EXPECT_EQ(document.toPlainText(), QStringLiteral("bold\ncentred"));

    // ClearNote removes the text, background and list, leaving one empty paragraph, and returns a
    // caret at 0.
    QTextCursor caret = ClearNote(document);
    EXPECT_TRUE(document.toPlainText().isEmpty());
    EXPECT_FALSE(NoteBackground(document).isValid());
    EXPECT_EQ(document.blockCount(), 1);
    EXPECT_EQ(document.firstBlock().textList(), nullptr);
    EXPECT_EQ(caret.position(), 0);
    // One step of undo brings the old note back.
    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("bold\ncentred"));
    EXPECT_NE(document.firstBlock().textList(), nullptr);

    // What is typed next has no format left over.
    caret = ClearNote(document);
    caret.insertText(QStringLiteral("new"));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("new"));
    EXPECT_NE(FormatAt(document, 0).fontWeight(), QFont::Bold);
    EXPECT_EQ(document.firstBlock().textList(), nullptr);
}

}  // namespace
