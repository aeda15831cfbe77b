#include "platform/richtext/RichText.h"

#include "platform/ini/TextFile.h"
#include "platform/richtext/Decorations.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCharacters.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace RichText {
namespace {

using namespace RtfCharacters;

RtfReader &InstalledRtfReader()
{
    static RtfReader reader;
    return reader;
}

// The value without a UTF-8 byte-order mark and leading white space.
QByteArray Beginning(const QByteArray &value)
{
    QByteArray head = value.left(64);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    return head.trimmed();
}

bool IsRtf(const QByteArray &head)
{
    return head.startsWith("{\\rtf");
}

bool IsHtml(const QByteArray &head)
{
    const QByteArray lower = head.toLower();
    return lower.startsWith("<!doctype html") || lower.startsWith("<html");
}

QString ByteText(char byte)
{
    return QString(Cp1252Char(static_cast<unsigned char>(byte)));
}

// Plain text is UTF-8 when it is valid as such, else Windows-1252.
QString PlainText(const QByteArray &value)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(value);
    if (!utf8.hasError())
        return text;
    QString fallback;
    fallback.reserve(value.size());
    for (const char byte : value)
        fallback += ByteText(byte);
    return fallback;
}

// Text has no NUL bytes and few control characters besides tabs, line and
// page ends and the end-of-file mark of old editors; pictures, archives and
// programs have both early on.
bool IsText(const QByteArray &bytes)
{
    constexpr unsigned char endOfFileMark = 0x1A;
    constexpr unsigned char escape = 0x1B;
    constexpr qsizetype bytesPerControl = 100;     // at most one control in a hundred bytes
    if (QStringConverter::encodingForData(bytes))  // a byte-order mark
        return true;
    const QByteArray head = bytes.left(qsizetype(64) * 1024);
    qsizetype controls = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return false;
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != '\v' &&
            byte != endOfFileMark && byte != escape)
            ++controls;
    }
    return controls * bytesPerControl <= head.size();
}

// The character set a web page declares in its first kilobyte, as a name
// Qt knows; empty when it declares none.
QByteArray DeclaredCharset(const QByteArray &html)
{
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([a-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(html.left(1024)));
    if (!match.hasMatch())
        return {};
    QByteArray name = match.captured(1).toLatin1().toLower();
    // Browsers read these labels as Windows-1252, and so do the pages that use them.
    if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii")
        name = "windows-1252";
    return name;
}

QString HtmlText(const QByteArray &html)
{
    if (!QStringConverter::encodingForData(html)) {
        if (const QByteArray name = DeclaredCharset(html); !name.isEmpty()) {
            QStringDecoder declared(name.constData());
            if (declared.isValid())
                return declared(html);
        }
    }
    return DecodeText(html, TextFallback::Cp1252);
}

// Qt's HTML gets an empty paragraph that opens a table cell wrong: its
// writer leaves some out and its reader makes two of one. The stored HTML
// says on such a cell's tag how many paragraphs the reader misses, and
// loading puts them back.
const QLatin1String ParagraphsMissing(" data-paragraphs-missing=\"");

struct CellShape {
    int Position = 0;
    int Blocks = 0;      // paragraphs of its own, not of nested tables
    bool Leads = false;  // an empty first paragraph followed by others
};

// The cells of every table in the order their <td> tags are written: by
// position, nested tables inside their cell.
std::vector<CellShape> CellShapes(const QTextDocument &document)
{
    std::vector<CellShape> cells;
    for (const QTextTable *table : TablesOf(document)) {
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;  // covered by a span: no tag of its own
                CellShape shape{cell.firstPosition(), 0, false};
                for (auto it = cell.begin(); !it.atEnd(); ++it)
                    shape.Blocks += it.currentBlock().isValid() ? 1 : 0;
                const QTextBlock first = cell.firstCursorPosition().block();
                shape.Leads =
                    first.length() == 1 && first.next().isValid() && first.next().position() <= cell.lastPosition();
                cells.push_back(shape);
            }
        }
    }
    std::sort(cells.begin(), cells.end(),
              [](const CellShape &a, const CellShape &b) { return a.Position < b.Position; });
    return cells;
}

