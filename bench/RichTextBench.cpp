// Notes in RTF: reading and writing a heavy user's formatted note, and one
// long table, each against what Qt itself does with the same document.
#include "Bench.h"
#include "platform/richtext/Rtf.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {

QString PictureName(int number)
{
    // The hue steps 37 degrees a number, wrapping at 360: number 10 gives 370 % 360 = 10. Each
    // picture is a small PNG carried as a data URL, so the document needs no file for it.
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(number * 37 % 360, 200, 220));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// About a megabyte of RTF: formatted paragraphs, bulleted and numbered
// lists, a table of a few hundred rows, and pictures.
void FillNote(QTextDocument &document, qsizetype targetRtfBytes)
{
    QTextCursor cursor(&document);
    QTextCharFormat plain, bold, italic, coloured, link;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    italic.setFontFamilies({QStringLiteral("DejaVu Serif")});
    coloured.setForeground(QColor(200, 30, 30));
    coloured.setFontPointSize(14);
    // The anchor format is what the writer sees as a link, and it gives the note a link in every
    // paragraph.
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/notes"));
    link.setFontUnderline(true);
    int section = 0;
    // The note is written to RTF in full before each round to check its size, and a round adds 40
    // paragraphs, a 20-item list, a 60-by-4 table and a picture. The result can therefore run past
    // the target by up to one round.
    while (Rtf::Write(document).size() < targetRtfBytes) {
        for (int paragraph = 0; paragraph < 40; ++paragraph) {
            cursor.insertText(QStringLiteral("Call %1 about the order ").arg(section * 40 + paragraph), plain);
            cursor.insertText(QStringLiteral("before Friday"), bold);
            cursor.insertText(QStringLiteral(", then write down what was agreed; "), plain);
            cursor.insertText(QStringLiteral("prices in euro € and names like Zoë"), italic);
            cursor.insertText(QStringLiteral(" matter. "), coloured);
            cursor.insertText(QStringLiteral("Details"), link);
            cursor.insertBlock();
        }
        QTextListFormat bullets;
        // Odd sections get a numbered list and even ones a bulleted list, so the writer meets both
        // kinds.
        bullets.setStyle(section % 2 ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
        cursor.insertList(bullets);
        for (int item = 0; item < 20; ++item) {
            cursor.insertText(QStringLiteral("Item %1 of the list, with some words to carry").arg(item), plain);
            cursor.insertBlock();
        }
        cursor.setBlockFormat(QTextBlockFormat());
        QTextTable *table = cursor.insertTable(60, 4);
        for (int row = 0; row < 60; ++row) {
            for (int column = 0; column < 4; ++column)
                table->cellAt(row, column)
                    .firstCursorPosition()
                    .insertText(QStringLiteral("r%1 c%2 value").arg(row).arg(column), column ? plain : bold);
        }
        // The cursor from before the table no longer marks the end of the note. This takes the
        // cursor out of the last cell to the block after the table, so the picture line goes below
        // the table and not into a cell.
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        QTextImageFormat picture;
        picture.setName(PictureName(section));
        picture.setWidth(48);
        picture.setHeight(32);
        cursor.insertText(QStringLiteral("Picture: "), plain);
        cursor.insertImage(picture);
        cursor.insertBlock();
        ++section;
    }
}

double RtfRoundTripRatio()
{
    QTextDocument note;
    FillNote(note, 1024 * 1024);
    // Each round trip has to keep at least nine tenths of the characters: of 100,000, that is
    // 90,000. A reader that drops text then fails instead of looking fast.
    const qsizetype characters = note.characterCount();
    const auto rtf = [&] {
        return TimedNs("RTF round trip", [&] {
            QTextDocument read;
            Rtf::Read(read, Rtf::Write(note));
            return read.characterCount() >= characters * 9 / 10;
        });
    };
    const auto html = [&] {
        return TimedNs("HTML round trip", [&] {
            QTextDocument read;
            read.setHtml(note.toHtml());
            return read.characterCount() >= characters * 9 / 10;
        });
    };
    // Both lambdas start from the same note, one writing and reading RTF, the other HTML through
    // Qt, over seven paired runs.
    return PairedRatio(rtf, html, {.Runs = 7});
}

QByteArray LongTable(int rows)
{
    // Each row declares three cells ending at 2000, 4000 and 6000 twips, holding the row number, a
    // bold name and a number. A paragraph after the table closes the document.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    for (int row = 0; row < rows; ++row)
        rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl row " + QByteArray::number(row) +
               "\\cell {\\b name}\\cell 555 0100\\cell\\row\n";
    return rtf + "\\pard after\\par}";
}

// A table of 100,000 rows read from RTF against Qt making the same table
// through its own cursor: a reader whose work grows faster than its input
// falls far behind at this size.
double LongTableRatio()
{
    const int rows = 100000;
    const QByteArray rtf = LongTable(rows);
    const auto read = [&rtf] {
        return TimedNs("RTF read", [&rtf] {
            QTextDocument document;
            Rtf::Read(document, rtf);
            // Three cells a row give about 300,000 cell blocks, so a count above the row count
            // shows the rows arrived.
            return document.blockCount() > rows;
        });
    };
    const auto built = [] {
        return TimedNs("Qt table", [] {
            QTextDocument document;
            QTextCursor cursor(&document);
            // The whole table is built inside one edit block, which Qt treats as a single undo
            // step.
            cursor.beginEditBlock();
            QTextTable *table = cursor.insertTable(rows, 3);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            for (int row = 0; row < rows; ++row) {
                table->cellAt(row, 0).firstCursorPosition().insertText(QStringLiteral("row %1").arg(row));
                table->cellAt(row, 1).firstCursorPosition().insertText(QStringLiteral("name"), bold);
                table->cellAt(row, 2).firstCursorPosition().insertText(QStringLiteral("555 0100"));
            }
            cursor.endEditBlock();
            return document.blockCount() > rows;
        });
    };
    return PairedRatio(read, built, {.Runs = 5});
}

const BenchFigure RoundTrip("rtf-roundtrip-1mb", "ratio", 2, RtfRoundTripRatio);
const BenchFigure Table("rtf-long-table", "ratio", 2, LongTableRatio);

}  // namespace
