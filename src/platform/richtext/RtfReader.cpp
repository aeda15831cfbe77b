/*
 * Reads RTF into a QTextDocument in one forward pass over its bytes, with no tree built first.
 * Reader::Read sends each brace to OpenGroup or CloseGroup, which save and restore a Group of
 * character, paragraph and destination state. Each backslash goes to ReadControl, which parses a
 * word and its parameter, looks it up in Words() and passes the result to ApplyWord; ApplyWord
 * routes it by the current destination. Text bytes collect in PendingBytes, are decoded per code
 * page into PendingText, and Flush hands them to the current destination before any word that may
 * change the state. Paragraph blocks, lists, tables and pictures are made through one cursor only
 * as text reaches them. ReadInto clears the document and wraps the whole read in one edit block
 * with undo turned off.
 */
#include "platform/richtext/Rtf.h"

#include "platform/richtext/Decorations.h"
#include "platform/richtext/RtfCharacters.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Rtf {
namespace {

using namespace RtfCharacters;

// Bounds that keep hostile input from costing more than its own size.
constexpr int MaxGroupDepth = 200;
// Once the decoded hex data reaches this many bytes, the picture is marked Oversized and
// FinishPicture drops it; a \bin block that would cross the limit does the same.
constexpr qsizetype MaxPictureBytes = qsizetype(32) * 1024 * 1024;
// Checked against the size an image reader reports before it decodes, and against \picw by \pich
// for device-dependent bitmaps, so no single picture is ever allocated larger than this.
constexpr qint64 MaxPicturePixels = qint64(16) * 1024 * 1024;
// PixelBudget starts here, and each inserted picture takes its own pixel count from it; a picture
// larger than what is left is dropped, however small the pictures before it were.
constexpr qint64 MaxDocumentPixels = qint64(64) * 1024 * 1024;  // all pictures of one document
// The largest width or height InsertPicture gives a picture's format, after its goal size and
// scale are applied.
constexpr int MaxPictureExtent = 10000;                         // pixels on screen
// Cells past this many in one row definition are not recorded, and EnterCell stops moving right at
// the last column; RunStart keeps one entry for each column up to this count.
constexpr int MaxTableColumns = 64;
// Levels kept for each list, and the range that \ilvl and \pnlvl are clamped into; NestingLevel
// also caps computed levels at this count.
constexpr int MaxListLevels = 9;
// FinishTable merges at most this many spans; any spans after that stay as separate cells.
constexpr int MaxMergedCells = 500;
// EnterCell appends this many rows at most, or as many as the table already has when that is
// fewer, so a growing table at most doubles per step.
constexpr int RowBatch = 128;  // each merge reshapes the whole table
// ReadControl caps a parameter at this value while reading its digits, so a long run of digits
// cannot overflow: \li99999999999 reads as 2147483647 before clamping.
constexpr long long MaxParameter = 0x7FFFFFFF;
constexpr double TwipsPerPixel = 15.0;  // 1440 twips and 96 pixels to the inch
// \fs7000 is clamped to 3276 half-points, which is 1638 points.
constexpr int MaxHalfPoints = 3276;     // 1638 points, the largest size the editors offer
constexpr qreal DefaultPointSize = 12;
// Clamps the left, right and first-line indents, the space before and after, and the line spacing.
constexpr int MaxIndentTwips = 31680;  // 22 inches, wider than any page
// \brdrw is clamped to this before it is converted: 255 twips give 17 pixels.
constexpr int MaxBorderTwips = 255;
// ApplyParagraphFormat sets no margin beyond MaxIndentTwips, and TableFormat keeps each column
// width between 1 and this many pixels.
constexpr qreal MaxColumnPixels = 2000.0;
constexpr int WholePercent = 100;
// With \slmult1, \sl360 gives 360 * 100 / 240 = 150 percent line height.
constexpr int SingleLineTwips = 240;  // \sl of single spacing with \slmult1
constexpr int Windows1252 = 1252;
constexpr int MacRoman = 10000;
constexpr int MacIcelandic = 10079;
constexpr int NoNumberNfc = 255;  // \levelnfc of a level without numbers
// SymbolText turns this byte of a Symbol-font run into the list bullet.
constexpr unsigned char SymbolFontBullet = 0xB7;

// Where the current group's text and words go. ApplyWord routes words by it and Flush routes
// pending text by it. Skip swallows everything except \bin, whose data is still stepped over.
enum class Destination {
    Text,
    Skip,
    FontTable,
    ColorTable,
    ListTable,
    ListOverrideTable,
    LevelText,
    Picture,
    FieldInstruction,
    ParagraphNumbering,
    Background,  // the page's colour, a shape's fill
    ShapePropertyName,
    ShapePropertyValue,
};

// Set by the picture's type word. None and Unsupported produce no image, so FinishPicture drops
// the picture.
enum class PictureKind { None, Png, Jpeg, Dib, Bitmap, Unsupported };

// Character formats of one group. They are saved with the group at '{', restored at '}', and
// CharFormat turns them into a QTextCharFormat for each run of inserted text.
struct CharState {
    int Font = -1;       // font number; -1 is the document's default
    int HalfPoints = 0;  // 0: not given
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    bool Capitals = false;
    int Foreground = 0;  // colour table index; 0 is automatic
    int Background = 0;
    int Script = 0;  // 1 superscript, -1 subscript
};

// Paragraph properties, written to the block by ApplyParagraphFormat when the paragraph ends.
// \pard resets them all, except InTable, which then follows InsetInTable.
struct ParagraphState {
    Qt::Alignment Alignment = Qt::AlignLeft;
    int LeftTwips = 0;
    int RightTwips = 0;
    int FirstTwips = 0;
    int BeforeTwips = 0;
    int AfterTwips = 0;
    int LineTwips = 0;
    bool LineMultiple = false;
    bool PageBreakBefore = false;
    bool InTable = false;
    int Shading = 0;      // \cbpat: colour table index, 0 for none
    int BorderSides = 0;  // RichText::ParagraphBorder sides
    int BorderTwips = 0;
    int BorderColor = 0;
    int ListOverride = -1;  // \ls; -1 for none
    int ListLevel = 0;
    QTextListFormat::Style Numbering = QTextListFormat::ListStyleUndefined;  // old-style \pn lists
    int NumberingLevel = 0;
};

// The state saved on Stack for each open brace. Closing the group restores the saved copy, so any
// format set inside a group ends with the group.
struct Group {
    Destination Dest = Destination::Text;
    CharState Char;
    ParagraphState Para;
    int UnicodeSkip = 1;
    bool Ignorable = false;   // \* seen: an unknown destination here is skipped
    bool AtStart = true;      // nothing read since the brace: \* here marks a destination
    bool InsetStart = false;  // this group began a footnote, header or text box
    bool InsetInTable = false;
    // Target of the hyperlink field whose result this group holds. It is set at \fldrslt, and
    // CharFormat puts it on every run inserted while it is not empty.
    QString Href;
};

// One \fonttbl entry, committed to Fonts at its ';' or when the next \f begins. CodePage comes
// from \fcharset or \cpg, and Symbol from \fcharset2.
struct FontEntry {
    QString Name;
    int CodePage = 0;  // 0: the document's
    bool Symbol = false;
};

// One \listlevel of a \list: its \levelnfc, the text read in its \leveltext, and the \li given
// inside the level.
struct ListLevelDef {
    int Nfc = 0;
    QString Text;
    int LeftTwips = 0;
};

// Where a list paragraph stands: by its left indent first, then its \ilvl.
struct ListPlace {
    int LeftTwips = 0;
    int Level = 0;
    // Members are compared in order: a smaller left indent is a shallower place, and at equal
    // indent a smaller \ilvl is shallower.
    auto operator<=>(const ListPlace &) const = default;
};

// A \list of the list table. FindList reaches it through the override table's map from \ls number
// to \listid.
struct ListDef {
    int Id = 0;
    std::vector<ListLevelDef> Levels;
};

// A cell of a row definition that continues the cell on its left or above.
struct CellMerge {
    bool Left = false;
    bool Above = false;
};

// For each column, the row where the current vertical run of cells began, and whether that cell
// starts its own span. A cell that continues the cell on its left is no origin, so merges from
// below are not recorded for it.
struct RunOrigin {
    int Row = 0;
    bool IsOrigin = true;
};

// What the \pict words and hex data build up; FinishPicture decodes it when the \pict group closes
// or the input ends.
struct Picture {
    PictureKind Kind = PictureKind::None;
    int Width = 0;  // \picw, \pich: pixels for bitmaps
    int Height = 0;
    int GoalWidth = 0;  // twips
    int GoalHeight = 0;
    int ScaleX = WholePercent;
    int ScaleY = WholePercent;
    int BitsPerPixel = 1;
    int BytesPerLine = 0;
    QByteArray Data;
    // The first hex digit of a byte whose second digit has not come yet, or -1. Digits pair across
    // line breaks, because Read drops \r and \n before they reach Byte.
    int HighNibble = -1;
    bool Oversized = false;
};

// The control words the reader acts on. Words() maps spellings to these values, with several
// spellings sharing one value where the reader treats them alike; any other spelling is Unknown.
enum class Word {
    Unknown,
    Rtf,
    Ansicpg,
    Mac,
    Deff,
    Uc,
    U,
    Bin,
    Par,
    Line,
    Tab,
    Page,
    Cell,
    Row,
    NestCell,
    Emdash,
    Endash,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Emspace,
    Enspace,
    Qmspace,
    Plain,
    F,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    UlStyle,
    Strike,
    Caps,
    Cf,
    Cb,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    SlMult,
    PageBb,
    Intbl,
    Ls,
    Ilvl,
    Trowd,
    Cellx,
    CellMergeLeft,
    CellMergeAbove,
    CellMergeFirst,
    CellBorderTop,
    CellBorderBottom,
    CellBorderLeft,
    CellBorderRight,
    CellShading,
    BorderStyle,
    BorderNone,
    BorderWidth,
    BorderColor,
    ParaBorderTop,
    ParaBorderBottom,
    ParaBorderLeft,
    ParaBorderRight,
    ParaBox,
    ParaShading,
    Background,
    ShapeProperty,
    ShapePropertyName,
    ShapePropertyValue,
    FontTable,
    Fcharset,
    Cpg,
    ColorTable,
    Red,
    Green,
    Blue,
    ListTable,
    List,
    ListLevel,
    LevelNfc,
    LevelText,
    ListId,
    ListOverrideTable,
    Pict,
    PngBlip,
    JpegBlip,
    DibItem,
    WBitmap,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    WbmBitsPixel,
    WbmWidthBytes,
    ShpPict,
    NonShpPict,
    Field,
    FldInst,
    FldRslt,
    Pn,
    PnLvlBlt,
    PnLvlBody,
    PnLvl,
    PnDec,
    PnUcLtr,
    PnLcLtr,
    PnUcRm,
    PnLcRm,
    Transparent,  // a destination whose text belongs to the document
    Inset,        // text kept apart on the page (footnote, header, text box): paragraphs of their own here
    Shape,
    ShapeText,
    ShapeResult,
    SkipDestination,
};

// Lookup is by the exact letters of the word, which ReadControl limits to 32.
const QHash<QByteArray, Word> &Words()
{
    // Built once, on the first call, as function-local statics are; every later read shares the
    // same table.
    static const QHash<QByteArray, Word> words{
        {"rtf", Word::Rtf},
        {"ansicpg", Word::Ansicpg},
        {"mac", Word::Mac},
        {"deff", Word::Deff},
        {"uc", Word::Uc},
        {"u", Word::U},
        {"bin", Word::Bin},
        {"par", Word::Par},
        {"sect", Word::Par},
        {"line", Word::Line},
        {"tab", Word::Tab},
        {"page", Word::Page},
        {"cell", Word::Cell},
        {"row", Word::Row},
        {"nestcell", Word::NestCell},
        {"emdash", Word::Emdash},
        {"endash", Word::Endash},
        {"bullet", Word::Bullet},
        {"lquote", Word::Lquote},
        {"rquote", Word::Rquote},
        {"ldblquote", Word::Ldblquote},
        {"rdblquote", Word::Rdblquote},
        {"emspace", Word::Emspace},
        {"enspace", Word::Enspace},
        {"qmspace", Word::Qmspace},
        {"plain", Word::Plain},
        {"f", Word::F},
        {"fs", Word::Fs},
        {"b", Word::B},
        {"i", Word::I},
        {"ul", Word::Ul},
        {"ulnone", Word::UlNone},
        {"uld", Word::UlStyle},
        {"uldb", Word::UlStyle},
        {"ulw", Word::UlStyle},
        {"uldash", Word::UlStyle},
        {"ulth", Word::UlStyle},
        {"ulwave", Word::UlStyle},
        {"strike", Word::Strike},
        {"striked", Word::Strike},
        {"caps", Word::Caps},
        {"cf", Word::Cf},
        {"cb", Word::Cb},
        {"chcbpat", Word::Cb},
        {"highlight", Word::Highlight},
        {"super", Word::Super},
        {"sub", Word::Sub},
        {"nosupersub", Word::NoSuperSub},
        {"pard", Word::Pard},
        {"ql", Word::Ql},
        {"qc", Word::Qc},
        {"qr", Word::Qr},
        {"qj", Word::Qj},
        {"li", Word::Li},
        {"ri", Word::Ri},
        {"fi", Word::Fi},
        {"sb", Word::Sb},
        {"sa", Word::Sa},
        {"sl", Word::Sl},
        {"slmult", Word::SlMult},
        {"pagebb", Word::PageBb},
        {"intbl", Word::Intbl},
        {"ls", Word::Ls},
        {"ilvl", Word::Ilvl},
        {"trowd", Word::Trowd},
        {"cellx", Word::Cellx},
        {"clmrg", Word::CellMergeLeft},
        {"clvmrg", Word::CellMergeAbove},
        {"clmgf", Word::CellMergeFirst},
        {"clvmgf", Word::CellMergeFirst},
        {"clbrdrt", Word::CellBorderTop},
        {"clbrdrb", Word::CellBorderBottom},
        {"clbrdrl", Word::CellBorderLeft},
        {"clbrdrr", Word::CellBorderRight},
        {"clcbpat", Word::CellShading},
        {"clcbpatraw", Word::CellShading},
        {"brdrt", Word::ParaBorderTop},
        {"brdrb", Word::ParaBorderBottom},
        {"brdrl", Word::ParaBorderLeft},
        {"brdrr", Word::ParaBorderRight},
        {"box", Word::ParaBox},
        {"brdrw", Word::BorderWidth},
        {"brdrcf", Word::BorderColor},
        {"cbpat", Word::ParaShading},
        {"background", Word::Background},
        {"sn", Word::ShapePropertyName},
        {"sv", Word::ShapePropertyValue},
        {"brdrs", Word::BorderStyle},
        {"brdrth", Word::BorderStyle},
        {"brdrsh", Word::BorderStyle},
        {"brdrdb", Word::BorderStyle},
        {"brdrdot", Word::BorderStyle},
        {"brdrdash", Word::BorderStyle},
        {"brdrhair", Word::BorderStyle},
        {"brdrtriple", Word::BorderStyle},
        {"brdrnone", Word::BorderNone},
        {"brdrnil", Word::BorderNone},
        {"brdrtbl", Word::BorderNone},
        {"fonttbl", Word::FontTable},
        {"fcharset", Word::Fcharset},
        {"cpg", Word::Cpg},
        {"colortbl", Word::ColorTable},
        {"red", Word::Red},
        {"green", Word::Green},
        {"blue", Word::Blue},
        {"listtable", Word::ListTable},
        {"list", Word::List},
        {"listlevel", Word::ListLevel},
        {"levelnfc", Word::LevelNfc},
        {"levelnfcn", Word::LevelNfc},
        {"leveltext", Word::LevelText},
        {"listid", Word::ListId},
        {"listoverridetable", Word::ListOverrideTable},
        {"pict", Word::Pict},
        {"pngblip", Word::PngBlip},
        {"jpegblip", Word::JpegBlip},
        {"dibitem", Word::DibItem},
        {"wbitmap", Word::WBitmap},
        {"emfblip", Word::OtherBlip},
        {"wmetafile", Word::OtherBlip},
        {"macpict", Word::OtherBlip},
        {"pmmetafile", Word::OtherBlip},
        {"picw", Word::PicW},
        {"pich", Word::PicH},
        {"picwgoal", Word::PicWGoal},
        {"pichgoal", Word::PicHGoal},
        {"picscalex", Word::PicScaleX},
        {"picscaley", Word::PicScaleY},
        {"wbmbitspixel", Word::WbmBitsPixel},
        {"wbmwidthbytes", Word::WbmWidthBytes},
        {"shppict", Word::ShpPict},
        {"nonshppict", Word::NonShpPict},
        {"field", Word::Field},
        {"fldinst", Word::FldInst},
        {"fldrslt", Word::FldRslt},
        {"pn", Word::Pn},
        {"pnlvlblt", Word::PnLvlBlt},
        {"pnlvlbody", Word::PnLvlBody},
        {"pnlvl", Word::PnLvl},
        {"pndec", Word::PnDec},
        {"pnucltr", Word::PnUcLtr},
        {"pnlcltr", Word::PnLcLtr},
        {"pnucrm", Word::PnUcRm},
        {"pnlcrm", Word::PnLcRm},
        {"object", Word::Transparent},
        {"result", Word::Transparent},
        {"upr", Word::Transparent},
        {"ud", Word::Transparent},
        {"shp", Word::Shape},
        {"shpinst", Word::Transparent},
        {"shptxt", Word::ShapeText},
        {"shprslt", Word::ShapeResult},
        {"do", Word::Transparent},
        {"dptxbx", Word::Transparent},
        {"dptxbxtext", Word::Inset},
        {"header", Word::Inset},
        {"headerl", Word::Inset},
        {"headerr", Word::Inset},
        {"headerf", Word::Inset},
        {"footer", Word::Inset},
        {"footerl", Word::Inset},
        {"footerr", Word::Inset},
        {"footerf", Word::Inset},
        {"footnote", Word::Inset},
        {"sp", Word::ShapeProperty},
        // Groups whose text is not part of the document even without \*.
        {"stylesheet", Word::SkipDestination},
        {"info", Word::SkipDestination},
        {"pntext", Word::SkipDestination},
        {"pntxta", Word::SkipDestination},
        {"pntxtb", Word::SkipDestination},
        {"listtext", Word::SkipDestination},
        {"xe", Word::SkipDestination},
        {"tc", Word::SkipDestination},
        {"txe", Word::SkipDestination},
        {"rxe", Word::SkipDestination},
        {"template", Word::SkipDestination},
        {"ftnsep", Word::SkipDestination},
        {"ftnsepc", Word::SkipDestination},
        {"ftncn", Word::SkipDestination},
        {"aftnsep", Word::SkipDestination},
        {"aftnsepc", Word::SkipDestination},
        {"aftncn", Word::SkipDestination},
        {"annotation", Word::SkipDestination},
        {"atnid", Word::SkipDestination},
        {"atnauthor", Word::SkipDestination},
        {"author", Word::SkipDestination},
        {"title", Word::SkipDestination},
        {"operator", Word::SkipDestination},
        {"company", Word::SkipDestination},
        {"subject", Word::SkipDestination},
        {"keywords", Word::SkipDestination},
        {"doccomm", Word::SkipDestination},
        {"objdata", Word::SkipDestination},
        {"objclass", Word::SkipDestination},
        {"objname", Word::SkipDestination},
        {"levelnumbers", Word::SkipDestination},
        {"listname", Word::SkipDestination},
        {"listoverride", Word::Unknown},
    };
    return words;
}

// The character a word stands for, or 0 when the word is not a character. ReadControl does not
// Flush before these words, so the character joins the run it stands in.
char16_t SpecialCharacter(Word word)
{
    switch (word) {
    case Word::Tab:
        return u'\t';
    case Word::Line:
        return QChar::LineSeparator;
    case Word::Emdash:
        return u'\u2014';
    case Word::Endash:
        return u'\u2013';
    case Word::Bullet:
        return Bullet;
    case Word::Lquote:
        return u'\u2018';
    case Word::Rquote:
        return u'\u2019';
    case Word::Ldblquote:
        return u'\u201C';
    case Word::Rdblquote:
        return u'\u201D';
    case Word::Emspace:
        return u'\u2003';
    case Word::Enspace:
        return u'\u2002';
    case Word::Qmspace:
        return u'\u2005';
    // The end of a nested cell makes no table: it reads as a space in the text of the enclosing
    // cell.
    case Word::NestCell:
        return u' ';
    default:
        return 0;
    }
}

// Windows code page of an RTF font character set; 77 to 89 are the Mac's.
int CharsetCodePage(int charset)
{
    // A charset missing here gives 0, which a FontEntry takes to mean the document's code page.
    static const std::map<int, int> pages{{0, 1252},   {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002},
                                          {83, 10005}, {84, 10004}, {85, 10006}, {86, 10081}, {87, 10021}, {88, 10029},
                                          {89, 10007}, {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253},
                                          {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                          {222, 874},  {238, 1250}};
    const auto found = pages.find(charset);
    return found == pages.end() ? 0 : found->second;
}

// The codec of a Windows code page. The Mac's Far East code pages are the
// common ones with a few symbols more; for its Arabic, Hebrew and Thai the
// codec library has no table, and the ISO one keeps the letters where the
// Mac has them.
QByteArray CodePageName(int codePage)
{
    // Pages missing here are named windows-N. A name the codec library does not know leaves a null
    // decoder, and DecodeCodePage then falls back to Windows-1252.
    static const std::map<int, QByteArray> names{
        {932, "Shift_JIS"},       {936, "GBK"},          {949, "windows-949"},   {950, "Big5"},
        {10000, "macintosh"},     {10001, "Shift_JIS"},  {10002, "Big5"},        {10003, "EUC-KR"},
        {10004, "ISO-8859-6"},    {10005, "ISO-8859-8"}, {10006, "x-mac-greek"}, {10007, "x-mac-cyrillic"},
        {10008, "GB2312"},        {10021, "TIS-620"},    {10029, "x-mac-ce"},    {MacIcelandic, "macintosh"},
        {10081, "x-mac-turkish"}, {65001, "UTF-8"}};
    const auto found = names.find(codePage);
    return found == names.end() ? "windows-" + QByteArray::number(codePage) : found->second;
}

// Mac Icelandic is Mac Roman with its own letters in six places.
QString MacIcelandicText(const QByteArray &bytes, QString text)
{
    static const std::map<unsigned char, char16_t> letters{{0xA0, u'\u00DD'}, {0xDC, u'\u00D0'}, {0xDD, u'\u00F0'},
                                                           {0xDE, u'\u00DE'}, {0xDF, u'\u00FE'}, {0xE0, u'\u00FD'}};
    // A byte's position is also its character's position only when decoding gave one character per
    // byte; otherwise the decoded text is returned unchanged.
    if (text.size() != bytes.size())
        return text;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto found = letters.find(static_cast<unsigned char>(bytes[i]));
        if (found != letters.end())
            text[i] = QChar(found->second);
    }
    return text;
}

// The Symbol font's bullet is the one character of it that lists rely on.
QString SymbolText(const QByteArray &bytes)
{
    // Bytes other than the bullet keep their Latin-1 values.
    QString text;
    for (const char byte : bytes)
        text += static_cast<unsigned char>(byte) == SymbolFontBullet ? QChar(Bullet)
                                                                     : QChar(static_cast<unsigned char>(byte));
    return text;
}

// \levelnfc 1 to 4 give the Roman and letter styles; bulleted and unnumbered levels take their
// mark from the level text, and any other value gives decimal.
QTextListFormat::Style NfcStyle(int nfc, const QString &levelText)
{
    switch (nfc) {
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    case BulletNfc:
    case NoNumberNfc: {
        QChar mark;  // the last printable character; the text ends with ';' and may hold level numbers
        for (const QChar c : levelText) {
            // Control characters, the space and ';' are passed over, so the mark is the last
            // remaining character.
            if (c.unicode() > 0x20 && c != QLatin1Char(';'))
                mark = c;
        }
        // Circles and squares as word processors write them.
        if (mark == QChar(WhiteBullet) || mark == QChar(u'\u25CB') || mark == QLatin1Char('o'))
            return QTextListFormat::ListCircle;
        if (mark == QChar(SmallSquare) || mark == QChar(u'\u25A0') || mark == QChar(u'\uF0A7') ||
            mark == QChar(u'\u00A7'))
            return QTextListFormat::ListSquare;
        // Any other mark, the plain bullet included, gives a disc.
        return QTextListFormat::ListDisc;
    }
    default:
        return QTextListFormat::ListDecimal;
    }
}

// The sides value of a border on all four sides; TableFormat and FormatCell compare cell borders
// against it.
constexpr int AllSides = RichText::ParagraphBorder::Box;

// Paragraph and cell border words share the same sides; \box and any other word give all four.
int BorderSide(Word word)
{
    using Side = RichText::ParagraphBorder::Side;
    switch (word) {
    case Word::ParaBorderTop:
    case Word::CellBorderTop:
        return Side::Top;
    case Word::ParaBorderBottom:
    case Word::CellBorderBottom:
        return Side::Bottom;
    case Word::ParaBorderLeft:
    case Word::CellBorderLeft:
        return Side::Left;
    case Word::ParaBorderRight:
    case Word::CellBorderRight:
        return Side::Right;
    default:
        return Side::Box;
    }
}

// Clamps in long long before narrowing, so the result always fits an int.
int Clamped(long long value, long long low, long long high)
{
    return int(std::clamp(value, low, high));
}

// \li720 gives 48.0 pixels.
qreal TwipsToPixels(int twips)
{
    return twips / TwipsPerPixel;
}

// A device-independent bitmap as RTF holds it, made into a BMP file that
// Qt's reader takes.
QByteArray BmpFromDib(const QByteArray &dib)
{
    constexpr quint32 infoHeaderSize = 40;  // the header that may be followed by masks
    constexpr int bitCountOffset = 14;
    constexpr int fileHeaderSize = 14;
    // Data shorter than an info header gives an empty array, which DecodeImage then fails to read.
    if (dib.size() < qsizetype(infoHeaderSize))
        return {};
    const auto *data = reinterpret_cast<const uchar *>(dib.constData());
    // The DIB begins with the size of its header; a size below 12, or one past the end of the
    // data, is refused.
    const quint32 headerSize = qFromLittleEndian<quint32>(data);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 paletteBytes = 0;
    if (headerSize >= infoHeaderSize) {
        const quint16 bitCount = qFromLittleEndian<quint16>(data + bitCountOffset);
        const quint32 compression = qFromLittleEndian<quint32>(data + 16);
        quint32 colours = qFromLittleEndian<quint32>(data + 32);
        // A colour count of zero at 8 bits or fewer means the full palette: at 8 bits that is 256
        // entries of 4 bytes, 1024 bytes.
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        // Capped at 256 entries, so a huge stated count cannot push the pixel offset far past the
        // data.
        paletteBytes = std::min<quint32>(colours, 256) * 4;
        // Compression 3 or 6 after a 40-byte header puts three or four 4-byte colour masks before
        // the pixels.
        if (headerSize == infoHeaderSize && (compression == 3 || compression == 6))
            paletteBytes += compression == 3 ? 12 : 16;
    }
    // The 14-byte file header: 'BM', the file size at offset 2, and at offset 10 the offset of the
    // pixels, after file header, DIB header and palette. A 40-byte header with an 8-bit palette
    // gives 14 + 40 + 1024 = 1078.
    QByteArray bmp(fileHeaderSize, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(quint32(fileHeaderSize + dib.size()), bmp.data() + 2);
    qToLittleEndian<quint32>(fileHeaderSize + headerSize + paletteBytes, bmp.data() + 10);
    return bmp + dib;
}

// Reads the size first and refuses the picture when that size is invalid or larger than
// MaxPicturePixels, so no full decode is attempted for it; a null QImage means failure.
QImage DecodeImage(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels)
        return {};
    return reader.read();
}

// A device-dependent bitmap: rows from the top, with the depths that
// screens of the time used.
QImage DecodeBitmap(const Picture &picture)
{
    const int width = picture.Width;
    const int height = picture.Height;
    // \picw and \pich must both be positive, and their product is checked before any row
    // arithmetic.
    if (width <= 0 || height <= 0 || qint64(width) * height > MaxPicturePixels)
        return {};
    const int depth = picture.BitsPerPixel;
    // Bytes each row needs: 10 pixels at 1 bit need (10 + 7) / 8 = 2. Without \wbmwidthbytes, rows
    // are rounded up to an even length, so 3 bytes become 4.
    const qint64 minimumLine = (qint64(width) * depth + 7) / 8;
    const qint64 line = picture.BytesPerLine > 0 ? picture.BytesPerLine : (minimumLine + 1) / 2 * 2;
    // A stated row length shorter than its pixels, or data too short for all rows, gives no image,
    // so the reads below stay inside Data.
    if (line < minimumLine || line * height > picture.Data.size())
        return {};
    const auto *bits = reinterpret_cast<const uchar *>(picture.Data.constData());
    if (depth == 1) {
        // This QImage reads Data in place; the conversion makes an image of its own before Data
        // goes. Bit 0 is black and bit 1 is white.
        QImage mono(bits, width, height, int(line), QImage::Format_Mono);
        mono.setColorTable({QColor(Qt::black).rgb(), QColor(Qt::white).rgb()});
        return mono.convertToFormat(QImage::Format_RGB32);
    }
    // Only 1, 24 and 32 bits per pixel are read; any other depth gives no picture.
    if (depth != 24 && depth != 32)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *row = bits + line * y;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Pixels are stored blue, green, red, and at 32 bits the fourth byte is skipped.
            const uchar *pixel = row + ptrdiff_t(x) * (depth / 8);
            out[x] = qRgb(pixel[2], pixel[1], pixel[0]);
        }
    }
    return image;
}