// Where each tag the expression finds has its name end; empty when there
// are not as many as expected.
std::vector<qsizetype> TagEnds(const QString &html, const QRegularExpression &tag, size_t expected)
{
    std::vector<qsizetype> tags;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        tags.push_back(match.capturedStart() + match.capturedLength() - 1);
    }
    if (tags.size() != expected)
        tags.clear();
    return tags;
}

// Where each <td> tag's name ends; empty when the tags are not one per cell.
std::vector<qsizetype> CellTags(const QString &html, size_t cells)
{
    static const QRegularExpression tag(QStringLiteral("<td[\\s>]"));
    return TagEnds(html, tag, cells);
}

// The HTML with an attribute added to the tags that have a value to mark.
QString WithMarks(const QString &html, const std::vector<qsizetype> &tags, QLatin1String attribute,
                  const std::vector<std::optional<int>> &values)
{
    constexpr qsizetype MarkRoom = 100;  // the marks are few and short
    QString marked;
    marked.reserve(html.size() + MarkRoom);
    qsizetype from = 0;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (!values[i])
            continue;
        marked += QStringView(html).mid(from, tags[i] - from);
        marked += attribute + QString::number(*values[i]) + QLatin1Char('"');
        from = tags[i];
    }
    marked += QStringView(html).mid(from);
    return marked;
}

// The number an attribute added by WithMarks holds at the tag, if it is there.
std::optional<int> MarkAt(const QString &html, qsizetype tag, QLatin1String attribute)
{
    if (QStringView(html).mid(tag, attribute.size()) != attribute)
        return std::nullopt;
    const qsizetype number = tag + attribute.size();
    return QStringView(html).mid(number, html.indexOf(QLatin1Char('"'), number) - number).toInt();
}

void MarkMissingCellParagraphs(const QTextDocument &document, QString &html)
{
    const std::vector<CellShape> cells = CellShapes(document);
    if (std::none_of(cells.begin(), cells.end(), [](const CellShape &cell) { return cell.Leads; }))
        return;
    QTextDocument written;
    written.setHtml(html);
    const std::vector<CellShape> read = CellShapes(written);
    const std::vector<qsizetype> tags = CellTags(html, cells.size());
    if (read.size() != cells.size() || tags.empty())
        return;  // not the HTML expected: left as Qt wrote it
    std::vector<std::optional<int>> missing(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].Blocks != read[i].Blocks)
            missing[i] = cells[i].Blocks - read[i].Blocks;
    }
    html = WithMarks(html, tags, ParagraphsMissing, missing);
}

void RestoreMissingCellParagraphs(QTextDocument &document, const QString &html)
{
    if (!html.contains(ParagraphsMissing))
        return;
    const std::vector<CellShape> cells = CellShapes(document);
    const std::vector<qsizetype> tags = CellTags(html, cells.size());
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    // From the last cell back, so that the positions before stay valid.
    for (size_t i = tags.size(); i-- > 0;) {
        const std::optional<int> mark = MarkAt(html, tags[i], ParagraphsMissing);
        if (!mark)
            continue;
        const int missing = std::clamp(*mark, -1, 1);
        QTextCursor cursor(&document);
        cursor.setPosition(cells[i].Position);
        if (missing > 0)
            cursor.insertBlock();
        else if (missing < 0 && cursor.block().length() == 1 && cells[i].Blocks > 1)
            cursor.deleteChar();
    }
    document.setUndoRedoEnabled(undo);
}

// Qt's HTML gets the paragraphs right after a table wrong: its writer leaves
// out an empty one that directly follows the table, and its reader makes an
// empty one there or not by what the table's last cell held. The stored HTML
// says on each table's tag how many paragraphs follow it, and loading puts
// that number back.
const QLatin1String ParagraphsAfter(" data-paragraphs-after=\"");

// The tables in the order their <table> tags are written.
std::vector<QTextTable *> TablesInTagOrder(const QTextDocument &document)
{
    std::vector<QTextTable *> tables = TablesOf(document);
    std::sort(tables.begin(), tables.end(),
              [](const QTextTable *a, const QTextTable *b) { return a->firstPosition() < b->firstPosition(); });
    return tables;
}

std::vector<qsizetype> TableTags(const QString &html, size_t tables)
{
    static const QRegularExpression tag(QStringLiteral("<table[\\s>]"));
    return TagEnds(html, tag, tables);
}

