/*
 * Wraps a MyThes library object that reads a thesaurus index and data file pair, and turns its
 * answers into Qt strings. The constructor keeps the library only when both files exist and the
 * library reports an encoding, which Available then tells. LookUp goes through LookUpExactly,
 * which encodes the word into that encoding and decodes each returned definition and synonym.
 * FindInstalled searches one fixed folder.
 */
#include "platform/thesaurus/Thesaurus.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <mythes.hxx>

TThesaurus::TThesaurus(const QString &indexPath, const QString &dataPath)
{
    if (!QFile::exists(indexPath) || !QFile::exists(dataPath))
        return;
    Library =
        std::make_unique<MyThes>(QFile::encodeName(indexPath).constData(), QFile::encodeName(dataPath).constData());
    const char *encoding = Library->get_th_encoding();
    // A null answer reads as no encoding, which drops the library below.
    Encoding = encoding ? QString::fromLatin1(encoding) : QString();
    // A file the library could not read leaves it without an encoding.
    if (Encoding.isEmpty())
        Library.reset();
}

TThesaurus::~TThesaurus() = default;

bool TThesaurus::Available() const
{
    return Library != nullptr;
}

QList<TThesaurus::Meaning> TThesaurus::LookUp(const QString &word) const
{
    QList<Meaning> meanings = LookUpExactly(word);
    // Only a word that changes when lowered gets a second lookup: "House" also tries "house",
    // while "house" is looked up once.
    if (meanings.isEmpty() && word != word.toLower())
        meanings = LookUpExactly(word.toLower());
    return meanings;
}

QList<TThesaurus::Meaning> TThesaurus::LookUpExactly(const QString &word) const
{
    QList<Meaning> meanings;
    if (!Library || word.isEmpty())
        return meanings;
    QStringEncoder encode(Encoding.toLatin1().constData());
    QStringDecoder decode(Encoding.toLatin1().constData());
    if (!encode.isValid() || !decode.isValid())
        return meanings;
    const QByteArray key = encode(word);
    mentry *entries = nullptr;
    // The key's length is its byte length in the file's encoding, which can differ from the word's
    // character count.
    const int count = Library->Lookup(key.constData(), int(key.size()), &entries);
    for (int i = 0; i < count; ++i) {
        Meaning meaning;
        meaning.Definition = decode(QByteArray(entries[i].defn ? entries[i].defn : ""));
        for (int s = 0; s < entries[i].count; ++s)
            meaning.Synonyms.append(decode(QByteArray(entries[i].psyns[s])));
        meanings.append(meaning);
    }
    if (count > 0)
        Library->CleanUpAfterLookup(&entries, count);
    return meanings;
}

QString TThesaurus::FindInstalled()
{
    const QDir folder(QStringLiteral("/usr/share/mythes"));
    // Sorted by name, so the first English index in alphabetical order whose ".dat" partner exists
    // wins; chopped(4) strips ".idx".
    const QStringList found = folder.entryList({QStringLiteral("th_en_*.idx")}, QDir::Files, QDir::Name);
    for (const QString &index : found) {
        QString path = folder.filePath(index);
        if (QFile::exists(path.chopped(4) + QStringLiteral(".dat")))
            return path;
    }
    return QString();
}
