/*
 * Reads TreePad and KeyNote outline files into a flat list of notes and stores them as Notes and
 * Items rows. LineReader splits the bytes into lines and reports progress, ParseTreePad or
 * ParseKeyNote reads each node's header and text, and Outline checks each level and sets Parent to
 * the index of an earlier node. StoreNotes then writes the nodes in list order, so a Parent index
 * always maps to an item ID that has already been inserted.
 */
#include "store/NoteImport.h"

#include "platform/core/OutsideFile.h"
#include "platform/ini/TextFile.h"
#include "platform/richtext/RtfCharacters.h"
#include "store/CsvImport.h"
#include "store/Datamodule.h"
#include "store/ImportRows.h"

#include <algorithm>
#include <array>
#include <optional>

// Plain TreePad text is wrapped in this header; each line follows it escaped and ended by \par,
// and a closing brace ends the text.
const char TreePadRtfHeader[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}}\\viewkind4\\uc1\\pard\\f0\\fs20 ";
// The text a TreePad node gets when its type is neither plain text nor RTF.
const char TreePadEmptyRtf[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 "
                               "Tahoma;}}\\viewkind4\\uc1\\pard\\f0\\fs20\\par}";
// The text of a KeyNote node whose header ends with %- or %%, so no text follows.
const char KeyNoteEmptyRtf[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Tahoma;}}\\viewkind4\\uc1\\pard\\f0\\fs20}";

namespace {
// Lines end at an LF, a CR, or a CR and the LF right after it, as the
// writers of these files differ. A zero byte ends a line's text.
class LineReader {
public:
    // Only references are kept, so the bytes and the callback must outlive the reader.
    LineReader(const QByteArray &bytes, const TNoteReadProgress &progress) : Bytes(bytes), Progress(progress) {}

    // Fewer than two bytes left: nothing that could hold a node.
    bool NearEnd() const { return Pos >= Bytes.size() - 1; }

    // Before each note: how far the reading has come.
    void TellProgress() const
    {
        // The callback may be empty; it gets the current position and the total size.
        if (Progress)
            Progress(Pos, Bytes.size());
    }
    // Reports the whole file as read once parsing has ended.
    void TellRead() const
    {
        if (Progress)
            Progress(Bytes.size(), Bytes.size());
    }