// A Reader serves one read: it holds the input by reference and fills the document through one
// cursor, so it must not outlive either.
class Reader {
public:
    Reader(QTextDocument &document, const QByteArray &rtf, bool keepDefaultFont)
        : Document(document), Input(rtf), Cursor(&document), KeepDefaultFont(keepDefaultFont)
    {
    }

    // The input ends at its last byte or at the brace that closes the outermost group. Whatever is
    // still open then is closed up: pending text flushed, an unfinished picture decoded, the last
    // paragraph formatted and the table's spans merged.
    void Read()
    {
        while (Pos < Input.size() && !Finished) {
            const char c = Input[Pos++];
            // Line breaks and NUL bytes in the source are not text; only \par, \line and a
            // backslash before a line break make breaks.
            if (c == '{')
                OpenGroup();
            else if (c == '}')
                CloseGroup();
            else if (c == '\\')
                ReadControl();
            else if (c == '\r' || c == '\n' || c == '\0')
                continue;
            else if (c == '\t')
                Character(QStringLiteral("\t"));
            else
                Byte(c);
        }
        // A first half that is still waiting at the end goes out on its own, before the last
        // Flush.
        EmitHighSurrogate();
        Flush();
        if (Current.Dest == Destination::Picture)
            FinishPicture();
        // The last paragraph has no \par after it, so it is formatted here, but only if text
        // reached it. After a final \par, NeedNewBlock is set and there is nothing left to format.
        if (!NeedNewBlock && ParagraphHasContent)
            ApplyParagraphFormat();
        // A table still open at the end gets its spans merged and its spare rows removed, as
        // LeaveTable would do.
        if (Table)
            FinishTable();
        // Done after reading, when the font table and \deff are both known.
        if (!KeepDefaultFont)
            SetDefaultFont();
        // The colour comes from the fillColor property of a \background shape.
        if (PageColor.isValid()) {
            QTextFrameFormat page = Document.rootFrame()->frameFormat();
            page.setBackground(PageColor);
            Document.rootFrame()->setFrameFormat(page);
        }
    }

private:
    // Text without \f and \fs is in the document's default font (\deff) at
    // RTF's default size of 12 points.
    void SetDefaultFont()
    {
        QFont font = Document.defaultFont();
        // A \deff that names no font in the table leaves the family as it was and changes only the
        // size.
        if (const QString family = FontName(DefaultFont); !family.isEmpty())
            font.setFamilies({family});
        font.setPointSizeF(DefaultPointSize);
        Document.setDefaultFont(font);
    }