// The paragraphs after the table up to the next table or the end of the
// cell or frame that holds it.
int ParagraphsAfterTable(const QTextTable *table)
{
    const QTextFrame *holder = table->parentFrame();
    const int after = table->lastPosition() + 1;
    int limit = holder->lastPosition() + 1;
    if (const auto *holdingTable = qobject_cast<const QTextTable *>(holder))
        limit = holdingTable->cellAt(after).lastPosition() + 1;
    for (const QTextFrame *sibling : holder->childFrames()) {
        // Qt's HTML reader leaves frames of no length beside pictures.
        if (sibling->firstPosition() > after && sibling->lastPosition() >= sibling->firstPosition()) {
            limit = std::min(limit, sibling->firstPosition());
            break;
        }
    }
    int paragraphs = 0;
    for (QTextBlock block = table->document()->findBlock(after); block.isValid() && block.position() < limit;
         block = block.next())
        ++paragraphs;
    return paragraphs;
}

void MarkParagraphsAfterTables(const QTextDocument &document, QString &html)
{
    const std::vector<QTextTable *> tables = TablesInTagOrder(document);
    const std::vector<qsizetype> tags = TableTags(html, tables.size());
    if (tags.empty())
        return;  // no tables, or not the HTML expected
    std::vector<std::optional<int>> paragraphs;
    paragraphs.reserve(tables.size());
    for (const QTextTable *table : tables)
        paragraphs.emplace_back(ParagraphsAfterTable(table));
    html = WithMarks(html, tags, ParagraphsAfter, paragraphs);
}

// Adds or removes empty paragraphs right after the table until it has the
// number given; the paragraph that follows keeps its own format.
void SetParagraphsAfterTable(QTextTable *table, int wanted)
{
    QTextDocument *document = table->document();
    const auto first = [document, table] { return document->findBlock(table->lastPosition() + 1); };
    for (int have = ParagraphsAfterTable(table); have < wanted; ++have) {
        QTextCursor cursor(first());
        cursor.insertBlock();
        QTextCursor(first()).setBlockFormat(QTextBlockFormat());
    }
    for (int have = ParagraphsAfterTable(table); have > std::max(wanted, 1) && first().length() == 1; --have) {
        const QTextBlock next = first().next();
        const QTextBlockFormat format = next.blockFormat();
        const QTextCharFormat charFormat = next.charFormat();
        QTextCursor cursor(first());
        cursor.deleteChar();
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(charFormat);
    }
}

void RestoreParagraphsAfterTables(QTextDocument &document, const QString &html)
{
    if (!html.contains(ParagraphsAfter))
        return;
    const std::vector<QTextTable *> tables = TablesInTagOrder(document);
    const std::vector<qsizetype> tags = TableTags(html, tables.size());
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    for (size_t i = 0; i < tags.size(); ++i) {
        constexpr int MaxParagraphs = 1000000;
        if (const std::optional<int> paragraphs = MarkAt(html, tags[i], ParagraphsAfter))
            SetParagraphsAfterTable(tables[i], std::clamp(*paragraphs, 1, MaxParagraphs));
    }
    document.setUndoRedoEnabled(undo);
}

// Qt's HTML keeps no format property of the program's own, only a
// paragraph's user state: while the HTML is written, a bordered paragraph's
// state carries its border, and reading turns it back into the border.
constexpr int BorderStateMark = 1 << 30;
constexpr int BorderSidesShift = 26;
constexpr int BorderWidthShift = 24;
constexpr QRgb BorderRgbMask = 0xFFFFFF;

int BorderState(const ParagraphBorder &border)
{
    return BorderStateMark | (border.Sides << BorderSidesShift) | ((border.Width - 1) << BorderWidthShift) |
           int(border.Color.rgb() & BorderRgbMask);
}

QString HtmlWithBorders(const QTextDocument &document)
{
    std::vector<std::pair<QTextBlock, int>> marked;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const ParagraphBorder border = BorderOf(block.blockFormat());
        if (border.Sides == 0)
            continue;
        marked.emplace_back(block, block.userState());
        block.setUserState(BorderState(border));
    }
    QString html = document.toHtml();
    for (auto &[block, state] : marked)
        block.setUserState(state);
    return html;
}

