#include "store/Search.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {
// An Items Mode without the folder flag: the kind, and for a folder the kind
// of the pane it was made in.
constexpr int32_t ItemModeBelowClass = 0xFFF;

constexpr char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool IsAscii(QByteArrayView bytes)
{
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Whether ASCII bytes hold the needle, already folded to lower case.
bool HoldsAscii(QByteArrayView bytes, QByteArrayView needle)
{
    const qsizetype length = needle.size();
    if (length == 0 || bytes.size() < length)
        return false;
    const char *text = bytes.data();
    const char first = needle[0];
    for (qsizetype i = 0, last = bytes.size() - length; i <= last; ++i) {
        if (FoldAscii(text[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < length && FoldAscii(text[i + j]) == needle[j])
            ++j;
        if (j == length)
            return true;
    }
    return false;
}

// Letters compared as the readers of their language expect, beyond case:
// the German sharp s as "ss", the Turkish dotted capital and dotless small
// i as "i". Empty for every other letter.
QStringView SpecialFold(char32_t c)
{
    switch (c) {
    case U'\u00DF':
    case U'\u1E9E':
        return u"ss";
    case U'\u0130':
    case U'\u0131':
        return u"i";
    default:
        return {};
    }
}

bool HasSpecialFold(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !SpecialFold(c.unicode()).isEmpty(); });
}

// The text case folded, with the special folds, and for each code unit of
// it the place in the text of the letter it comes from.
struct TFolded {
    QString Text;
    std::vector<qsizetype> Origin;

    explicit TFolded(QStringView text)
    {
        Text.reserve(text.size() + 8);
        Origin.reserve(size_t(text.size()) + 8);
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype start = i;
            char32_t c = text[i++].unicode();
            if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
            if (const QStringView special = SpecialFold(c); !special.isEmpty())
                Append(special, start);
            else
                Append(QStringView(QChar::fromUcs4(QChar::toCaseFolded(c))), start);
        }
    }

    void Append(QStringView folded, qsizetype origin)
    {
        Text += folded;
        Origin.insert(Origin.end(), size_t(folded.size()), origin);
    }

    // Whether a match may begin or end before the folded unit at: only
    // between whole letters of the text.
    bool AtLetter(qsizetype at) const
    {
        return at == 0 || at == Text.size() || Origin[size_t(at)] != Origin[size_t(at - 1)];
    }
};

// Calls found with each non-overlapping match, left to right, until it
// answers false.
template <typename Found> void ForEachMatch(QStringView text, QStringView searchText, Found found)
{
    if (searchText.isEmpty())
        return;
    if (!HasSpecialFold(text) && !HasSpecialFold(searchText)) {
        // Simple case folding keeps the length of every letter, so a match
        // is as long as the text searched for.
        for (qsizetype at = text.indexOf(searchText, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(searchText, at + searchText.size(), Qt::CaseInsensitive))
            if (!found(at, searchText.size()))
                return;
        return;
    }
    const TFolded folded(text);
    const QString needle = TFolded(searchText).Text;
    for (qsizetype at = folded.Text.indexOf(needle); at >= 0;) {
        const qsizetype end = at + needle.size();
        if (!folded.AtLetter(at) || !folded.AtLetter(end)) {
            at = folded.Text.indexOf(needle, at + 1);
            continue;
        }
        const qsizetype start = folded.Origin[size_t(at)];
        const qsizetype stop = end == folded.Text.size() ? text.size() : folded.Origin[size_t(end)];
        if (!found(start, stop - start))
            return;
        at = folded.Text.indexOf(needle, end);
    }
}

bool Contains(QStringView text, QStringView searchText)
{
    bool contains = false;
    ForEachMatch(text, searchText, [&contains](qsizetype, qsizetype) {
        contains = true;
        return false;
    });
    return contains;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == QChar::Nbsp;
}

// Runs of blanks as one space: how notes are compared before they are read.
QString CollapseBlanks(QStringView text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    for (const QChar c : text) {
        if (!IsBlank(c.unicode()))
            collapsed.append(c);
        else if (!collapsed.endsWith(u' '))
            collapsed.append(u' ');
    }
    return collapsed;
}

// The searched text in the forms the byte tests need. Folding maps ASCII
// only onto ASCII, so ASCII bytes can hold the needle only when its folded
// form is ASCII too; then a byte comparison that folds A to Z agrees with
// the folded comparison of the decoded text.
class TNeedle {
public:
    explicit TNeedle(QStringView text)
        : Text(text.toString())
        , Ascii(AsciiFolded(Text))
        , NoteText(CollapseBlanks(Text))
        , NoteAscii(AsciiFolded(NoteText))
    {
        // A note's reader turns line breaks, pictures and paragraph ends into
        // characters its markup does not hold: such a needle is looked for
        // in the read note only.
        for (const QChar c : Text)
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
                c == QChar::ObjectReplacementCharacter)
                ReadNotes = true;
    }

    // Whether plain stored text can hold the needle.
    bool MayBeIn(QByteArrayView bytes) const { return MayBeIn(bytes, Text, Ascii); }

    // Whether a stored note can hold the needle in what a reader sees.
    bool MayBeInNote(QByteArrayView note, QByteArray &buffer) const;

private:
    static std::optional<QByteArray> AsciiFolded(const QString &text)
    {
        const QString folded = TFolded(text).Text;
        for (const QChar c : folded)
            if (c.unicode() >= 0x80)
                return std::nullopt;
        return folded.toLatin1();
    }

    static bool MayBeIn(QByteArrayView bytes, const QString &text, const std::optional<QByteArray> &ascii)
    {
        if (IsAscii(bytes))
            return ascii && HoldsAscii(bytes, *ascii);
        return Contains(QString::fromUtf8(bytes), text);
    }

    QString Text;
    std::optional<QByteArray> Ascii;
    QString NoteText;
    std::optional<QByteArray> NoteAscii;
    bool ReadNotes = false;
};

