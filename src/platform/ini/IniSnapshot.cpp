/*
 * Reads an ini file once into Text and indexes it for repeated lookups. The constructor records
 * each section's lines as a view into Text. KeysOf splits a section into keys only when a lookup
 * first reaches it, then keeps them, so later ReadString calls cost two hash lookups.
 */
#include "platform/ini/IniSnapshot.h"

#include "platform/core/Exception.h"
#include "platform/core/OutsideFile.h"
#include "platform/ini/TextFile.h"

namespace {

constexpr qsizetype MaxValueLength = 2047;

// Takes at most 2047 UTF-16 units; a cut between the halves of a surrogate pair also drops the
// lone high half, leaving 2046.
QString Cut(QStringView value)
{
    QString text = value.left(MaxValueLength).toString();
    if (!text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

}  // namespace

TIniSnapshot::TIniSnapshot(const QString &fileName, TextFallback fallback)
{
    const OutsideFileRead read = ReadOutsideFileIfSafe(fileName, MaxFileBytes);
    if (read.Status == OutsideFileStatus::NotRegular || read.Status == OutsideFileStatus::TooLarge)
        throw Exception(OutsideFileProblem(fileName, read, MaxFileBytes));
    Text = DecodeText(read.Bytes, fallback);
    const QStringView text(Text);
    Section *current = nullptr;  // the first section of its name, whose lines run on
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        // Each line runs through its line break; a last line without one ends with the text.
        end = end < 0 ? text.size() : end + 1;
        const QStringView trimmed = text.mid(start, end - start).trimmed();
        const qsizetype close = trimmed.startsWith(u'[') ? trimmed.lastIndexOf(u']') : -1;
        if (close >= 0) {
            if (current)
                current->Lines = QStringView(current->Lines.data(), text.data() + start);
            // Only the first section of a name is read, as a lookup finds it first.
            const QString name = trimmed.mid(1, close - 1).trimmed().toString().toLower();
            // A repeated name leaves current null, so the lines under it belong to no section; a
            // new section starts empty, right after its header line.
            current = Sections.contains(name)
                          ? nullptr
                          : &Sections.insert(name, {QStringView(text.data() + end, qsizetype(0)), {}}).value();
        }
        start = end;
    }
    if (current)
        current->Lines = QStringView(current->Lines.data(), text.data() + text.size());
}

const QHash<QString, QStringView> &TIniSnapshot::KeysOf(Section &section) const
{
    if (section.Keys)
        return *section.Keys;
    QHash<QString, QStringView> &keys = section.Keys.emplace();
    for (QStringView line : section.Lines.split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        // The key ends at the first "=", so "a=b=c" gives key a and value b=c.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || trimmed.startsWith(u';') || trimmed.startsWith(u'['))
            continue;
        const QString key = line.left(equals).trimmed().toString().toLower();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

QString TIniSnapshot::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const auto found = Sections.find(section.trimmed().toLower());
    if (found == Sections.end())
        return def;
    const QHash<QString, QStringView> &keys = KeysOf(*found);
    // Only a missing section or key gives def; a key with nothing after "=" reads as empty.
    const auto value = keys.constFind(key.trimmed().toLower());
    return value == keys.constEnd() ? def : Cut(*value);
}