void RestoreBorders(QTextDocument &document, const QString &html)
{
    if (!html.contains(QLatin1String("-qt-user-state")))
        return;
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int state = block.userState();
        if (state < 0 || !(state & BorderStateMark))
            continue;
        ParagraphBorder border;
        border.Sides = (state >> BorderSidesShift) & ParagraphBorder::Box;
        border.Width = ((state >> BorderWidthShift) & 3) + 1;
        border.Color = QColor::fromRgb(QRgb(state) & BorderRgbMask);
        QTextBlockFormat format = block.blockFormat();
        SetBorder(format, border);
        QTextCursor(block).setBlockFormat(format);
        block.setUserState(-1);
    }
    document.setUndoRedoEnabled(undo);
}

}  // namespace

Format DetectFormat(const QByteArray &value)
{
    const QByteArray head = Beginning(value);
    if (head.isEmpty())
        return value.trimmed().isEmpty() ? Format::Empty : Format::PlainText;
    if (IsRtf(head))
        return Format::Rtf;
    if (IsHtml(head))
        return Format::Html;
    return Format::PlainText;
}

namespace {

constexpr int PieceLength = 1024;

// The mark of a paragraph that continues the one before it in the note.
class ShownPiece : public QTextBlockUserData {};

bool IsShownPiece(const QTextBlock &block)
{
    return dynamic_cast<ShownPiece *>(block.userData()) != nullptr;
}

// Whether a line of text runs longer than LongParagraph.
template <typename Text, typename Char> bool HasLineLongerThanAParagraph(const Text &text, Char newline)
{
    if (text.size() <= LongParagraph)
        return false;
    qsizetype lineStart = 0;
    for (;;) {
        const qsizetype end = text.indexOf(newline, lineStart);
        if ((end < 0 ? text.size() : end) - lineStart > LongParagraph)
            return true;
        if (end < 0)
            return false;
        lineStart = end + 1;
    }
}

// Whether the stored value may hold a paragraph longer than LongParagraph:
// text and Qt's HTML keep each paragraph on a line of its own.
bool MayHoldLongParagraph(const QByteArray &value)
{
    if (value.size() <= LongParagraph)
        return false;
    return DetectFormat(value) == Format::Rtf || HasLineLongerThanAParagraph(value, '\n');
}

// Where a paragraph's text is cut into pieces: after a space where one ends
// the second half of a piece, else anywhere, never inside a surrogate pair.
std::vector<int> PieceCuts(const QString &text)
{
    std::vector<int> cuts;
    int start = 0;
    while (int(text.size()) - start > PieceLength) {
        int cut = start + PieceLength;
        for (int i = cut; i > start + PieceLength / 2; --i) {
            if (text[i - 1].isSpace()) {
                cut = i;
                break;
            }
        }
        if (text[cut - 1].isHighSurrogate())
            --cut;
        cuts.push_back(cut);
        start = cut;
    }
    return cuts;
}

// Cuts every long paragraph into pieces; the positions where pieces after
// the first begin.
std::vector<int> SplitLongParagraphs(QTextDocument &document)
{
    std::vector<int> pieces;
    QTextCursor cursor(&document);
    // One edit: outside one, every cut would lay the whole paragraph out.
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() <= LongParagraph)
            continue;
        const int start = block.position();
        const std::vector<int> cuts = PieceCuts(block.text());
        // From the last cut back, so that the earlier cuts' positions hold.
        for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
            cursor.setPosition(start + *cut);
            cursor.insertBlock();
        }
        for (size_t i = 0; i < cuts.size(); ++i)
            pieces.push_back(start + cuts[i] + int(i) + 1);
        block = document.findBlock(pieces.back());
    }
    cursor.endEditBlock();
    return pieces;
}

// Puts the pieces of a document cut by SplitLongParagraphs at the cursor,
// with their marks.
void InsertPieces(QTextCursor &cursor, const QTextDocument &cut, const std::vector<int> &pieces)
{
    const int start = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(&cut));
    for (const int position : pieces)
        cursor.document()->findBlock(start + position).setUserData(new ShownPiece);
}

}  // namespace