    // Returns nullopt only once Pos has passed the last byte: "a\n" gives "a" then nullopt, while
    // "a\r\r" gives "a", "" and then nullopt.
    std::optional<QByteArray> ReadLine()
    {
        if (Pos >= Bytes.size())
            return std::nullopt;
        qsizetype end = Pos;
        while (end < Bytes.size() && Bytes[end] != '\r' && Bytes[end] != '\n')
            ++end;
        QByteArray line = Bytes.mid(Pos, end - Pos);
        Pos = end + 1;
        // A CR directly followed by an LF counts as one line end, not two.
        if (end < Bytes.size() && Bytes[end] == '\r' && Pos < Bytes.size() && Bytes[Pos] == '\n')
            ++Pos;
        if (const qsizetype zero = line.indexOf('\0'); zero >= 0)
            line.truncate(zero);
        return line;
    }

private:
    const QByteArray &Bytes;
    const TNoteReadProgress &Progress;
    qsizetype Pos = 0;
};

QString TextOf(const QByteArray &line)
{
    return DecodeText(line, TextFallback::Cp1252);
}

// Every end of file inside a node raises here, naming the node's title.
[[noreturn]] void ThrowEndInsideNode(const QString &title)
{
    throw Exception(QStringLiteral("The file ends inside the note \"%1\".").arg(title));
}

QByteArray LineInsideNode(LineReader &in, const QString &title)
{
    auto line = in.ReadLine();
    if (!line)
        ThrowEndInsideNode(title);
    return *line;
}

// toInt fails both on non-digits and on numbers too large for an int, so the digit check tells the
// two apart: "99999999999" is reported as too large and "x1" as not a whole number. The range of
// levels is checked later, by Outline::Add.
int LevelOf(const QByteArray &text, const QString &title)
{
    const QByteArray trimmed = text.trimmed();
    bool ok = false;
    const int level = trimmed.toInt(&ok);
    if (ok)
        return level;
    const QByteArray digits = trimmed.startsWith('-') || trimmed.startsWith('+') ? trimmed.mid(1) : trimmed;
    const bool wholeNumber =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (wholeNumber)
        throw Exception(QStringLiteral("The level \"%1\" of the note \"%2\" is too large: levels go from 0 to %3.")
                            .arg(TextOf(text), title)
                            .arg(MaxNoteLevels - 1));
    throw Exception(
        QStringLiteral("The level \"%1\" of the note \"%2\" is not a whole number.").arg(TextOf(text), title));
}

// Keywords of these files compare without regard to case, as their writers differ.
bool StartsWithKeyword(const QByteArray &line, const char *keyword)
{
    // Compares only the keyword's length of bytes, so "DT=RTF" starts with "dt="; a line shorter
    // than the keyword does not match.
    return line.left(qsizetype(qstrlen(keyword))).compare(keyword, Qt::CaseInsensitive) == 0;
}

bool IsKeyword(const QByteArray &line, const char *keyword)
{
    return line.compare(keyword, Qt::CaseInsensitive) == 0;
}

// Places nodes by their levels: a node's parent is the last node one level up.
class Outline {
public:
    void Add(TNoteNode node)
    {
        // The first node must be at level 0, and each later node at most one level deeper than the
        // one before. Levels 0,1,1,2,0 give the parents -1,0,0,2,-1, while levels 0,2 raise.
        const int deepest = Nodes.isEmpty() ? 0 : Nodes.last().Level + 1;
        if (node.Level < 0 || node.Level >= MaxNoteLevels || node.Level > deepest)
            throw Exception(QStringLiteral("The note \"%1\" has the level %2: levels go from 0 to %3 and each "
                                           "note is at most one level below the one before it.")
                                .arg(node.Title)
                                .arg(node.Level)
                                .arg(MaxNoteLevels - 1));
        // Because a node is never more than one level deeper than the one before it,
        // LastAtLevel[Level-1] has already been set by an earlier node.
        node.Parent = node.Level == 0 ? -1 : LastAtLevel[node.Level - 1];
        LastAtLevel[node.Level] = int(Nodes.size());
        Nodes.append(std::move(node));
    }
    QList<TNoteNode> Nodes;

private:
    // The index in Nodes of the latest node at each level.
    std::array<int, MaxNoteLevels> LastAtLevel{};
};

// Reads lines up to the end marker. Plain lines (no type, or "Text") are escaped into RTF and RTF
// lines are kept as they are. Lines of any other type are read and dropped, and the node gets
// TreePadEmptyRtf.
QByteArray TreePadText(LineReader &in, const QByteArray &type, const QString &title)
{
    static const char endLine[] = "<end node> 5P9i0s8y19Z";
    const bool plain = type.isEmpty() || IsKeyword(type, "Text");
    const bool rtf = IsKeyword(type, "RTF");
    QByteArray text = plain ? QByteArray(TreePadRtfHeader) : QByteArray();
    bool firstLine = true;
    for (QByteArray line = LineInsideNode(in, title); !IsKeyword(line, endLine); line = LineInsideNode(in, title)) {
        if (plain) {
            text += RtfCharacters::EscapedText(TextOf(line)) + "\\par ";
        } else if (rtf) {
            // A line break keeps a control word at a line's end apart from the next line.
            if (!firstLine)
                text += "\r\n";
            text += line;
        }
        firstLine = false;
    }
    if (plain)
        return text + '}';
    return rtf ? text : QByteArray(TreePadEmptyRtf);
}

QList<TNoteNode> ParseTreePad(LineReader &in)
{
    Outline outline;
    QByteArray type;  // carries over to the nodes without a type line
    // Each node is a "<node>" line, a title line, a level line and the text; "dt=" lines before
    // "<node>" set the type.
    for (in.TellProgress(); !in.NearEnd(); in.TellProgress()) {
        bool started = false;
        while (auto line = in.ReadLine()) {
            if (IsKeyword(*line, "<node>")) {
                started = true;
                break;
            }
            if (StartsWithKeyword(*line, "dt="))
                type = line->mid(3);
        }
        if (!started)
            break;  // only blank or type lines after the last node
        TNoteNode node;
        node.Title = TextOf(LineInsideNode(in, QString()));
        node.Level = LevelOf(LineInsideNode(in, node.Title), node.Title);
        node.Text = TreePadText(in, type, node.Title);
        outline.Add(std::move(node));
    }
    return outline.Nodes;
}

// "A&B" gives "AB", "&&" gives "&"; an ampersand in the last place stays.
QString WithoutAccelerators(QString title)
{
    // Removing a character shifts the next one into place i, which the loop then skips, so "&&"
    // keeps one ampersand; the bound is worked out again after each removal.
    for (qsizetype i = 0; i < title.size() - 1; ++i) {
        if (title[i] == u'&')
            title.remove(i, 1);
    }
    return title;
}

// The lines that end a KeyNote node's text; "%%" also ends the file.
bool EndsKeyNoteText(const QByteArray &line)
{
    return line == "%+" || line == "%-" || line == "%" || line == "%%";
}

// Header lines run up to "%:" (text follows), "%-" (no text) or "%%". NN= sets the title and
// resets the level to 0, ND= sets only the title, and LV= sets the level.
QList<TNoteNode> ParseKeyNote(LineReader &in)
{
    Outline outline;
    QString title;  // title and level carry over to the nodes whose header does not set them
    int level = 0;
    QByteArray last;
    // last holds the line that ended the previous node, so a "%%" stops the reading there.
    for (in.TellProgress(); !in.NearEnd() && last != "%%"; in.TellProgress()) {
        bool headerSetTitle = false;
        std::optional<QByteArray> levelText;
        QByteArray end;
        while (auto line = in.ReadLine()) {
            if (*line == "%:" || *line == "%-" || *line == "%%") {
                end = *line;
                break;
            }
            if (StartsWithKeyword(*line, "NN=") || StartsWithKeyword(*line, "ND=")) {
                title = TextOf(line->mid(3));
                headerSetTitle = true;
                if (StartsWithKeyword(*line, "NN="))
                    level = 0;
            } else if (StartsWithKeyword(*line, "LV=")) {
                levelText = line->mid(3);
            }
        }
        // Read once the header is done: the level line may come before the title line.
        if (levelText)
            level = LevelOf(*levelText, WithoutAccelerators(title));
        last = end;
        // The end of the file between two notes, or a closing mark with no note before it.
        if (end.isEmpty() || (end == "%%" && !headerSetTitle))
            break;
        TNoteNode node;
        node.Title = WithoutAccelerators(title);
        node.Level = level;
        if (end == "%:") {
            // Text lines are kept as they are, each ended by CR LF; the line that ends the text
            // goes into last and is not part of the text.
            for (last = LineInsideNode(in, node.Title); !EndsKeyNoteText(last); last = LineInsideNode(in, node.Title))
                node.Text += last + "\r\n";
        } else {
            node.Text = KeyNoteEmptyRtf;
        }
        outline.Add(std::move(node));
    }
    return outline.Nodes;
}
}  // namespace