    QString FontName(int number) const
    {
        // Gives an empty name for numbers the font table lacks.
        const auto found = Fonts.find(number);
        return found == Fonts.end() ? QString() : found->second.Name;
    }

    // Groups and control words.

    void OpenGroup()
    {
        // Text read so far belongs to the state from before the brace.
        Flush();
        SkipCount = 0;
        // Past the depth limit no state is pushed, so memory stays bounded however deep the
        // nesting goes.
        if (Stack.size() >= MaxGroupDepth) {
            OpenDeepGroup();
            return;
        }
        // The pushed copy is what the closing brace restores. The new group starts with the same
        // state, except that its \* and inset marks are cleared.
        Stack.push_back(Current);
        Current.Ignorable = false;
        Current.AtStart = true;
        Current.InsetStart = false;
    }

    void CloseGroup()
    {
        Flush();
        SkipCount = 0;
        // A '}' with no group open is passed over.
        if (Stack.empty())
            return;
        // The group that began a footnote, header or text box ends that paragraph before its state
        // is dropped.
        if (Current.InsetStart)
            EndInset();
        // The closed group's state is kept, so the checks below can compare its destination with
        // the restored one.
        const Group closed = Current;
        if (DeepDepth > 0) {
            CloseDeepGroup();
        } else {
            Current = Stack.back();
            Stack.pop_back();
        }
        if (Stack.empty())  // the document's own group: what follows it is not part of it
            Finished = true;
        // A picture is decoded when its own \pict group closes, not when a group nested inside it
        // does.
        if (closed.Dest == Destination::Picture && Current.Dest != Destination::Picture)
            FinishPicture();
        // A font entry with no closing ';' is still kept when the font table closes.
        if (closed.Dest == Destination::FontTable && Current.Dest != Destination::FontTable)
            CommitFont();
        if (closed.Dest == Destination::ShapePropertyValue && Current.Dest == Destination::Background &&
            ShapeName.trimmed() == QLatin1String("fillColor")) {
            bool number = false;
            // The value is one decimal number; 255 gives red and 16711680 gives blue.
            const qint64 fill = ShapeValue.trimmed().toLongLong(&number);
            constexpr qint64 maxBgr = 0xFFFFFF;  // blue, green, red from the high byte down
            constexpr int byteMask = 0xFF;
            if (number && fill >= 0 && fill <= maxBgr)
                PageColor = QColor(int(fill & byteMask), int((fill >> 8) & byteMask), int((fill >> 16) & byteMask));
        }
        // Numbering set inside the \pn group outlives that group: it is copied into the enclosing
        // group's paragraph state.
        if (closed.Dest == Destination::ParagraphNumbering && Current.Dest != Destination::ParagraphNumbering) {
            Current.Para.Numbering = closed.Para.Numbering;
            Current.Para.NumberingLevel = closed.Para.NumberingLevel;
        }
    }

    // Groups nested deeper than the stack keeps share one state, so that any
    // depth costs the same memory. A destination opened down there is
    // skipped whole, up to the brace that closes its group, and each group
    // read there leaves the state as the last kept group had it.
    void OpenDeepGroup()
    {
        // DeepOuter is taken once, when the first group past the limit opens.
        if (DeepDepth == 0)
            DeepOuter = Current;
        ++DeepDepth;
        Current.Ignorable = false;
        Current.AtStart = true;
        Current.InsetStart = false;
    }

    void CloseDeepGroup()
    {
        // Closing the group that started a skipped destination restores the state from before the
        // word that started it.
        if (DeepDepth == DeepSkipDepth) {
            Current = DeepSkipOuter;
            DeepSkipDepth = 0;
        }
        // Only on leaving the last deep group does the saved state come back; inner closes keep
        // the current state.
        if (--DeepDepth == 0)
            Current = DeepOuter;
        // A \* right after a closing brace marks nothing, because the enclosing group is no longer
        // at its start.
        Current.Ignorable = false;
        Current.AtStart = false;
    }

    void ApplyDeepWord(Word word, bool hasParameter, long long parameter)
    {
        // Compared after the word is applied, to see whether it opened a destination.
        const Group before = Current;
        ApplyWord(word, hasParameter, parameter);
        // A word that changes the destination down here starts a skip that lasts until the brace
        // closing this group, because no saved state could undo it earlier.
        if (Current.Dest == before.Dest || DeepSkipDepth > 0)
            return;
        DeepSkipOuter = before;
        DeepSkipDepth = DeepDepth;
        Current.Dest = Destination::Skip;
    }