// The head of a stored note as the rich-text loader looks at it to tell its
// format: its first 64 bytes without a UTF-8 byte-order mark and blanks.
QByteArrayView NoteBeginning(QByteArrayView note)
{
    QByteArrayView head = note.first(std::min<qsizetype>(note.size(), 64));
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    while (!head.isEmpty() && (head.front() == ' ' || (head.front() >= '\t' && head.front() <= '\r')))
        head = head.sliced(1);
    return head;
}

bool StartsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (FoldAscii(text[i]) != prefix[i])
            return false;
    return true;
}

void AppendUtf8(QByteArray &out, char32_t code)
{
    out.append(QString::fromUcs4(&code, 1).toUtf8());
}

// The text of an HTML note outside its tags, entities decoded and runs of
// blanks as one space. It holds everything a reader of the note shows, in
// order, and more (the style sheet, words that tags keep apart), so it can
// rule a needle out, never in. False for an entity it does not know.
bool HtmlText(QByteArrayView html, QByteArray &out)
{
    out.clear();
    out.reserve(html.size());
    const char *p = html.data();
    const char *const end = p + html.size();
    const auto blank = [&out] {
        if (!out.endsWith(' '))
            out.append(' ');
    };
    while (p < end) {
        const char c = *p;
        if (c == '<') {
            const void *close = memchr(p, '>', size_t(end - p));
            p = close ? static_cast<const char *>(close) + 1 : end;
        } else if (c == '&') {
            const char *stop = p + 1;
            while (stop < end && stop - p < 12 && *stop != ';')
                ++stop;
            if (stop >= end || *stop != ';')
                return false;
            const QByteArrayView name(p + 1, stop - p - 1);
            if (name == "lt")
                out.append('<');
            else if (name == "gt")
                out.append('>');
            else if (name == "amp")
                out.append('&');
            else if (name == "quot")
                out.append('"');
            else if (name == "apos")
                out.append('\'');
            else if (name == "nbsp")
                blank();
            else if (name.startsWith('#')) {
                bool ok = false;
                const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
                const uint code = name.sliced(hex ? 2 : 1).toByteArray().toUInt(&ok, hex ? 16 : 10);
                if (!ok || code == 0 || code > QChar::LastValidCodePoint)
                    return false;
                if (IsBlank(char16_t(code)) && code < 0x100)
                    blank();
                else
                    AppendUtf8(out, char32_t(code));
            } else {
                return false;
            }
            p = stop + 1;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            blank();
            ++p;
        } else if (c == '\xC2' && p + 1 < end && p[1] == '\xA0') {
            blank();
            p += 2;
        } else {
            out.append(c);
            ++p;
        }
    }
    return true;
}