// An empty file raises Exception. A first line without the kind's signature (a case-sensitive
// contains) raises TBadNoteFormat instead.
QList<TNoteNode> ParseNoteFile(const QByteArray &bytes, TNoteFileKind kind, const TNoteReadProgress &progress)
{
    LineReader in(bytes, progress);
    const auto first = in.ReadLine();
    if (!first)
        throw Exception(QStringLiteral("The file is empty."));
    if (!first->contains(kind == TNoteFileKind::TreePad ? "Treepad" : "GFKNT"))
        throw TBadNoteFormat();
    QList<TNoteNode> nodes = kind == TNoteFileKind::TreePad ? ParseTreePad(in) : ParseKeyNote(in);
    in.TellRead();
    return nodes;
}

QList<TNoteNode> ReadNoteFile(const QString &path, TNoteFileKind kind, const TNoteReadProgress &progress)
{
    // MaxNoteFileBytes is passed to ReadOutsideFile as the size limit.
    return ParseNoteFile(ReadOutsideFile(path, MaxNoteFileBytes), kind, progress);
}

namespace {
// The Mode written to each note's Items row.
constexpr int NoteKind = 1;

// Each note's Notes row is inserted with OwnerID 0 and then pointed at its Items row, because that
// row's ID exists only after the note's ID has been used as its LinkID. Titles are cut to the size
// of the Items Title column. Returns the item IDs in the order of the nodes.
QList<int> StoreAllNotes(db::Connection &connection, const QList<TNoteNode> &nodes)
{
    RowInserter notes(connection, "Notes", {"OwnerID", "Memo"});
    RowInserter items(connection, "Items", {"Mode", "Title", "LinkID", "OwnerID", "CreationDate", "ModificationDate"});
    db::Statement linkNote(connection.Handle(), QStringLiteral("UPDATE Notes SET OwnerID = ? WHERE ID = ?"));
    const int titleLimit = items.Columns()[1].Size;
    QList<int> itemIDs;
    itemIDs.reserve(nodes.size());
    for (const TNoteNode &node : nodes) {
        // Outline always places parents first; this check covers lists that were built some other
        // way.
        if (node.Parent >= itemIDs.size())
            throw Exception(QStringLiteral("The note \"%1\" comes before its parent.").arg(node.Title));
        const TDateTime now = DateTime::Now();
        const int noteID = notes.Insert({0, node.Text});
        const int ownerID = node.Parent < 0 ? 0 : itemIDs[node.Parent];
        const int itemID = items.Insert({NoteKind, CutToLimit(node.Title, titleLimit), noteID, ownerID, now, now});
        linkNote.Execute({itemID, noteID});
        itemIDs.append(itemID);
    }
    return itemIDs;
}
}  // namespace

QList<int> StoreNotes(TDM &dm, const QList<TNoteNode> &nodes)
{
    // The inserts run through WriteInOneTransaction, with the Notes and Items tables named.
    return WriteInOneTransaction(dm.Connection, {&dm.NotesTable, &dm.ItemsTable},
                                 [&] { return StoreAllNotes(dm.Connection, nodes); });
}