    void ReadControl()
    {
        // A backslash at the very end of the input is dropped.
        if (Pos >= Input.size())
            return;
        const char c = Input[Pos];
        // Any control but \* means the group is past its start, so a later \* in it marks nothing.
        if (c != '*')
            Current.AtStart = false;
        // A non-letter after the backslash is a control symbol of one character.
        if (!IsLetter(c)) {
            ++Pos;
            ReadSymbol(c);
            return;
        }
        const qsizetype start = Pos;
        // A word is at most 32 letters; letters after that are read as text.
        while (Pos < Input.size() && IsLetter(Input[Pos]) && Pos - start < 32)
            ++Pos;
        const QByteArray word = QByteArray::fromRawData(Input.constData() + start, Pos - start);
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        // A '-' counts only before a digit: \li-360 reads -360, but in "\b-" the '-' is text.
        if (Pos + 1 < Input.size() && Input[Pos] == '-' && IsDigit(Input[Pos + 1])) {
            negative = true;
            ++Pos;
        }
        while (Pos < Input.size() && IsDigit(Input[Pos])) {
            hasParameter = true;
            // Digits past the cap keep the value at MaxParameter.
            parameter = std::min(parameter * 10 + (Input[Pos] - '0'), MaxParameter);
            ++Pos;
        }
        if (negative)
            parameter = -parameter;
        // One space after a word delimits it and is not text; a second space is text.
        if (Pos < Input.size() && Input[Pos] == ' ')
            ++Pos;
        if (SkipCount > 0) {
            --SkipCount;
            if (word == "bin" && parameter > 0)
                Pos += std::min<qsizetype>(parameter, Input.size() - Pos);
            return;
        }
        // Unknown spellings reach ApplyWord as Word::Unknown, where they change nothing unless a
        // \* made them skippable.
        const Word known = Words().value(word, Word::Unknown);
        // Words that are characters leave the current run whole; any other word may change the
        // format, so the text before it is sent out first.
        if (known != Word::U && SpecialCharacter(known) == 0)  // characters change no state
            Flush();
        // Below the depth limit, any word that opens a destination is turned into a skip, up to
        // the brace that closes its group.
        if (DeepDepth > 0)
            ApplyDeepWord(known, hasParameter, parameter);
        else
            ApplyWord(known, hasParameter, parameter);
    }

    void ReadSymbol(char c)
    {
        // A \'hh escape is a byte of text. Byte itself counts it against SkipCount, so it is
        // handled before the skip check below.
        if (c == '\'') {
            const int high = Pos < Input.size() ? HexValue(Input[Pos]) : -1;
            // A \' with no hex digit after it is dropped, and the characters after it are read as
            // usual.
            if (high < 0)
                return;
            ++Pos;
            const int low = Pos < Input.size() ? HexValue(Input[Pos]) : -1;
            if (low < 0)  // a cut-off escape stands for nothing
                return;
            ++Pos;
            Byte(char(high * 16 + low));
            return;
        }
        if (SkipCount > 0) {
            --SkipCount;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Escaped backslashes and braces are literal bytes.
            Byte(c);
            break;
        case '~':
            Character(QString(QChar(QChar::Nbsp)));
            break;
        case '_':
            Character(QString(QChar(u'\u2011')));  // the non-breaking hyphen
            break;
        case '*':
            // Only the first word of a group names a destination; a \* further
            // on marks nothing, and the group's text stays.
            Current.Ignorable = Current.AtStart;
            break;
        // A backslash before a line break is a paragraph mark, just like \par.
        case '\r':
        case '\n':
            Flush();
            EndParagraph();
            break;
        default:
            break;
        }
    }

    void ApplyWord(Word word, bool hasParameter, long long parameter)
    {
        // Narrows the parameter to an int; the range was already kept while the digits were read.
        const int value = Clamped(parameter, -MaxParameter, MaxParameter);
        // \b and \b1 turn bold on, \b0 turns it off; the same holds for the other toggles.
        const bool on = !hasParameter || parameter != 0;
        if (word == Word::Bin)  // binary data is never read as RTF, wherever it is
            return Binary(value);
        // Inside a skipped destination every word but \bin is ignored, including words that would
        // open new destinations.
        if (Current.Dest == Destination::Skip)
            return;
        // \* applies only to the word right after it, and it is cleared whatever that word turns
        // out to be.
        const bool ignorable = std::exchange(Current.Ignorable, false);
        // Known destinations are read even after \*; only destinations this reader does not know
        // are then skipped.
        if (ApplyDestination(word))
            return;
        if (ignorable) {  // an optional destination this reader does not know
            Current.Dest = Destination::Skip;
            return;
        }
        switch (Current.Dest) {
        case Destination::FontTable:
            return ApplyFontTableWord(word, hasParameter, value);
        case Destination::ColorTable:
            return ApplyColorTableWord(word, value);
        case Destination::ListTable:
        case Destination::ListOverrideTable:
            return ApplyListTableWord(word, value);
        case Destination::Picture:
            return ApplyPictureWord(word, value);
        case Destination::ParagraphNumbering:
            return ApplyNumberingWord(word, value);
        case Destination::Text:
            break;
        default:  // text of fonts, list levels and field instructions
            if (word == Word::Uc)
                Current.UnicodeSkip = std::clamp(value, 0, 16);
            else if (word == Word::U && hasParameter)
                Unicode(value);
            return;
        }
        // In body text a word is tried as a character, then as a character format, then as a
        // paragraph format, and last as a document or table word; a word none of these take is
        // ignored.
        if (ApplySpecialCharacter(word, hasParameter, value) || ApplyCharacterWord(word, value, on) ||
            ApplyParagraphWord(word, value))
            return;
        ApplyDocumentWord(word, value);
    }

    // Words that start a destination; true when the word was one.
    bool ApplyDestination(Word word)
    {
        switch (word) {
        case Word::FontTable:
            Current.Dest = Destination::FontTable;
            // FontNumber stays -1 until the first \f, so text before it defines no font.
            FontNumber = -1;
            return true;
        case Word::ColorTable:
            Current.Dest = Destination::ColorTable;
            return true;
        case Word::ListTable:
            Current.Dest = Destination::ListTable;
            return true;
        case Word::ListOverrideTable:
            Current.Dest = Destination::ListOverrideTable;
            return true;
        case Word::LevelText:
            // \leveltext counts only inside the list table; anywhere else it is an ordinary word.
            if (Current.Dest != Destination::ListTable)
                return false;
            Current.Dest = Destination::LevelText;
            return true;
        case Word::Pict:
            // Pictures are read only in body text; a \pict inside a font table, field instruction
            // or other destination is skipped.
            if (Current.Dest != Destination::Text)
                Current.Dest = Destination::Skip;
            else {
                Current.Dest = Destination::Picture;
                Pict = Picture();
            }
            return true;
        case Word::FldInst:
            Current.Dest = Destination::FieldInstruction;
            return true;
        case Word::FldRslt:
            // The field's instruction has been gathered by now, and the result's text becomes the
            // link. An instruction other than HYPERLINK gives an empty href, and the result stays
            // plain text.
            Current.Href = HyperlinkTarget(FieldInstruction);
            return true;
        case Word::Field:
            // A new field forgets the previous field's instruction.
            FieldInstruction.clear();
            return true;
        case Word::Pn:
            Current.Dest = Destination::ParagraphNumbering;
            // \pn alone means decimal numbering at the first level, until its own words say
            // otherwise.
            Current.Para.Numbering = QTextListFormat::ListDecimal;
            Current.Para.NumberingLevel = 0;
            return true;
        case Word::ShapeText:
            // Noted so that the shape's \shprslt, which repeats this text, is skipped.
            ShapeTextRead = true;
            [[fallthrough]];
        case Word::Inset:
            StartInset();
            return true;
        case Word::Shape:
            ShapeTextRead = false;
            return true;
        case Word::ShapeResult:  // what a reader without shapes shows: the text again, or a picture
            if (ShapeTextRead)
                Current.Dest = Destination::Skip;
            return true;
        case Word::ShpPict:
        // The content of these groups is read as part of the surrounding text.
        case Word::Transparent:
            return true;
        case Word::Background:
            // A page background counts only at body-text level.
            Current.Dest = Current.Dest == Destination::Text ? Destination::Background : Destination::Skip;
            return true;
        case Word::ShapeProperty:  // read only for the page's colour
            // \sp matters only inside \background; anywhere else the whole property is skipped.
            if (Current.Dest != Destination::Background)
                Current.Dest = Destination::Skip;
            return true;
        case Word::ShapePropertyName:
        case Word::ShapePropertyValue:
            // Names and values are gathered only for the background shape; CloseGroup then reads
            // fillColor from them.
            if (Current.Dest != Destination::Background) {
                Current.Dest = Destination::Skip;
                return true;
            }
            if (word == Word::ShapePropertyName) {
                Current.Dest = Destination::ShapePropertyName;
                ShapeName.clear();
            } else {
                Current.Dest = Destination::ShapePropertyValue;
                ShapeValue.clear();
            }
            return true;
        case Word::NonShpPict:
        case Word::SkipDestination:
            Current.Dest = Destination::Skip;
            return true;
        default:
            return false;
        }
    }

    void ApplyFontTableWord(Word word, bool hasParameter, int value)
    {
        if (word == Word::Uc) {
            Current.UnicodeSkip = std::clamp(value, 0, 16);
        } else if (word == Word::U && hasParameter) {
            Unicode(value);
        } else if (word == Word::F) {
            // A new \f commits the entry before it, so tables that leave out ';' still define
            // their fonts.
            CommitFont();
            FontNumber = value;
            PendingFont = FontEntry();
        } else if (word == Word::Fcharset) {
            PendingFont.CodePage = CharsetCodePage(value);
            // \fcharset2 marks a Symbol font, whose bytes SymbolText decodes instead of a codec.
            PendingFont.Symbol = value == 2;
        } else if (word == Word::Cpg) {
            // \cpg replaces the charset's code page when it comes after \fcharset.
            PendingFont.CodePage = value;
        }
    }

    void ApplyColorTableWord(Word word, int value)
    {
        // Components are clamped to 0..255.
        const int component = std::clamp(value, 0, 255);
        if (word == Word::Red)
            PendingColor.setRed(component);
        else if (word == Word::Green)
            PendingColor.setGreen(component);
        else if (word == Word::Blue)
            PendingColor.setBlue(component);
        else
            return;
        // An entry that got no component words is kept as no colour, RTF's automatic colour.
        PendingColorGiven = true;
    }

    void ApplyListTableWord(Word word, int value)
    {
        // In the override table, \listid names the list that the \ls read next maps to.
        if (Current.Dest == Destination::ListOverrideTable) {
            // The \ls number maps to the \listid read before it in the same override; a later \ls
            // with the same number replaces the mapping.
            if (word == Word::ListId)
                OverrideListId = value;
            else if (word == Word::Ls)
                OverrideLists[value] = OverrideListId;
            return;
        }
        // Each \list starts a new definition; the level words that follow belong to the latest
        // one.
        if (word == Word::List) {
            Lists.emplace_back();
        } else if (Lists.empty()) {
            // Level words that come before any \list have nothing to attach to.
            return;
        } else if (word == Word::ListLevel) {
            // Past MaxListLevels, each further level overwrites the last level kept.
            if (Lists.back().Levels.size() < MaxListLevels)
                Lists.back().Levels.emplace_back();
            else
                Lists.back().Levels.back() = ListLevelDef();
        } else if (word == Word::LevelNfc && !Lists.back().Levels.empty()) {
            Lists.back().Levels.back().Nfc = value;
        } else if (word == Word::Li && !Lists.back().Levels.empty()) {
            // \li inside a level is that level's indent, used when the paragraph gives none of its
            // own.
            Lists.back().Levels.back().LeftTwips = value;
        } else if (word == Word::ListId) {
            // FindList takes the first list with a given id, so a later list that repeats the id
            // is never found.
            Lists.back().Id = value;
        }
    }

    void ApplyPictureWord(Word word, int value)
    {
        switch (word) {
        case Word::PngBlip:
            Pict.Kind = PictureKind::Png;
            break;
        case Word::JpegBlip:
            Pict.Kind = PictureKind::Jpeg;
            break;
        case Word::DibItem:
            Pict.Kind = PictureKind::Dib;
            break;
        case Word::WBitmap:
            Pict.Kind = PictureKind::Bitmap;
            break;
        case Word::OtherBlip:
            Pict.Kind = PictureKind::Unsupported;
            break;
        case Word::PicW:
            Pict.Width = value;
            break;
        case Word::PicH:
            Pict.Height = value;
            break;
        case Word::PicWGoal:
            Pict.GoalWidth = value;
            break;
        case Word::PicHGoal:
            Pict.GoalHeight = value;
            break;
        case Word::PicScaleX:
            // Scales are clamped to 1..1000 percent.
            Pict.ScaleX = std::clamp(value, 1, 1000);
            break;
        case Word::PicScaleY:
            Pict.ScaleY = std::clamp(value, 1, 1000);
            break;
        case Word::WbmBitsPixel:
            // The depth is checked only in DecodeBitmap, which reads 1, 24 and 32 bits.
            Pict.BitsPerPixel = value;
            break;
        case Word::WbmWidthBytes:
            Pict.BytesPerLine = value;
            break;
        default:
            break;
        }
    }