bool TNeedle::MayBeInNote(QByteArrayView note, QByteArray &buffer) const
{
    if (ReadNotes)
        return true;
    const QByteArrayView head = NoteBeginning(note);
    if (StartsWithNoCase(head, "<!doctype html") || StartsWithNoCase(head, "<html"))
        return !HtmlText(note, buffer) || MayBeIn(buffer, NoteText, NoteAscii);
    // Plain text that is not ASCII may be read as Windows-1252, and RTF
    // spells letters as escapes: both are read whole.
    if (StartsWithNoCase(head, "{\\rtf") || !IsAscii(note))
        return true;
    return HoldsAscii(note, Ascii ? *Ascii : QByteArray());
}

// The columns of each table, and which of them hold rich text.
struct TSearchTableInfo {
    const char *Name;
    QStringList Columns;
    int32_t RichColumn = -1;
};

const std::array<TSearchTableInfo, SearchTableCount> &TablesInfo()
{
    static const std::array<TSearchTableInfo, SearchTableCount> tables{{
        {"Items", {QStringLiteral("Title"), QStringLiteral("Comment")}},
        {"Notes", {QStringLiteral("Memo")}, 0},
        {"Contacts",
         {QStringLiteral("FirstName"),       QStringLiteral("MiddleName"),     QStringLiteral("LastName"),
          QStringLiteral("PersonalAddress"), QStringLiteral("PersonalPhone"),  QStringLiteral("PersonalWeb"),
          QStringLiteral("PersonalEmail"),   QStringLiteral("PersonalICQ"),    QStringLiteral("Company"),
          QStringLiteral("Department"),      QStringLiteral("Position"),       QStringLiteral("BusinessAddress"),
          QStringLiteral("BusinessPhone"),   QStringLiteral("BusinessWeb"),    QStringLiteral("BusinessEmail"),
          QStringLiteral("BusinessFax"),     QStringLiteral("Memo"),           QStringLiteral("Nickname"),
          QStringLiteral("PersonalMobile"),  QStringLiteral("BusinessMobile"), QStringLiteral("Personal01"),
          QStringLiteral("Personal02"),      QStringLiteral("Business01"),     QStringLiteral("Business02"),
          QStringLiteral("PersonalMemo"),    QStringLiteral("BusinessMemo"),   QStringLiteral("PersonalCity"),
          QStringLiteral("PersonalState"),   QStringLiteral("PersonalZIP"),    QStringLiteral("PersonalCountry"),
          QStringLiteral("BusinessCity"),    QStringLiteral("BusinessState"),  QStringLiteral("BusinessZIP"),
          QStringLiteral("BusinessCountry"), QStringLiteral("Family"),         QStringLiteral("Personal03"),
          QStringLiteral("Personal04"),      QStringLiteral("Business03"),     QStringLiteral("Business04")},
         16},
        {"Alarms", {}},
        {"Links", {QStringLiteral("Link"), QStringLiteral("Memo")}},
    }};
    return tables;
}

// The scan's statement over one table: ID, the owner (or Mode for Items),
// then the searched columns. Built from the fixed names above only.
QString ScanQuery(int32_t table)
{
    const TSearchTableInfo &info = TablesInfo()[table];
    QString sql = table == stItems ? QStringLiteral("SELECT ID, Mode") : QStringLiteral("SELECT ID, OwnerID");
    for (const QString &column : info.Columns)
        sql += QStringLiteral(", \"%1\"").arg(column);
    return sql + QStringLiteral(" FROM %1 ORDER BY ID").arg(QLatin1String(info.Name));
}

constexpr int FirstSearchedColumn = 2;

// The title and Mode of owning items, looked up once per owner in a row.
class TOwnerLookup {
public:
    explicit TOwnerLookup(db::Connection &connection)
        : Query(connection.Handle(), QStringLiteral("SELECT Title, Mode FROM Items WHERE ID = ?"))
    {
    }

