#include "platform/richtext/RichText.h"

#include "platform/ini/TextFile.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCharacters.h"

#include <QRegularExpression>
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

// Text has no NUL bytes and few control characters besides tabs, line and
// page ends and the end-of-file mark of old editors; pictures, archives and
// programs have both early on.
bool IsText(const QByteArray &bytes)
{
    if (QStringConverter::encodingForData(bytes))  // a byte-order mark
        return true;
    const QByteArray head = bytes.left(64 * 1024);
    qsizetype controls = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return false;
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != '\v' &&
            byte != 0x1A && byte != 0x1B)
            ++controls;
    }
    return controls * 100 <= head.size();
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
