#include "platform/richtext/RichText.h"

#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCharacters.h"

#include <QStringDecoder>
#include <QTextDocument>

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
    const QString text = utf8(value);
    if (!utf8.hasError())
        return text;
    QString fallback;
    fallback.reserve(value.size());
    for (const char byte : value)
        fallback += ByteText(byte);
    return fallback;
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

QByteArray SaveDocument(const QTextDocument &document)
{
    return document.toHtml().toUtf8();
}

void LoadDocument(QTextDocument &document, const QByteArray &value)
{
    switch (DetectFormat(value)) {
    case Format::Empty:
        document.clear();
        break;
    case Format::Html:
        document.setHtml(QString::fromUtf8(value));
        break;
    case Format::Rtf:
        if (const RtfReader &reader = InstalledRtfReader())
            reader(document, value);
        else
            Rtf::Read(document, value);
        break;
    case Format::PlainText:
        document.setPlainText(PlainText(value));
        break;
    }
}

void SetRtfReader(RtfReader reader)
{
    InstalledRtfReader() = std::move(reader);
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
