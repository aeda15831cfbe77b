#include "platform/richtext/RichText.h"

#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCharacters.h"

#include <QSet>
#include <QStringDecoder>
#include <QTextDocument>
#include <algorithm>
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

// Groups whose text is not part of the document.
bool IsSkippedDestination(const QByteArray &word)
{
    static const QSet<QByteArray> words{"fonttbl",
                                        "colortbl",
                                        "stylesheet",
                                        "info",
                                        "pict",
                                        "object",
                                        "header",
                                        "headerl",
                                        "headerr",
                                        "headerf",
                                        "footer",
                                        "footerl",
                                        "footerr",
                                        "footerf",
                                        "footnote",
                                        "themedata",
                                        "colorschememapping",
                                        "datastore",
                                        "latentstyles",
                                        "listtable",
                                        "listoverridetable",
                                        "rsidtbl",
                                        "generator",
                                        "xmlnstbl",
                                        "fldinst",
                                        "filetbl",
                                        "revtbl",
                                        "mmathPr",
                                        "userprops",
                                        "nonshppict",
                                        "bkmkstart",
                                        "bkmkend"};
    return words.contains(word);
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

class RtfTextReader {
public:
    explicit RtfTextReader(const QByteArray &rtf) : Rtf(rtf) {}

    QString Read()
    {
        while (Pos < Rtf.size()) {
            const char c = Rtf[Pos];
            if (c == '{') {
                Stack.push_back(Current);
                ++Pos;
            } else if (c == '}') {
                if (!Stack.empty()) {
                    Current = Stack.back();
                    Stack.pop_back();
                }
                ++Pos;
            } else if (c == '\\') {
                ++Pos;
                ReadControl();
            } else {
                if (c != '\r' && c != '\n')
                    Emit(ByteText(c));
                ++Pos;
            }
        }
        return Text;
    }

private:
    struct Group {
        bool Skip = false;
        int UnicodeSkip = 1;  // characters that stand in for each \u character
    };

    void Emit(const QString &text)
    {
        if (Current.Skip)
            return;
        if (PendingSkip > 0) {
            --PendingSkip;
            return;
        }
        Text += text;
    }

    void ReadControl()
    {
        if (Pos >= Rtf.size())
            return;
        const char c = Rtf[Pos];
        if (!IsLetter(c)) {
            ++Pos;
            ReadSymbol(c);
            return;
        }
        const qsizetype start = Pos;
        while (Pos < Rtf.size() && IsLetter(Rtf[Pos]))
            ++Pos;
        const QByteArray word = Rtf.mid(start, Pos - start);
        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        if (Pos < Rtf.size() && Rtf[Pos] == '-' && Pos + 1 < Rtf.size() && IsDigit(Rtf[Pos + 1])) {
            negative = true;
            ++Pos;
        }
        while (Pos < Rtf.size() && IsDigit(Rtf[Pos])) {
            hasParameter = true;
            parameter = std::min(parameter * 10 + (Rtf[Pos] - '0'), 1LL << 40);
            ++Pos;
        }
        if (negative)
            parameter = -parameter;
        if (Pos < Rtf.size() && Rtf[Pos] == ' ')
            ++Pos;
        ApplyWord(word, hasParameter, parameter);
    }

    void ReadSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Emit(QString(QLatin1Char(c)));
            break;
        case '~':
            Emit(QString(QChar(0x00A0)));
            break;
        case '*':
            Current.Skip = true;
            break;
        case '\'': {
            const int high = Pos < Rtf.size() ? HexValue(Rtf[Pos]) : -1;
            const int low = Pos + 1 < Rtf.size() ? HexValue(Rtf[Pos + 1]) : -1;
            if (high < 0 || low < 0)
                break;
            Pos += 2;
            Emit(ByteText(char(high * 16 + low)));
            break;
        }
        case '\r':
        case '\n':
            Emit(QStringLiteral("\n"));
            break;
        default:
            break;
        }
    }

    void ApplyWord(const QByteArray &word, bool hasParameter, long long parameter)
    {
        if (word == "par" || word == "line" || word == "row")
            Emit(QStringLiteral("\n"));
        else if (word == "tab" || word == "cell")
            Emit(QStringLiteral("\t"));
        else if (word == "u" && hasParameter)
            EmitUnicode(parameter);
        else if (word == "uc" && hasParameter)
            Current.UnicodeSkip = int(std::clamp(parameter, 0LL, 16LL));
        else if (word == "bin" && hasParameter)
            Pos += qsizetype(std::clamp(parameter, 0LL, (long long)(Rtf.size() - Pos)));
        else if (IsSkippedDestination(word))
            Current.Skip = true;
    }

    void EmitUnicode(long long code)
    {
        if (code < 0)
            code += 65536;
        const char32_t character = char32_t(code);
        if (code > 0 && code < 0x110000 && !(code >= 0xD800 && code < 0xE000))
            Emit(QString::fromUcs4(&character, 1));
        if (!Current.Skip)
            PendingSkip = Current.UnicodeSkip;
    }

    const QByteArray &Rtf;
    qsizetype Pos = 0;
    Group Current;
    std::vector<Group> Stack;
    int PendingSkip = 0;
    QString Text;
};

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
    QString text = RtfTextReader(rtf).Read();
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

}  // namespace RichText