bool InsertFragmentShown(QTextCursor &cursor, const QTextDocumentFragment &fragment)
{
    if (!HasLineLongerThanAParagraph(fragment.toPlainText(), u'\n'))
        return false;
    QTextDocument cut;
    cut.setDefaultFont(cursor.document()->defaultFont());
    QTextCursor(&cut).insertFragment(fragment);
    const std::vector<int> pieces = SplitLongParagraphs(cut);
    InsertPieces(cursor, cut, pieces);
    return true;
}

void LoadDocumentShown(QTextDocument &document, const QByteArray &value)
{
    if (!MayHoldLongParagraph(value))
        return LoadDocument(document, value);
    // Cut while no editor lays the document out, then moved in whole.
    QTextDocument loaded;
    loaded.setDefaultFont(document.defaultFont());
    LoadDocument(loaded, value);
    const std::vector<int> pieces = SplitLongParagraphs(loaded);
    if (pieces.empty())
        return LoadDocument(document, value);
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    document.rootFrame()->setFrameFormat(loaded.rootFrame()->frameFormat());
    QTextCursor cursor(&document);
    InsertPieces(cursor, loaded, pieces);
    document.setUndoRedoEnabled(undo);
}

std::unique_ptr<QTextDocument> JoinedPieces(const QTextDocument &document)
{
    std::vector<int> pieces;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (IsShownPiece(block))
            pieces.push_back(block.position());
    if (pieces.empty())
        return nullptr;
    std::unique_ptr<QTextDocument> joined(document.clone());
    QTextCursor cursor(joined.get());
    cursor.beginEditBlock();
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        cursor.setPosition(*piece - 1);
        cursor.deleteChar();
    }
    cursor.endEditBlock();
    return joined;
}

QByteArray SaveDocument(const QTextDocument &document)
{
    if (const std::unique_ptr<QTextDocument> joined = JoinedPieces(document))
        return SaveDocument(*joined);
    QString html = HtmlWithBorders(document);
    MarkMissingCellParagraphs(document, html);
    MarkParagraphsAfterTables(document, html);
    return html.toUtf8();
}

void LoadDocument(QTextDocument &document, const QByteArray &value)
{
    switch (DetectFormat(value)) {
    case Format::Empty:
        document.clear();
        break;
    case Format::Html: {
        const QString html = QString::fromUtf8(value);
        document.setHtml(html);
        RestoreMissingCellParagraphs(document, html);
        RestoreParagraphsAfterTables(document, html);
        RestoreBorders(document, html);
        break;
    }
    case Format::Rtf:
        if (const RtfReader &reader = InstalledRtfReader())
            reader(document, value);
        else
            Rtf::ReadKeepingDefaultFont(document, value);
        break;
    case Format::PlainText:
        document.setPlainText(PlainText(value));
        break;
    }
}

bool LoadFile(QTextDocument &document, const QByteArray &bytes, bool namedAsWebPage)
{
    const Format format = DetectFormat(bytes);
    if (format == Format::Rtf) {
        Rtf::Read(document, bytes);
        return true;
    }
    if (!IsText(bytes))
        return false;
    if (format == Format::Html || (namedAsWebPage && format != Format::Empty))
        document.setHtml(HtmlText(bytes));
    else
        document.setPlainText(DecodeText(bytes, TextFallback::Cp1252));
    return true;
}

void SetRtfReader(RtfReader reader)
{
    InstalledRtfReader() = std::move(reader);
}

std::vector<QTextTable *> TablesOf(const QTextDocument &document)
{
    return TablesOf(document.rootFrame());
}

std::vector<QTextTable *> TablesOf(QTextFrame *frame)
{
    std::vector<QTextTable *> tables;
    std::vector<QTextFrame *> frames{frame};
    while (!frames.empty()) {
        QTextFrame *next = frames.back();
        frames.pop_back();
        for (QTextFrame *child : next->childFrames())
            frames.push_back(child);
        if (auto *table = qobject_cast<QTextTable *>(next))
            tables.push_back(table);
    }
    return tables;
}

QString RtfPlainText(const QByteArray &rtf)
{
    QTextDocument document;
    Rtf::Read(document, rtf);
    QString text = document.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);  // pictures
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

}  // namespace RichText