    bool Find(int32_t id, TSearchHit &hit)
    {
        if (id != LastID) {
            LastID = id;
            Query.Bind(1, id);
            Found = Query.Step();
            Title = Found ? Query.ColumnText(0) : QString();
            Mode = Found ? int32_t(Query.ColumnInt64(1)) : 0;
            Query.Reset();
        }
        hit.Title = Title;
        hit.OwnerMode = Mode;
        return Found;
    }

private:
    db::Statement Query;
    int64_t LastID = -1;  // no ID
    bool Found = false;
    QString Title;
    int32_t Mode = 0;
};

}  // namespace

std::vector<TSelection> FindMatches(QStringView text, QStringView searchText)
{
    std::vector<TSelection> matches;
    ForEachMatch(text, searchText, [&matches](qsizetype start, qsizetype length) {
        matches.push_back({int32_t(start), int32_t(length)});
        return true;
    });
    return matches;
}

bool NoteMayHold(QByteArrayView noteBytes, QStringView searchText)
{
    QByteArray buffer;
    return !searchText.isEmpty() && TNeedle(searchText).MayBeInNote(noteBytes, buffer);
}

const QStringList &SearchColumns(int32_t table)
{
    return TablesInfo().at(size_t(table)).Columns;
}

int64_t SearchRowCount(db::Connection &connection)
{
    db::Statement count(connection.Handle(),
                        QStringLiteral("SELECT (SELECT COUNT(*) FROM Items) + (SELECT COUNT(*) FROM Notes) + "
                                       "(SELECT COUNT(*) FROM Contacts) + (SELECT COUNT(*) FROM Links)"));
    return count.Step() ? count.ColumnInt64(0) : 0;
}

bool SearchDatabase(db::Connection &connection, const TSearchScan &scan)
{
    if (scan.Text.isEmpty())
        return true;
    const TNeedle needle(scan.Text);
    QByteArray noteBuffer;
    TOwnerLookup owners(connection);
    int64_t rowsDone = 0;
    TSearchHit hit;
    for (int32_t table : {stItems, stNotes, stContacts, stLinks}) {
        const TSearchTableInfo &info = TablesInfo()[table];
        db::Statement rows(connection.Handle(), ScanQuery(table));
        while (rows.Step()) {
            const int32_t owner = int32_t(rows.ColumnInt64(table == stItems ? 0 : 1));
            // A shut item keeps only its title searchable, as the tree shows it.
            const int32_t fields = !scan.Shut.contains(owner) ? int32_t(info.Columns.size()) : table == stItems ? 1 : 0;
            for (int32_t field = 0; field < fields; ++field) {
                const int column = FirstSearchedColumn + field;
                const bool rich = field == info.RichColumn;
                const QByteArrayView bytes = rows.ColumnBytes(column);
                if (bytes.isEmpty() ||
                    (rich ? !scan.NoteText || !needle.MayBeInNote(bytes, noteBuffer) : !needle.MayBeIn(bytes)))
                    continue;
                const QString text = rich ? scan.NoteText(bytes.toByteArray()) : QString::fromUtf8(bytes);
                hit.Selections = FindMatches(text, scan.Text);
                if (hit.Selections.empty())
                    continue;
                hit.ID = int32_t(rows.ColumnInt64(0));
                hit.Table = table;
                hit.Field = field;
                if (table == stItems) {
                    const int32_t mode = int32_t(rows.ColumnInt64(1));
                    hit.OwnerID = hit.ID;
                    hit.Kind = mode & ItemModeBelowClass;
                    hit.Title = rows.ColumnText(FirstSearchedColumn);
                    hit.OwnerMode = mode;
                } else {
                    hit.OwnerID = owner;
                    hit.Kind = table;
                    if (!owners.Find(hit.OwnerID, hit))
                        continue;
                }
                if (scan.Found)
                    scan.Found(hit);
            }
            ++rowsDone;
            if (scan.RowDone)
                scan.RowDone(rowsDone);
            // Whatever the callbacks did, nothing is read past a stop: the
            // file may be closed by now.
            if (scan.Stopped && scan.Stopped())
                return false;
        }
    }
    return true;
}