    void ApplyNumberingWord(Word word, int value)
    {
        ParagraphState &para = Current.Para;
        switch (word) {
        case Word::PnLvlBlt:
            para.Numbering = QTextListFormat::ListDisc;
            para.NumberingLevel = 0;
            break;
        case Word::PnLvlBody:
            para.NumberingLevel = 0;
            break;
        case Word::PnLvl:
            // \pnlvl counts from 1: \pnlvl3 becomes level index 2.
            para.NumberingLevel = std::clamp(value - 1, 0, MaxListLevels - 1);
            break;
        case Word::PnDec:
            para.Numbering = QTextListFormat::ListDecimal;
            break;
        case Word::PnUcLtr:
            para.Numbering = QTextListFormat::ListUpperAlpha;
            break;
        case Word::PnLcLtr:
            para.Numbering = QTextListFormat::ListLowerAlpha;
            break;
        case Word::PnUcRm:
            para.Numbering = QTextListFormat::ListUpperRoman;
            break;
        case Word::PnLcRm:
            para.Numbering = QTextListFormat::ListLowerRoman;
            break;
        default:
            break;
        }
    }

    bool ApplySpecialCharacter(Word word, bool hasParameter, int value)
    {
        if (word == Word::U && hasParameter) {
            Unicode(value);
            return true;
        }
        const char16_t character = SpecialCharacter(word);
        if (character == 0)
            return false;
        Character(QString(QChar(character)));
        return true;
    }

    bool ApplyCharacterWord(Word word, int value, bool on)
    {
        CharState &chr = Current.Char;
        switch (word) {
        case Word::Plain:
            // \plain resets font, size and every effect, which brings back the document's default
            // font.
            chr = CharState();
            break;
        case Word::F:
            chr.Font = value;
            break;
        case Word::Fs:
            // \fs is in half-points: \fs24 is 12 points, and a value under 2 becomes 2.
            chr.HalfPoints = std::clamp(value, 2, MaxHalfPoints);
            break;
        case Word::B:
            chr.Bold = on;
            break;
        case Word::I:
            chr.Italic = on;
            break;
        case Word::Ul:
        case Word::UlStyle:
            chr.Underline = on;
            break;
        case Word::UlNone:
            chr.Underline = false;
            break;
        case Word::Strike:
            chr.Strike = on;
            break;
        case Word::Caps:
            chr.Capitals = on;
            break;
        case Word::Cf:
            // Colours are kept as table indexes; TableColor turns them into colours as each run is
            // inserted.
            chr.Foreground = value;
            break;
        case Word::Cb:
        case Word::Highlight:
            chr.Background = value;
            break;
        case Word::Super:
            // \super0 turns off any vertical offset, subscript included.
            chr.Script = on ? 1 : 0;
            break;
        case Word::Sub:
            chr.Script = on ? -1 : 0;
            break;
        case Word::NoSuperSub:
            chr.Script = 0;
            break;
        default:
            return false;
        }
        return true;
    }

    bool ApplyParagraphWord(Word word, int value)
    {
        ParagraphState &para = Current.Para;
        switch (word) {
        case Word::Pard:
            // \pard resets every paragraph property, borders, lists and old-style numbering
            // included.
            para = ParagraphState();
            para.InTable = Current.InsetInTable;  // a footnote in a cell stays in the cell
            // Border words that follow \pard no longer apply to the previous paragraph.
            Border = BorderTarget::None;
            break;
        case Word::Ql:
            para.Alignment = Qt::AlignLeft;
            break;
        case Word::Qc:
            para.Alignment = Qt::AlignHCenter;
            break;
        case Word::Qr:
            para.Alignment = Qt::AlignRight;
            break;
        case Word::Qj:
            para.Alignment = Qt::AlignJustify;
            break;
        case Word::Li:
            para.LeftTwips = std::clamp(value, -MaxIndentTwips, MaxIndentTwips);
            break;
        case Word::Ri:
            para.RightTwips = std::clamp(value, -MaxIndentTwips, MaxIndentTwips);
            break;
        case Word::Fi:
            para.FirstTwips = std::clamp(value, -MaxIndentTwips, MaxIndentTwips);
            break;
        case Word::Sb:
            para.BeforeTwips = std::clamp(value, 0, MaxIndentTwips);
            break;
        case Word::Sa:
            para.AfterTwips = std::clamp(value, 0, MaxIndentTwips);
            break;
        case Word::Sl:
            // A negative \sl means exact spacing and a positive one at least that much; the sign
            // is kept for ApplyParagraphFormat.
            para.LineTwips = std::clamp(value, -MaxIndentTwips, MaxIndentTwips);
            break;
        case Word::SlMult:
            para.LineMultiple = value != 0;
            break;
        case Word::PageBb:
            para.PageBreakBefore = true;
            break;
        case Word::Intbl:
            para.InTable = true;
            break;
        case Word::Ls:
            // \ls0 counts only when the override table defines it; see InOverrideList.
            para.ListOverride = value;
            break;
        case Word::Ilvl:
            para.ListLevel = std::clamp(value, 0, MaxListLevels - 1);
            break;
        case Word::ParaShading:
            para.Shading = value;
            break;
        case Word::ParaBorderTop:
        case Word::ParaBorderBottom:
        case Word::ParaBorderLeft:
        case Word::ParaBorderRight:
        case Word::ParaBox:
            Border = BorderTarget::Paragraph;
            // The sides take effect only when a border style word follows; see ApplyDocumentWord.
            BorderSides = BorderSide(word);
            break;
        default:
            return false;
        }
        return true;
    }

    void ApplyDocumentWord(Word word, int value)
    {
        switch (word) {
        case Word::Ansicpg:
            // \ansicpg sets the code page of text whose font names none of its own.
            DocumentCodePage = value;
            break;
        case Word::Mac:
            // \mac means Mac Roman for all text without a font code page.
            DocumentCodePage = MacRoman;
            break;
        case Word::Deff:
            DefaultFont = value;
            break;
        case Word::Uc:
            Current.UnicodeSkip = std::clamp(value, 0, 16);
            break;
        case Word::Par:
            EndParagraph();
            break;
        case Word::Page:
            // \page first ends a paragraph that has text; the next paragraph ApplyParagraphFormat
            // formats then gets a page break before it.
            if (ParagraphHasContent)
                EndParagraph();
            PageBreakPending = true;
            break;
        case Word::Cell:
            EndCell();
            break;
        case Word::Row:
            EndRow();
            break;
        case Word::Trowd:
            // \trowd starts a new row definition: edges, merges, shading and borders are gathered
            // again, cell by cell.
            RowCellEdges.clear();
            RowMerges.clear();
            RowShading.clear();
            RowCellBorders.clear();
            PendingMerge = {};
            PendingShading = 0;
            PendingCellBorders = 0;
            break;
        case Word::Cellx:
            // Each \cellx closes one cell definition, which owns the cell words read since the
            // previous \cellx. Beyond MaxTableColumns the cell is dropped, but its pending words
            // are still cleared.
            if (RowCellEdges.size() < MaxTableColumns) {
                RowCellEdges.push_back(value);
                RowMerges.push_back(PendingMerge);
                RowShading.push_back(PendingShading);
                RowCellBorders.push_back(PendingCellBorders);
            }
            PendingMerge = {};
            PendingShading = 0;
            PendingCellBorders = 0;
            break;
        case Word::CellMergeLeft:
            PendingMerge.Left = true;
            break;
        case Word::CellMergeAbove:
            PendingMerge.Above = true;
            break;
        case Word::CellMergeFirst:
            // The first cell of a merge is an ordinary cell; only the continuing cells matter to
            // MergeRowCells.
            break;
        case Word::CellShading:
            PendingShading = value;
            break;
        case Word::CellBorderTop:
        case Word::CellBorderBottom:
        case Word::CellBorderLeft:
        case Word::CellBorderRight:
            Border = BorderTarget::Cell;
            BorderSides = BorderSide(word);
            break;
        case Word::BorderStyle:
            // A border style confirms the sides named before it. For cells the target ends here;
            // for a paragraph it stays, so \brdrw and \brdrcf can still apply.
            if (Border == BorderTarget::Cell)
                PendingCellBorders |= BorderSides;
            else if (Border == BorderTarget::Paragraph)
                Current.Para.BorderSides |= BorderSides;
            if (Border == BorderTarget::Cell)
                Border = BorderTarget::None;
            break;
        case Word::BorderNone:
            // \brdrnone takes away the sides named before it and ends the target.
            if (Border == BorderTarget::Paragraph)
                Current.Para.BorderSides &= ~BorderSides;
            else if (Border == BorderTarget::Cell)
                PendingCellBorders &= ~BorderSides;
            Border = BorderTarget::None;
            break;
        case Word::BorderWidth:
            // Width and colour apply to paragraph borders only; cell borders are drawn 1 pixel
            // wide.
            if (Border == BorderTarget::Paragraph)
                Current.Para.BorderTwips = std::clamp(value, 0, MaxBorderTwips);
            break;
        case Word::BorderColor:
            if (Border == BorderTarget::Paragraph)
                Current.Para.BorderColor = value;
            break;
        default:
            break;
        }
    }

    // Text.

    // A byte of text in the code page of the current font.
    void Byte(char byte)
    {
        // Any text means the group is past its start, so a later \* marks nothing.
        Current.AtStart = false;
        if (SkipCount > 0) {
            --SkipCount;
            return;
        }
        // Inside \pict the text is hex data.
        if (Current.Dest == Destination::Picture) {
            PictureHexDigit(byte);
            return;
        }
        if (Current.Dest == Destination::Skip)
            return;
        // A waiting first half goes out before this byte, to keep the text in order.
        EmitHighSurrogate();
        // Font table names are decoded in the pending font's code page; all other text in the
        // current font's.
        const int codePage = Current.Dest == Destination::FontTable ? FontNameCodePage() : CurrentCodePage();
        // A change of code page first decodes the bytes gathered under the old one, since each run
        // is decoded with a single codec.
        if (!PendingBytes.isEmpty() && codePage != PendingCodePage)
            DecodeBytes();
        PendingCodePage = codePage;
        // Bytes are gathered so that a multi-byte code page can decode a character whose bytes
        // arrive as separate \'hh escapes.
        PendingBytes += byte;
    }

    void Character(const QString &text)
    {
        Current.AtStart = false;
        if (SkipCount > 0) {
            --SkipCount;
            return;
        }
        EmitHighSurrogate();
        // Bytes before this character are decoded first, so the text keeps its order.
        DecodeBytes();
        // The character waits in PendingText with the decoded text until the next Flush.
        PendingText += text;
    }

    // The two halves of a character outside the basic plane come as two
    // \u words, and writers change \uc between them: the first half waits
    // for the second across control words.
    void Unicode(int code)
    {
        DecodeBytes();
        // \u takes signed 16-bit numbers; some writers give the unsigned value.
        constexpr int unitCount = 65536;
        // -4 becomes 65532; a writer that gives 65532 unsigned gets the same unit.
        const char16_t unit = char16_t(code < 0 ? code + unitCount : code);
        // Values outside -32768..65535, and 0, give no character, but they still start the skip of
        // fallback characters.
        if (code >= -unitCount / 2 && code < unitCount && unit != 0) {
            const QChar c(unit);
            // Anything other than a second half following a first half sends the waiting first
            // half out on its own.
            if (!c.isLowSurrogate() || HighSurrogate.isNull())
                EmitHighSurrogate();
            // A first half waits across words for its second half.
            if (c.isHighSurrogate()) {
                HighSurrogate = c;
            } else {
                // A pair goes into the text together, first half first.
                if (c.isLowSurrogate() && !HighSurrogate.isNull())
                    PendingText += std::exchange(HighSurrogate, QChar());
                PendingText += c;
            }
        }
        SkipCount = Current.UnicodeSkip;
    }

    // A first half that no second half followed stands for itself, which
    // the text shows as a replacement character.
    void EmitHighSurrogate()
    {
        // Nothing is waiting unless Unicode stored a first half.
        if (HighSurrogate.isNull())
            return;
        DecodeBytes();
        PendingText += std::exchange(HighSurrogate, QChar());
    }

    // Font names are in the font's own character set.
    int FontNameCodePage() const
    {
        // A Symbol font's name decodes in the document's code page.
        return PendingFont.CodePage > 0 && !PendingFont.Symbol ? PendingFont.CodePage : DocumentCodePage;
    }

    int CurrentCodePage() const
    {
        // Text with no \f of its own is in the \deff font.
        const int font = Current.Char.Font < 0 ? DefaultFont : Current.Char.Font;
        const auto found = Fonts.find(font);
        if (found != Fonts.end()) {
            // -1 marks a Symbol font, whose bytes DecodeCodePage hands to SymbolText.
            if (found->second.Symbol)
                return -1;
            if (found->second.CodePage > 0)
                return found->second.CodePage;
        }
        // A font missing from the table, or one without a code page, uses the document's.
        return DocumentCodePage;
    }

    void DecodeBytes()
    {
        if (PendingBytes.isEmpty())
            return;
        PendingText += DecodeCodePage(PendingBytes, PendingCodePage);
        PendingBytes.clear();
    }

