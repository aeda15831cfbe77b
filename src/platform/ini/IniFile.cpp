#include "platform/ini/IniFile.h"

#include "platform/core/ByteSizes.h"
#include "platform/core/Exception.h"
#include "platform/core/OutsideFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <optional>
#include <sys/stat.h>

struct TIniLine {
    QString Text;
    QString End;  // "\r\n", "\n", or empty for a last line without a break
};

// The file as lines, each with its own break, so that a write puts every
// line it does not change back as it was.
struct TIniDocument {
    QList<TIniLine> Lines;
    QString NewLineEnd = QStringLiteral("\n");
    bool Utf8Bom = false;
    // Refused as a whole (read as empty, never written over); says why.
    QString Damage;
};

namespace {
// Longest text a read returns, as the Windows profile functions cut it.
constexpr qsizetype MaxValueLength = 2047;

using Line = TIniLine;
using Document = TIniDocument;

struct Section {
    qsizetype Header;
    qsizetype End;  // one past its last line
};

// Views into the line it was read from.
struct Entry {
    QStringView Key;
    QStringView Value;
    qsizetype ValueStart;  // where the value begins in the raw line
};

bool Same(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Nothing a settings or language file holds comes near these; beyond them
// the file is damaged, and it is neither read nor written over.
constexpr qint64 MaxFileBytes = 16 * Megabyte;
constexpr qsizetype MaxLineLength = 64 * Kilobyte;

// Tells one version of the file from another without reading it: a save
// puts a new file in place, so its inode changes with every write.
struct FileStamp {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified = {};
    timespec Changed = {};

    bool operator==(const FileStamp &other) const
    {
        return Exists == other.Exists && Device == other.Device && Inode == other.Inode && Size == other.Size &&
               Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec &&
               Changed.tv_sec == other.Changed.tv_sec && Changed.tv_nsec == other.Changed.tv_nsec;
    }
};

FileStamp StampOf(const QString &path)
{
    struct stat info = {};
    FileStamp stamp;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Device = info.st_dev;
    stamp.Inode = info.st_ino;
    stamp.Size = info.st_size;
    stamp.Modified = info.st_mtim;
    stamp.Changed = info.st_ctim;
    return stamp;
}

Document DamagedDocument(const QString &damage)
{
    Document doc;
    doc.Damage = damage;
    return doc;
}

Document Load(const QString &path, TextFallback fallback)
{
    const OutsideFileRead read = ReadOutsideFileIfSafe(path, MaxFileBytes);
    switch (read.Status) {
    case OutsideFileStatus::Read:
        break;
    case OutsideFileStatus::NotRegular:
        return DamagedDocument(QStringLiteral("not a regular file"));
    case OutsideFileStatus::TooLarge:
        return DamagedDocument(QStringLiteral("too long to be settings"));
    case OutsideFileStatus::Missing:
    case OutsideFileStatus::Unreadable:
        return {};
    }
    Document doc;
    const QByteArray &bytes = read.Bytes;
    doc.Utf8Bom = bytes.startsWith("\xEF\xBB\xBF");
    const QString text = DecodeText(bytes, fallback);
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype lf = text.indexOf(u'\n', start);
        if (lf < 0) {
            if (text.size() - start > MaxLineLength)
                return DamagedDocument(QStringLiteral("too long to be settings"));
            doc.Lines.append({text.mid(start), QString()});
            break;
        }
        if (lf - start > MaxLineLength)
            return DamagedDocument(QStringLiteral("too long to be settings"));
        const bool crlf = lf > start && text[lf - 1] == u'\r';
        // Shared, not made anew for each line.
        static const QString CrLf = QStringLiteral("\r\n");
        static const QString Lf = QStringLiteral("\n");
        doc.Lines.append({text.mid(start, (crlf ? lf - 1 : lf) - start), crlf ? CrLf : Lf});
        start = lf + 1;
    }
    if (!doc.Lines.isEmpty() && !doc.Lines.first().End.isEmpty())
        doc.NewLineEnd = doc.Lines.first().End;
    return doc;
}

void Save(const Document &doc, const QString &path)
{
    QString text;
    for (const Line &line : doc.Lines)
        text += line.Text + line.End;
    WriteFileSafely(path, (doc.Utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8());
}

std::optional<QStringView> HeaderName(QStringView text)
{
    const QStringView line = text.trimmed();
    if (!line.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = line.lastIndexOf(u']');
    if (close < 0)
        return std::nullopt;
    return line.mid(1, close - 1).trimmed();
}

bool IsComment(QStringView text)
{
    return text.trimmed().startsWith(u';');
}

std::optional<Entry> EntryOf(QStringView text)
{
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0 || IsComment(text) || text.trimmed().startsWith(u'['))
        return std::nullopt;
    qsizetype valueStart = equals + 1;
    while (valueStart < text.size() && text[valueStart].isSpace())
        ++valueStart;
    return Entry{text.left(equals).trimmed(), text.mid(valueStart).trimmed(), valueStart};
}

std::optional<Section> FindSection(const Document &doc, QStringView name)
{
    const QStringView wanted = name.trimmed();
    for (qsizetype i = 0; i < doc.Lines.size(); ++i) {
        const auto header = HeaderName(doc.Lines[i].Text);
        if (!header || !Same(*header, wanted))
            continue;
        qsizetype end = i + 1;
        while (end < doc.Lines.size() && !HeaderName(doc.Lines[end].Text))
            ++end;
        return Section{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> FindKey(const Document &doc, const Section &section, QStringView key)
{
    const QStringView wanted = key.trimmed();
    for (qsizetype i = section.Header + 1; i < section.End; ++i) {
        const auto entry = EntryOf(doc.Lines[i].Text);
        if (entry && Same(entry->Key, wanted))
            return i;
    }
    return std::nullopt;
}

// The entries of the first section of that name, each key once.
QList<Entry> Entries(const Document &doc, const QString &section)
{
    QList<Entry> entries;
    QSet<QString> seen;
    const auto found = FindSection(doc, section);
    for (qsizetype i = found ? found->Header + 1 : 0; found && i < found->End; ++i) {
        const auto entry = EntryOf(doc.Lines[i].Text);
        if (!entry)
            continue;
        const QString key = entry->Key.toString().toCaseFolded();
        if (!seen.contains(key)) {
            seen.insert(key);
            entries.append(*entry);
        }
    }
    return entries;
}

QString Cut(const QString &value)
{
    QString text = value.left(MaxValueLength);
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

// Above the largest base read, so it ends any number.
constexpr int NotADigit = 99;

int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return NotADigit;
}

// Decimal, or hexadecimal after "0x" up to 32 bits; nothing else.
std::optional<int> ParseInteger(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    const bool hex = text.startsWith(u"0x", Qt::CaseInsensitive);
    if (hex)
        text = text.mid(2);
    const int base = hex ? 16 : 10;
    const qint64 limit = hex ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        const int digit = DigitValue(c);
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    const quint32 bits = static_cast<quint32>(value);
    return static_cast<int>(negative ? 0u - bits : bits);
}

void TerminateLastLine(Document &doc)
{
    if (!doc.Lines.isEmpty() && doc.Lines.last().End.isEmpty())
        doc.Lines.last().End = doc.NewLineEnd;
}

Section EnsureSection(Document &doc, const QString &name)
{
    if (const auto found = FindSection(doc, name))
        return *found;
    TerminateLastLine(doc);
    if (!doc.Lines.isEmpty() && !doc.Lines.last().Text.trimmed().isEmpty())
        doc.Lines.append({QString(), doc.NewLineEnd});
    doc.Lines.append({u'[' + name.trimmed() + u']', doc.NewLineEnd});
    return Section{doc.Lines.size() - 1, doc.Lines.size()};
}

// After the section's last line that is neither blank nor a comment, so a
// new key joins its section rather than the comment above the next one.
qsizetype InsertionPoint(const Document &doc, const Section &section)
{
    qsizetype at = section.Header + 1;
    for (qsizetype i = at; i < section.End; ++i) {
        const QString &text = doc.Lines[i].Text;
        if (!text.trimmed().isEmpty() && !IsComment(text))
            at = i + 1;
    }
    return at;
}

void SetValue(Document &doc, const QString &section, const QString &key, const QString &value)
{
    const Section found = EnsureSection(doc, section);
    if (const auto line = FindKey(doc, found, key)) {
        QString &text = doc.Lines[*line].Text;
        text = text.left(EntryOf(text)->ValueStart) + value;
        return;
    }
    const qsizetype at = InsertionPoint(doc, found);
    if (at == doc.Lines.size())
        TerminateLastLine(doc);
    doc.Lines.insert(at, {key.trimmed() + u'=' + value, doc.NewLineEnd});
}

bool HasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Stored raw, a line break would start a new line (a key or a section of its
// own) and a key holding "=" or starting like a section or a comment would
// not be read back: such writes are refused rather than corrupting the file.
bool Storable(const QString &section, const QString &key, const QString &value)
{
    const QString trimmedKey = key.trimmed();
    return !HasLineBreak(section) && !HasLineBreak(key) && !HasLineBreak(value) && !key.contains(u'=') &&
           !trimmedKey.startsWith(u'[') && !trimmedKey.startsWith(u';');
}
}  // namespace

// Names compare without case: they are kept case-folded.
QString Folded(QStringView name)
{
    return name.trimmed().toString().toCaseFolded();
}

namespace {
// A hash of a name that ignores case as Same() does, each character folded
// on the way, so that indexing a large file makes no string per key.
quint32 FoldedHash(QStringView name, qsizetype seed)
{
    quint32 hash = 2166136261u ^ quint32(seed);
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        c = c < 0x80 ? (c >= u'A' && c <= u'Z' ? c + 32 : c) : QChar::toCaseFolded(c);
        hash = (hash ^ quint32(c)) * 16777619u;
    }
    return hash;
}
}  // namespace

struct TIniFile::Cache {
    Document Doc;
    FileStamp Stamp;
    bool Loaded = false;
    bool Holding = false;
    bool Held = false;  // Doc holds writes the file does not have yet

    // What a read finds without a scan, made at the first read after the
    // document changed: the lines of the first section of each name
    // (case-folded), and an open-addressed table of the first line of each
    // key in those sections, by a hash of the key and its section's header.
    bool Indexed = false;
    QHash<QString, Section> Sections;
    struct KeySlot {
        quint32 Hash = 0;
        qint32 Line = -1;  // none
    };
    std::vector<KeySlot> Keys;

    void Changed() { Indexed = false; }

    void Index()
    {
        if (Indexed)
            return;
        Sections.clear();
        size_t capacity = 16;
        while (capacity < 2 * size_t(Doc.Lines.size()))
            capacity *= 2;
        Keys.assign(capacity, KeySlot());
        QString open;  // the first section of its name being read, if any
        qsizetype header = -1;
        for (qsizetype i = 0; i < Doc.Lines.size(); ++i) {
            const QString &text = Doc.Lines[i].Text;
            if (const auto name = HeaderName(text)) {
                Close(open, header, i);
                QString folded = Folded(*name);
                if (Sections.contains(folded)) {
                    header = -1;
                    open.clear();
                } else {
                    Sections.insert(folded, Section{i, i + 1});
                    header = i;
                    open = std::move(folded);
                }
            } else if (header >= 0) {
                if (const auto entry = EntryOf(text))
                    AddKey(entry->Key, header, i);
            }
        }
        Close(open, header, Doc.Lines.size());
        Indexed = true;
    }

    std::optional<qsizetype> FindKey(const Section &section, QStringView key) const
    {
        const quint32 hash = FoldedHash(key, section.Header);
        const size_t mask = Keys.size() - 1;
        for (size_t at = hash & mask; Keys[at].Line >= 0; at = (at + 1) & mask) {
            const KeySlot &slot = Keys[at];
            if (slot.Hash == hash && slot.Line > section.Header && slot.Line < section.End && KeyAt(slot.Line, key))
                return slot.Line;
        }
        return std::nullopt;
    }

private:
    void Close(const QString &name, qsizetype header, qsizetype end)
    {
        if (header >= 0)
            Sections[name].End = end;
    }

    bool KeyAt(qsizetype line, QStringView key) const { return Same(EntryOf(Doc.Lines[line].Text)->Key, key); }

    // The first line of a key in its section wins.
    void AddKey(QStringView key, qsizetype header, qsizetype line)
    {
        const quint32 hash = FoldedHash(key, header);
        const size_t mask = Keys.size() - 1;
        size_t at = hash & mask;
        for (; Keys[at].Line >= 0; at = (at + 1) & mask)
            if (Keys[at].Hash == hash && Keys[at].Line > header && KeyAt(Keys[at].Line, key))
                return;
        Keys[at] = KeySlot{hash, qint32(line)};
    }
};

TIniFile::TIniFile(const QString &fileName, Fallback fallback)
    : Path(fileName), CodePage(fallback), Cached(std::make_shared<Cache>())
{
}

// Read once; read again only when the file on disk is another one than the
// one read (another writer, a restore).
const Document &TIniFile::Current() const
{
    if (Cached->Holding && Cached->Loaded)
        return Cached->Doc;
    const FileStamp stamp = StampOf(Path);
    if (!Cached->Loaded || !(stamp == Cached->Stamp)) {
        Cached->Doc = Load(Path, CodePage);
        Cached->Stamp = stamp;
        Cached->Loaded = true;
        Cached->Changed();
    }
    return Cached->Doc;
}

void TIniFile::Store(const Document &doc)
{
    if (!doc.Damage.isEmpty())
        throw Exception(QStringLiteral("Unable to write to %1: the file is damaged (%2) and is kept as it is")
                            .arg(Path, doc.Damage));
    if (Cached->Holding) {
        Cached->Doc = doc;
        Cached->Held = true;
        Cached->Changed();
        return;
    }
    try {
        Save(doc, Path);
    } catch (...) {
        Cached->Loaded = false;
        throw;
    }
    Cached->Doc = doc;
    Cached->Stamp = StampOf(Path);
    Cached->Changed();
}

void TIniFile::HoldWrites()
{
    Current();
    Cached->Holding = true;
}

void TIniFile::WriteHeld()
{
    Cached->Holding = false;
    if (!Cached->Held)
        return;
    Cached->Held = false;
    const Document held = Cached->Doc;
    Store(held);
}

std::optional<QString> TIniFile::Lookup(const QString &section, const QString &key) const
{
    const Document &doc = Current();
    Cached->Index();
    const auto found = Cached->Sections.constFind(Folded(section));
    if (found == Cached->Sections.constEnd())
        return std::nullopt;
    const auto line = Cached->FindKey(*found, key.trimmed());
    if (!line)
        return std::nullopt;
    return EntryOf(doc.Lines[*line].Text)->Value.toString();
}

TIniFile::Fallback TIniFile::FallbackFor(const QString &fileName)
{
    const QString name = QFileInfo(fileName).completeBaseName();
    const bool cyrillic =
        name.contains("russian", Qt::CaseInsensitive) || name.contains("ukrainian", Qt::CaseInsensitive);
    return cyrillic ? Fallback::Cp1251 : Fallback::Cp1252;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const auto value = Lookup(section, key);
    return value ? Cut(*value) : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const auto value = Lookup(section, key);
    return value ? ParseInteger(*value).value_or(def) : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (!Storable(section, key, value))
        ThrowUnableToWrite(Path);
    Document doc = Current();
    SetValue(doc, section, key, value);
    Store(doc);
}

void TIniFile::WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    for (const auto &[key, value] : values)
        if (!Storable(section, key, value))
            ThrowUnableToWrite(Path);
    Document doc = Current();
    for (const auto &[key, value] : values)
        SetValue(doc, section, key, value);
    Store(doc);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString &section) const
{
    Current();
    Cached->Index();
    return Cached->Sections.contains(Folded(section));
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return Lookup(section, key).has_value();
}

QStringList TIniFile::ReadSections() const
{
    const Document &doc = Current();
    QStringList names;
    for (const Line &line : doc.Lines) {
        const auto name = HeaderName(line.Text);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(name->toString());
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    const Document &doc = Current();
    QStringList keys;
    for (const Entry &entry : Entries(doc, section))
        keys.append(entry.Key.toString());
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    const Document &doc = Current();
    QStringList lines;
    for (const Entry &entry : Entries(doc, section))
        lines.append(entry.Key.toString() + u'=' + Cut(entry.Value.toString()));
    return lines;
}

void TIniFile::EraseSection(const QString &section)
{
    Document doc = Current();
    bool erased = false;
    // Every section of that name goes, so that none shows through afterwards.
    while (const auto found = FindSection(doc, section)) {
        doc.Lines.remove(found->Header, found->End - found->Header);
        erased = true;
    }
    if (erased)
        Store(doc);
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    Document doc = Current();
    const auto found = FindSection(doc, section);
    bool deleted = false;
    for (qsizetype i = found ? found->End - 1 : -1; found && i > found->Header; --i) {
        const auto entry = EntryOf(doc.Lines[i].Text);
        if (entry && Same(entry->Key, key.trimmed())) {
            doc.Lines.remove(i);
            deleted = true;
        }
    }
    if (deleted)
        Store(doc);
}

void TIniFile::EnsureSection(const QString &section)
{
    if (HasLineBreak(section))
        ThrowUnableToWrite(Path);
    Document doc = Current();
    if (FindSection(doc, section))
        return;
    ::EnsureSection(doc, section);
    Store(doc);
}