    QString DecodeCodePage(const QByteArray &bytes, int codePage)
    {
        // Symbol text bypasses the codecs.
        if (codePage == -1)
            return SymbolText(bytes);
        // One decoder is made for each code page and cached for the rest of the read; a decoder
        // that could not be made is cached as null.
        auto found = Decoders.find(codePage);
        if (found == Decoders.end()) {
            // Stateless: each run is decoded on its own, with no leftover state from the run
            // before.
            auto decoder =
                std::make_unique<QStringDecoder>(CodePageName(codePage).constData(), QStringConverter::Flag::Stateless);
            found = Decoders.emplace(codePage, decoder->isValid() ? std::move(decoder) : nullptr).first;
        }
        // With no codec, each byte is read as Windows-1252.
        if (!found->second) {
            QString text;
            for (const char byte : bytes)
                text += Cp1252Char(static_cast<unsigned char>(byte));
            return text;
        }
        const QString text = found->second->decode(bytes);
        // Mac Icelandic is decoded as Mac Roman and then has its own letters put back.
        return codePage == MacIcelandic ? MacIcelandicText(bytes, text) : text;
    }

    // Sends the text read so far to the current destination, before
    // anything changes the state it was read in.
    void Flush()
    {
        // Bytes still waiting are decoded first, so they go out with this text.
        DecodeBytes();
        if (PendingText.isEmpty())
            return;
        // PendingText is emptied before the text goes out, so text gathered during the insertion
        // starts a new run.
        const QString text = PendingText;
        PendingText.clear();
        switch (Current.Dest) {
        case Destination::Text:
            InsertText(text);
            break;
        case Destination::FontTable:
            for (const QChar c : text) {
                // ';' ends a font entry; the name is whatever text of the group came before it.
                if (c == QLatin1Char(';'))
                    CommitFont();
                else
                    PendingFont.Name += c;
            }
            break;
        case Destination::ColorTable:
            for (const QChar c : text) {
                // In the colour table only ';' matters: each one ends an entry, so a leading ';'
                // gives entry 0 with no colour.
                if (c == QLatin1Char(';'))
                    CommitColor();
            }
            break;
        case Destination::LevelText:
            // Level text with no list or level to hold it is dropped.
            if (!Lists.empty() && !Lists.back().Levels.empty())
                Lists.back().Levels.back().Text += text;
            break;
        case Destination::FieldInstruction:
            // Gathering stops once the instruction reaches 65536 characters; text after that is
            // dropped.
            if (FieldInstruction.size() < 65536)
                FieldInstruction += text;
            break;
        case Destination::ShapePropertyName:
            // Shape property names and values keep at most 64 characters each; only fillColor's
            // number is read from them.
            ShapeName += text.left(64 - ShapeName.size());
            break;
        case Destination::ShapePropertyValue:
            ShapeValue += text.left(64 - ShapeValue.size());
            break;
        default:
            break;
        }
    }

    void CommitFont()
    {
        // The first definition of a number wins; a later duplicate is dropped.
        if (FontNumber >= 0 && !Fonts.count(FontNumber)) {
            PendingFont.Name = PendingFont.Name.trimmed();
            Fonts[FontNumber] = PendingFont;
        }
        // FontNumber goes back to -1, so text after the ';' and before the next \f defines no
        // font.
        FontNumber = -1;
        PendingFont = FontEntry();
    }

    void CommitColor()
    {
        // Entries are appended in order, so an entry's position in Colors is its \cf, \cb and
        // \cbpat index.
        Colors.push_back(PendingColorGiven ? std::optional<QColor>(PendingColor) : std::nullopt);
        PendingColor = QColor(0, 0, 0);
        PendingColorGiven = false;
    }

    static QString HyperlinkTarget(const QString &instruction)
    {
        const QString text = instruction.trimmed();
        // Only HYPERLINK fields give a link; any other instruction gives an empty target.
        if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return {};
        QString rest = text.mid(9).trimmed();
        QString anchor;
        // The \l switch links to a bookmark: HYPERLINK \l "top" gives "#top".
        if (rest.startsWith(QLatin1String("\\l"))) {
            rest = rest.mid(2).trimmed();
            anchor = QStringLiteral("#");
        }
        // A quoted target runs to the next quote, or to the end when no quote closes it.
        if (rest.startsWith(QLatin1Char('"'))) {
            const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
            return anchor + rest.mid(1, end < 0 ? -1 : end - 1);
        }
        // An unquoted target ends at the first space.
        return anchor + rest.section(QLatin1Char(' '), 0, 0);
    }

    QTextCharFormat CharFormat() const
    {
        const CharState &chr = Current.Char;
        QTextCharFormat format;
        // Text in the \deff font counts as default text, whether it names the font or not.
        const bool defaultFont = chr.Font < 0 || chr.Font == DefaultFont;
        // Default text names no family unless KeepDefaultFont is set, so it follows the document's
        // default font, which SetDefaultFont sets.
        if (!defaultFont || KeepDefaultFont) {
            if (const QString family = FontName(defaultFont ? DefaultFont : chr.Font); !family.isEmpty())
                format.setFontFamilies(QStringList{family});
        }
        // Without \fs the size is left to the document, unless KeepDefaultFont is set, in which
        // case the text gets 12 points of its own.
        if (chr.HalfPoints > 0)
            format.setFontPointSize(chr.HalfPoints / 2.0);
        else if (KeepDefaultFont)
            format.setFontPointSize(DefaultPointSize);
        if (chr.Bold)
            format.setFontWeight(QFont::Bold);
        if (chr.Italic)
            format.setFontItalic(true);
        if (chr.Underline)
            format.setFontUnderline(true);
        if (chr.Strike)
            format.setFontStrikeOut(true);
        if (chr.Capitals)
            format.setFontCapitalization(QFont::AllUppercase);
        // Colour index 0 and entries without components set no colour.
        if (const std::optional<QColor> colour = TableColor(chr.Foreground))
            format.setForeground(*colour);
        if (const std::optional<QColor> colour = TableColor(chr.Background))
            format.setBackground(*colour);
        // \super and \sub become Qt's superscript and subscript alignments.
        if (chr.Script != 0)
            format.setVerticalAlignment(chr.Script > 0 ? QTextCharFormat::AlignSuperScript
                                                       : QTextCharFormat::AlignSubScript);
        // Every run inside a hyperlink's result carries the same href.
        if (!Current.Href.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(Current.Href);
        }
        return format;
    }

    std::optional<QColor> TableColor(int index) const
    {
        // Index 0 gives the table's first entry, when there is one; negative indexes and indexes
        // past the table give no colour.
        if (index <= 0 || index >= int(Colors.size()))
            return index == 0 && !Colors.empty() ? Colors[0] : std::nullopt;
        return Colors[index];
    }

    void InsertText(const QString &text)
    {
        QString clean;
        clean.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Valid pairs are kept together; a lone half becomes U+FFFD. Control characters other
            // than tab, paragraph separators and object marks are dropped, so paragraph breaks
            // come only from EndParagraph and images only from InsertPicture.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                clean += c;
                clean += text[++i];
            } else if (c.isSurrogate()) {
                clean += QChar(QChar::ReplacementCharacter);
            } else if (c == QLatin1Char('\t') || (c.unicode() >= 0x20 && c != QChar::ParagraphSeparator &&
                                                  c != QChar::ObjectReplacementCharacter)) {
                clean += c;
            }
        }
        // Text made only of dropped characters starts no paragraph and no table cell.
        if (clean.isEmpty())
            return;
        // The block, or the table cell, is made only now, when text actually arrives.
        EnterParagraph();
        Cursor.insertText(clean, CharFormat());
    }

    // Paragraphs and tables.

    void EnterParagraph()
    {
        // Text in a paragraph marked \intbl goes into the current table's cell; any other text
        // first closes a table that is still open.
        if (Current.Para.InTable)
            EnterCell();
        else
            LeaveTable();
        // The block for a new paragraph is made only when text comes, so an ended paragraph with
        // nothing after it leaves no empty block at the end.
        if (NeedNewBlock) {
            Cursor.insertBlock();
            NeedNewBlock = false;
        }
        // From here on the paragraph counts as having content, so its format is applied when it
        // ends.
        ParagraphHasContent = true;
        InsetBreak = false;
    }

    // The text of footnotes, headers and text boxes stands in paragraphs of
    // its own where the document names it.
    void StartInset()
    {
        // A footnote, header or text box inside another destination is skipped whole.
        if (Current.Dest != Destination::Text) {
            Current.Dest = Destination::Skip;
            return;
        }
        // Text before the inset ends its paragraph, so the inset starts a paragraph of its own.
        if (ParagraphHasContent)
            EndParagraph();
        Current.InsetStart = true;
        // Remembered so that a \pard inside an inset that sits in a cell keeps its paragraphs in
        // that cell.
        Current.InsetInTable = Current.Para.InTable;
    }

    void EndInset()
    {
        if (Current.Dest != Destination::Text)
            return;
        // The inset's last paragraph has no \par of its own, so it is ended here.
        if (ParagraphHasContent) {
            ApplyParagraphFormat();
            NeedNewBlock = true;
            ParagraphHasContent = false;
        }
        // The next \par right after the inset then makes no empty paragraph.
        InsetBreak = true;
    }

    void EndParagraph()
    {
        if (std::exchange(InsetBreak, false) && !ParagraphHasContent)
            return;  // the paragraph a footnote ended has no more text
        // An empty \par still enters a paragraph, so blank lines make empty blocks.
        EnterParagraph();
        ApplyParagraphFormat();
        NeedNewBlock = true;
        ParagraphHasContent = false;
    }

    void ApplyParagraphFormat()
    {
        const ParagraphState &para = Current.Para;
        // A fresh format replaces the block's whole format, so nothing from an earlier paragraph
        // carries over.
        QTextBlockFormat format;
        if (para.Alignment != Qt::AlignLeft)
            format.setAlignment(para.Alignment);
        const std::optional<QTextListFormat> list = ListFormat();
        // List paragraphs take their indent from the list, not from \li and \fi.
        if (!list) {
            if (para.LeftTwips != 0)
                format.setLeftMargin(TwipsToPixels(para.LeftTwips));
            if (para.FirstTwips != 0)
                format.setTextIndent(TwipsToPixels(para.FirstTwips));
        }
        // Margins are set only when given, so zero leaves Qt's default.
        if (para.RightTwips != 0)
            format.setRightMargin(TwipsToPixels(para.RightTwips));
        if (para.BeforeTwips != 0)
            format.setTopMargin(TwipsToPixels(para.BeforeTwips));
        if (para.AfterTwips != 0)
            format.setBottomMargin(TwipsToPixels(para.AfterTwips));
        if (para.LineTwips != 0) {
            // With \slmult1, \sl360 gives 150 percent, clamped to 10..1000; a multiple with a
            // negative \sl sets nothing.
            if (para.LineMultiple && para.LineTwips > 0)
                format.setLineHeight(std::clamp(para.LineTwips * WholePercent / SingleLineTwips, 10, 1000),
                                     QTextBlockFormat::ProportionalHeight);
            else if (!para.LineMultiple)
                format.setLineHeight(TwipsToPixels(std::abs(para.LineTwips)), para.LineTwips > 0
                                                                                  ? QTextBlockFormat::MinimumHeight
                                                                                  : QTextBlockFormat::FixedHeight);
        }
        // A pending \page or the paragraph's own \pagebb breaks the page before this block.
        if (para.PageBreakBefore || PageBreakPending)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // A pending \page applies to one paragraph only.
        PageBreakPending = false;
        if (const std::optional<QColor> fill = ShadingColor(para.Shading))
            format.setBackground(*fill);
        // A list paragraph can never become a horizontal line.
        ApplyBorder(format, !list);
        Cursor.setBlockFormat(format);
        // A paragraph outside any list ends the run of old-style numbering, so the next numbered
        // paragraph starts a new list.
        if (list)
            JoinList(*list);
        else
            LastNumbering = nullptr;
    }

    // An empty paragraph with only a border below is how word processors
    // keep a horizontal line.
    void ApplyBorder(QTextBlockFormat &format, bool canBeLine)
    {
        const ParagraphState &para = Current.Para;
        if (para.BorderSides == 0)
            return;
        // A block length of 1 means an empty block, holding only its separator.
        if (canBeLine && para.BorderSides == RichText::ParagraphBorder::Bottom && !para.InTable &&
            Cursor.block().length() == 1) {
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                               QTextLength(QTextLength::PercentageLength, WholePercent));
            return;
        }
        RichText::ParagraphBorder border;
        border.Sides = para.BorderSides;
        // \brdrw30 gives 2 pixels; a border is at least 1 pixel wide.
        border.Width = std::clamp(qRound(TwipsToPixels(para.BorderTwips)), 1, RichText::ParagraphBorder::MaxWidth);
        // Border colour index 0 leaves the border's default colour.
        if (const std::optional<QColor> colour = ShadingColor(para.BorderColor))
            border.Color = *colour;
        RichText::SetBorder(format, border);
    }

    // \ls0 is a list only where the override table defines it; other
    // numbers are lists even without one.
    bool InOverrideList() const
    {
        // Any \ls above 0 is a list; \ls0 is one only when the override table maps it.
        const int override = Current.Para.ListOverride;
        return override > 0 || (override == 0 && OverrideLists.count(0));
    }

    std::optional<QTextListFormat> ListFormat()
    {
        const ParagraphState &para = Current.Para;
        QTextListFormat format;
        if (InOverrideList()) {
            // A disc when the \ls names no list that the table defines.
            format.setStyle(QTextListFormat::ListDisc);
            int left = para.LeftTwips;
            const ListDef *list = FindList(para.ListOverride);
            // A list found but with no levels keeps the disc and the paragraph's own indent.
            if (list && !list->Levels.empty()) {
                // An \ilvl past the list's levels takes its last level.
                const ListLevelDef &level = list->Levels[std::min<size_t>(para.ListLevel, list->Levels.size() - 1)];
                format.setStyle(NfcStyle(level.Nfc, level.Text));
                // Without an \li of its own, the paragraph stands at the level's indent.
                if (left == 0)
                    left = level.LeftTwips;
            }
            // The indent is the nesting level worked out from the paragraph's place, not the \ilvl
            // itself.
            format.setIndent(NestingLevel({left, para.ListLevel}));
            return format;
        }
        // Old-style \pn numbering applies only when no \ls list does.
        if (para.Numbering != QTextListFormat::ListStyleUndefined) {
            format.setStyle(para.Numbering);
            // Old-style levels count indents from 1: \pnlvl1 gives indent 1.
            format.setIndent(para.NumberingLevel + 1);
            return format;
        }
        return std::nullopt;
    }

    // A list's level follows from where its paragraphs stand next to the
    // list paragraphs before them, so a list of its own kept under another's
    // item nests under it whatever its \ilvl says.
    int NestingLevel(const ListPlace &place)
    {
        // Places deeper than this one are dropped: the list has come back out of them.
        while (!ListPlaces.empty() && place < ListPlaces.back().first)
            ListPlaces.pop_back();
        // A place already seen keeps the level it was given.
        if (!ListPlaces.empty() && ListPlaces.back().first == place)
            return ListPlaces.back().second;
        // An empty stack gives {720, 0} level 1; then {1440, 1} gets 2; back at {720, 0} the
        // deeper place is popped and level 1 returns; a later {1080, 0} gets 2.
        const int level = ListPlaces.empty() ? place.Level + 1 : ListPlaces.back().second + 1;
        // Past MaxListLevels the level is capped and not recorded.
        if (level > MaxListLevels)
            return MaxListLevels;
        ListPlaces.emplace_back(place, level);
        return level;
    }

    const ListDef *FindList(int override) const
    {
        // Maps \ls to \listid through the override table.
        const auto found = OverrideLists.find(override);
        const int id = found == OverrideLists.end() ? -1 : found->second;
        // Lists are searched in table order, and the first with a matching id wins.
        for (const ListDef &list : Lists) {
            if (list.Id == id)
                return &list;
        }
        return nullptr;
    }

    // Paragraphs of one \ls and level make one list wherever they stand;
    // old-style numbered paragraphs make one while they follow each other.
    void JoinList(const QTextListFormat &format)
    {
        const ParagraphState &para = Current.Para;
        QTextList **list = nullptr;
        if (InOverrideList()) {
            // Keyed by \ls and indent, so paragraphs of one list and level join one QTextList even
            // with other text between them.
            list = &OverrideListObjects[{para.ListOverride, format.indent()}];
        } else {
            // A change of style or indent starts a new old-style list.
            if (LastNumbering && (LastNumbering->format().style() != format.style() ||
                                  LastNumbering->format().indent() != format.indent()))
                LastNumbering = nullptr;
            list = &LastNumbering;
        }
        // The first paragraph of a list creates it; later ones are added to it.
        if (*list)
            (*list)->add(Cursor.block());
        else
            *list = Cursor.createList(format);
    }

    void EnterCell()
    {
        // The first table text makes the table.
        if (!Table) {
            // A table after a finished paragraph follows it, with no empty
            // paragraph in between.
            NeedNewBlock = false;
            // Sized by the row count looked ahead and the row definition read so far, and at least
            // 1 by 1.
            Table = Cursor.insertTable(std::max(1, CountTableRows()),
                                       std::max(1, static_cast<int>(RowCellEdges.size())), TableFormat());
            Row = Column = 0;
            CellEnded = RowEnded = false;
            Spans.clear();
            // Every column starts without a vertical run.
            std::fill(std::begin(RunStart), std::end(RunStart), RunOrigin{});
            // The cursor moves into the first cell, and all text goes in through it until the
            // table is left.
            Cursor = Table->cellAt(0, 0).firstCursorPosition();
            return;
        }
        // Rows the count ahead missed are added in batches, and the spare
        // ones removed at the end: each change of the table's shape costs a
        // pass over all its cells, and removing costs the square of the cells
        // removed.
        if (RowEnded) {
            // After a \row, text goes to the first column of the next row.
            ++Row;
            // A table made with 3 rows gains 3 more, then 6, then 12, and so on, at most 128 at a
            // time.
            if (Row >= Table->rows())
                Table->appendRows(std::min(Table->rows(), RowBatch));
            Column = 0;
        } else if (CellEnded) {
            // At the last allowed column, further cells are read as new paragraphs of the same
            // cell.
            if (Column + 1 >= MaxTableColumns) {
                NeedNewBlock = true;
                CellEnded = false;
                return;
            }
            ++Column;
            if (Column >= Table->columns()) {
                // Fixed widths set for fewer columns are dropped, so Qt sizes all the columns.
                Table->appendColumns(1);
                QTextTableFormat format = Table->format();
                format.clearColumnWidthConstraints();
                Table->setFormat(format);
            }
        } else {
            // With no cell or row ended, text goes on in the same cell.
            return;
        }
        CellEnded = RowEnded = false;
        NeedNewBlock = false;
        // The cursor moves to the new cell; NeedNewBlock was cleared, so text goes into the cell's
        // first block.
        Cursor = Table->cellAt(Row, Column).firstCursorPosition();
    }

    // The rows of the table starting here, counted ahead so that it is made
    // at its size once. The count ends at the first text or paragraph mark
    // outside the table: after a row or a \pard that no \intbl or row
    // definition continues. Rows without cells make none. A miscount costs
    // time, never text, and the count reads no further than the table.
    int CountTableRows() const
    {
        // Reads ahead from Pos over the raw input without changing any reader state.
        int rows = 0;
        bool rowHasCell = false;
        // Starts true: the paragraph that made the table is in it.
        bool inTable = true;  // the paragraph being read belongs to the table
        for (qsizetype i = Pos; i < Input.size(); ++i) {
            const char c = Input[i];
            // Braces and whitespace neither count nor end the count.
            if (c == '{' || c == '}' || c == '\r' || c == '\n' || c == ' ')
                continue;
            // Plain text ends the count only once the table has been left.
            if (c != '\\') {
                if (!inTable)
                    return rows;
                continue;
            }
            const qsizetype start = ++i;
            while (i < Input.size() && IsLetter(Input[i]) && i - start < 32)
                ++i;
            const QByteArray word = QByteArray::fromRawData(Input.constData() + start, i - start);
            // Outside the table, any control symbol except \* is text and ends the count.
            if (word.isEmpty()) {  // a control symbol: \'hh and \~ are text
                if (!inTable && i < Input.size() && Input[i] != '*')
                    return rows;
                continue;
            }
            long long parameter = 0;
            // A sign is passed over; only the digits matter, to step over \bin data.
            if (i < Input.size() && Input[i] == '-')
                ++i;
            while (i < Input.size() && IsDigit(Input[i]) && parameter < MaxParameter)
                parameter = parameter * 10 + (Input[i++] - '0');
            // \bin data is stepped over, so binary bytes cannot be read as words.
            if (word == "bin") {
                i += std::min<qsizetype>(parameter, Input.size() - i);
            } else if (word == "cell") {
                rowHasCell = true;
            } else if (word == "row") {
                // A row counts only if it held a \cell; after it, the table goes on only if \trowd
                // or \intbl follows.
                rows += rowHasCell ? 1 : 0;
                rowHasCell = false;
                inTable = false;
            } else if (word == "pard") {
                // \pard leaves the table until \intbl or \trowd brings it back.
                inTable = false;
            } else if (word == "trowd" || word == "intbl") {
                inTable = true;
            } else if (!inTable && (word == "par" || SpecialCharacter(Words().value(word)) != 0)) {
                return rows;
            }
            // Steps back one, because the for loop also advances i.
            --i;  // the loop steps past the word's last character
        }
        return rows;
    }

    QTextTableFormat TableFormat() const
    {
        QTextTableFormat format;
        // A border on every side of every cell is the table's own; other
        // borders belong to their cells.
        const bool boxed = !RowCellBorders.empty() && std::all_of(RowCellBorders.begin(), RowCellBorders.end(),
                                                                  [](int sides) { return sides == AllSides; });
        // A 1-pixel table border only when every cell has all four sides.
        format.setBorder(boxed ? 1 : 0);
        format.setCellSpacing(0);
        format.setCellPadding(4);
        QList<QTextLength> widths;
        int left = 0;
        // Widths come from successive \cellx edges: \cellx2880\cellx5760 gives two columns of 192
        // pixels.
        for (const int edge : RowCellEdges) {
            widths.append(
                QTextLength(QTextLength::FixedLength, std::clamp(TwipsToPixels(edge - left), 1.0, MaxColumnPixels)));
            left = edge;
        }
        // With no \cellx, Qt sizes the columns itself.
        if (!widths.isEmpty())
            format.setColumnWidthConstraints(widths);
        return format;
    }

    void LeaveTable()
    {
        if (!Table)
            return;
        // Spans are merged and spare rows removed before the cursor leaves the table.
        FinishTable();
        // The cursor goes to the block right after the table's frame.
        Cursor.setPosition(Table->lastPosition() + 1);
        Table = nullptr;
        // That block already exists, so the next paragraph uses it instead of adding one.
        NeedNewBlock = false;
    }

    void EndCell()
    {
        // A footnote that ended right before \cell leaves no empty paragraph in the cell.
        if (std::exchange(InsetBreak, false) && !ParagraphHasContent)
            NeedNewBlock = false;
        // \cell always counts as table text, even without \intbl.
        Current.Para.InTable = true;
        EnterParagraph();
        // The cell's last paragraph is formatted here, since \cell ends it without any \par.
        ApplyParagraphFormat();
        FormatCell();
        ParagraphHasContent = false;
        // The next cell's text goes into that cell's first block, not a new one.
        NeedNewBlock = false;
        CellEnded = true;
    }

    // The cell's fill, and its borders where they are not the table's.
    void FormatCell()
    {
        // Cells past the row definition, or outside a table, get no format of their own.
        if (!Table || Column >= int(RowShading.size()))
            return;
        const std::optional<QColor> fill = ShadingColor(RowShading[Column]);
        // Borders were stored together with shading, so Column indexes both.
        const int sides = RowCellBorders[Column];
        // In a bordered table a cell with all four sides needs no borders of its own; in an
        // unbordered one any side does.
        const bool ownBorders = Table->format().border() > 0 ? sides != AllSides : sides != 0;
        if (!fill && !ownBorders)
            return;
        // The cell's existing format is kept and only fill and borders are added.
        QTextTableCell cell = Table->cellAt(Row, Column);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        if (fill)
            format.setBackground(*fill);
        if (ownBorders) {
            using Side = RichText::ParagraphBorder::Side;
            // Each named side is drawn 1 pixel wide, and the others are set to 0.
            format.setTopBorder(sides & Side::Top ? 1 : 0);
            format.setBottomBorder(sides & Side::Bottom ? 1 : 0);
            format.setLeftBorder(sides & Side::Left ? 1 : 0);
            format.setRightBorder(sides & Side::Right ? 1 : 0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            // Qt draws the borders of single cells only in tables whose
            // borders collapse.
            if (QTextTableFormat table = Table->format(); !table.borderCollapse()) {
                table.setBorderCollapse(true);
                Table->setFormat(table);
            }
        }
        // Writes back the cell's format with the fill and borders added.
        cell.setFormat(format);
    }

    // Shading names no colour with 0, RTF's automatic colour.
    std::optional<QColor> ShadingColor(int index) const { return index > 0 ? TableColor(index) : std::nullopt; }

    void EndRow()
    {
        // \row outside any table is ignored.
        if (!Table)
            return;
        // Spans are recorded at each row's end, while this row's definition is still current.
        MergeRowCells();
        CellEnded = false;
        RowEnded = true;
    }

    // Cells marked as continuing the cell on their left or above widen
    // that cell's span; the spans are merged when the table is complete.
    void MergeRowCells()
    {
        const int columns = std::min<int>(MaxTableColumns, int(RowMerges.size()));
        int rowOrigin = -1;  // column of the last cell in this row that starts a span
        // Every column up to the maximum is visited, so columns this row does not define start new
        // runs.
        for (int column = 0; column < MaxTableColumns; ++column) {
            const CellMerge merge = column < columns ? RowMerges[column] : CellMerge();
            RunOrigin &run = RunStart[column];
            // A cell continuing the one above extends the span of its run's first cell down to
            // this row; a run that began as a left continuation records nothing.
            if (merge.Above && Row > 0) {
                if (run.IsOrigin)
                    Spans[{run.Row, column}].first = Row;
            } else if (merge.Left && rowOrigin >= 0) {
                // A cell continuing the one on its left extends this row's latest span start to
                // this column, and the cell then starts no vertical run.
                Spans[{Row, rowOrigin}].second = column;
                run = RunOrigin{Row, false};
            } else {
                // Any other cell starts both a new vertical run and a new horizontal one.
                run = RunOrigin{Row, true};
                rowOrigin = column;
            }
        }
    }

    void FinishTable()
    {
        int merges = 0;
        for (const auto &[origin, end] : Spans) {
            // A span given only in rows or only in columns leaves the other end at 0, and max with
            // the origin fills it in: origin (2, 1) with end (4, 0) merges rows 2 to 4 of column
            // 1.
            const int lastRow = std::max(origin.first, end.first);
            const int lastColumn = std::max(origin.second, end.second);
            // Spans past MaxMergedCells are left unmerged.
            if (++merges > MaxMergedCells)
                break;
            // A span that reaches no further than its own cell is not merged.
            if (lastRow > origin.first || lastColumn > origin.second)
                Table->mergeCells(origin.first, origin.second, lastRow - origin.first + 1,
                                  lastColumn - origin.second + 1);
        }
        Spans.clear();
        // Rows added ahead and never reached are removed; Row is the last row text went to.
        if (Table->rows() > Row + 1)
            Table->removeRows(Row + 1, Table->rows() - Row - 1);
    }

    // Pictures.

    void PictureHexDigit(char c)
    {
        const int value = HexValue(c);
        // Characters that are not hex digits, such as spaces between them, are passed over.
        if (value < 0 || Pict.Oversized)
            return;
        // The first digit of a pair waits for the second.
        if (Pict.HighNibble < 0) {
            Pict.HighNibble = value;
            return;
        }
        // Past the byte limit the picture is given up and its later digits are ignored.
        if (Pict.Data.size() >= MaxPictureBytes) {
            Pict.Oversized = true;
            return;
        }
        // Two digits make one byte: "3f" gives 63.
        Pict.Data += char(Pict.HighNibble * 16 + value);
        Pict.HighNibble = -1;
    }

    void Binary(int length)
    {
        // Clamped to what is left of the input; a negative length reads nothing.
        const qsizetype count = std::min<qsizetype>(std::max(length, 0), Input.size() - Pos);
        // Outside a picture the bytes are skipped.
        if (Current.Dest == Destination::Picture) {
            if (Pict.Data.size() + count > MaxPictureBytes)
                Pict.Oversized = true;
            else
                Pict.Data += Input.mid(Pos, count);
        }
        // Pos moves past the data in any destination, so it is never parsed as RTF.
        Pos += count;
    }

    void FinishPicture()
    {
        // Pict is reset first, so the next picture starts clean.
        const Picture picture = std::move(Pict);
        Pict = Picture();
        // A picture past the byte limit inserts nothing.
        if (picture.Oversized)
            return;
        QImage image;
        switch (picture.Kind) {
        case PictureKind::Png:
            image = DecodeImage(picture.Data, "png");
            break;
        case PictureKind::Jpeg:
            image = DecodeImage(picture.Data, "jpeg");
            break;
        case PictureKind::Dib:
            image = DecodeImage(BmpFromDib(picture.Data), "bmp");
            break;
        case PictureKind::Bitmap:
            image = DecodeBitmap(picture);
            break;
        default:
            break;
        }
        // Counted before the null check, so a failed decode counts as 0 pixels.
        const qint64 pixels = qint64(image.width()) * image.height();
        // Null images, failed decodes and pictures larger than the remaining budget are dropped,
        // leaving no trace in the text.
        if (image.isNull() || pixels > PixelBudget)
            return;
        // A picture the note cannot store is refused here rather than lost
        // when the note is saved.
        const QString name = DataUrl(image, picture);
        // A picture that cannot be encoded as PNG is dropped and takes nothing from the budget.
        if (name.isEmpty())
            return;
        // Only pictures actually inserted take from the budget.
        PixelBudget -= pixels;
        InsertPicture(image, picture, name);
    }

    // Pictures are named by data URLs that hold them, so that the stored
    // HTML of the document keeps them. PNG and JPEG keep their own bytes;
    // empty when the picture cannot be encoded (PNG is at most a million
    // pixels wide or high).
    static QString DataUrl(const QImage &image, const Picture &picture)
    {
        QByteArray bytes = picture.Data;
        // PNG and JPEG keep their own bytes and type.
        QByteArray type = picture.Kind == PictureKind::Jpeg ? "jpeg" : "png";
        // Bitmaps and DIBs are encoded as PNG.
        if (picture.Kind != PictureKind::Png && picture.Kind != PictureKind::Jpeg) {
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                return {};
        }
        // The data URL carries the base64 of those bytes.
        return QString::fromLatin1("data:image/" + type + ";base64," + bytes.toBase64());
    }

    void InsertPicture(const QImage &image, const Picture &picture, const QString &name)
    {
        // \picwgoal1440 at \picscalex50 gives 1440 / 15 * 50 / 100 = 48 pixels; without a goal
        // size, the image's own size is scaled.
        const auto extent = [](qint64 goalTwips, int natural, int scale) {
            const double pixels = goalTwips > 0 ? double(goalTwips) / TwipsPerPixel : double(natural);
            return std::clamp(qRound(pixels * scale / 100.0), 1, MaxPictureExtent);
        };
        // The image is registered under its data URL, so the document shows it without decoding
        // the URL again.
        Document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.setName(name);
        // The shown size may differ from the image's own; Qt scales it on display.
        format.setWidth(extent(picture.GoalWidth, image.width(), picture.ScaleX));
        format.setHeight(extent(picture.GoalHeight, image.height(), picture.ScaleY));
        // A picture starts a paragraph, or a table cell, just as text does.
        EnterParagraph();
        Cursor.insertImage(format);
    }

    QTextDocument &Document;
    // The input is held by reference, so it must outlive Read.
    const QByteArray &Input;
    qsizetype Pos = 0;
    // The cursor moves into table cells and back out again; every insertion goes through it.
    QTextCursor Cursor;
    const bool KeepDefaultFont;  // the RTF's defaults go on the text instead

    Group Current;
    // Saved states of the open groups, at most MaxGroupDepth of them.
    std::vector<Group> Stack;
    int DeepDepth = 0;      // groups open past the stack's limit
    Group DeepOuter;        // the state of the last kept group as they began
    int DeepSkipDepth = 0;  // the deep group whose destination is skipped; 0 for none
    Group DeepSkipOuter;    // the state to go back to when it closes
    int SkipCount = 0;      // fallback characters still to skip after \u
    QChar HighSurrogate;    // the first half of a pair, waiting for its second
    // Set when the outermost group closes; Read stops there, and anything after it is ignored.
    bool Finished = false;

    // Text whose font names no code page decodes in this one; \ansicpg and \mac change it.
    int DocumentCodePage = Windows1252;
    // The \deff font number, used for text without \f and by SetDefaultFont.
    int DefaultFont = 0;
    // Font number to entry, filled from the font table.
    std::map<int, FontEntry> Fonts;
    // The number of the font table entry being read, or -1 between entries.
    int FontNumber = -1;
    FontEntry PendingFont;
    // Indexed by colour table position; an entry without components holds no colour.
    std::vector<std::optional<QColor>> Colors;
    QColor PendingColor{0, 0, 0};
    bool PendingColorGiven = false;
    // Decoders by code page, made as they are first needed; null where no codec exists.
    std::map<int, std::unique_ptr<QStringDecoder>> Decoders;

    // Bytes not yet decoded, all in PendingCodePage.
    QByteArray PendingBytes;
    int PendingCodePage = Windows1252;
    // Decoded text not yet sent to its destination.
    QString PendingText;
    // The instruction of the latest field, read at its \fldrslt.
    QString FieldInstruction;

    // The current block is taken, so the next text needs a new one.
    bool NeedNewBlock = false;
    // True once text, or a picture, has reached the current paragraph.
    bool ParagraphHasContent = false;
    // Set by \page and cleared by the next ApplyParagraphFormat.
    bool PageBreakPending = false;
    bool InsetBreak = false;  // a footnote ended the paragraph; text after it starts the next
    // The current shape's text has been read, so its \shprslt is skipped.
    bool ShapeTextRead = false;

    // The list table's definitions, in the order they were read.
    std::vector<ListDef> Lists;
    // Maps each \ls number to a \listid.
    std::map<int, int> OverrideLists;
    // The \listid of the override being read.
    int OverrideListId = 0;
    // One QTextList for each \ls and indent, kept for the whole document.
    std::map<std::pair<int, int>, QTextList *> OverrideListObjects;
    // The old-style list that the next numbered paragraph joins, while the run lasts.
    QTextList *LastNumbering = nullptr;
    std::vector<std::pair<ListPlace, int>> ListPlaces;  // deepening places and their levels

    // The table text is going into, or null outside any table.
    QTextTable *Table = nullptr;
    // The cell the cursor is in.
    int Row = 0;
    int Column = 0;
    // A \cell ended, and the next table text moves one column right.
    bool CellEnded = false;
    // A \row ended, and the next table text moves to the next row.
    bool RowEnded = false;
    std::map<std::pair<int, int>, std::pair<int, int>> Spans;  // first cell -> last row and column
    RunOrigin RunStart[MaxTableColumns];                       // per column: where the current vertical run began
    // The \cellx edges of the current row definition, in twips.
    std::vector<int> RowCellEdges;
    std::vector<CellMerge> RowMerges;  // one per edge
    // Merge marks read since the last \cellx, for the next cell.
    CellMerge PendingMerge;
    std::vector<int> RowShading;  // one per edge: colour table index, 0 for none
    // \clcbpat read since the last \cellx.
    int PendingShading = 0;
    std::vector<int> RowCellBorders;  // one per edge: the sides with a border
    // Cell border sides confirmed since the last \cellx.
    int PendingCellBorders = 0;
    // What \brdrs and the border words after it describe.
    enum class BorderTarget { None, Cell, Paragraph } Border = BorderTarget::None;
    int BorderSides = 0;  // of the paragraph or cell that Border names

    // The latest \sn text inside \background, at most 64 characters.
    QString ShapeName;
    QString ShapeValue;
    QColor PageColor;  // invalid: none given

    // The picture being read; only one is read at a time.
    Picture Pict;
    // Pixels still allowed for the rest of the document's pictures.
    qint64 PixelBudget = MaxDocumentPixels;
};

}  // namespace

namespace {

// Read and ReadKeepingDefaultFont differ only in the flag passed here.
void ReadInto(QTextDocument &document, const QByteArray &rtf, bool keepDefaultFont)
{
    // The undo setting is kept so that it can be restored after the read.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    // The document is emptied before reading, so the read always replaces its content.
    document.clear();
    // One edit block for the whole read: outside one, every insertion lays
    // out its paragraph again, which is quadratic in the paragraph's length.
    QTextCursor edit(&document);
    // Opened on a cursor of its own, separate from the one the reader inserts with.
    edit.beginEditBlock();
    // The temporary reader lives only for this call, so its references to document and input stay
    // valid.
    Reader(document, rtf, keepDefaultFont).Read();
    edit.endEditBlock();
    // Undo is set back to what it was, and the read itself leaves no undo step.
    document.setUndoRedoEnabled(undo);
}

}  // namespace

// The RTF's defaults become the document's default font once reading ends.
void Read(QTextDocument &document, const QByteArray &rtf)
{
    ReadInto(document, rtf, false);
}

// The document's default font is left alone, and the RTF's defaults go onto the text instead.
void ReadKeepingDefaultFont(QTextDocument &document, const QByteArray &rtf)
{
    ReadInto(document, rtf, true);
}

}  // namespace Rtf
