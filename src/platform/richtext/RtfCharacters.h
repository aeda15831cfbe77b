#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <iterator>

// Characters as RTF spells them, shared by the RTF reader, its writer and
// the plain-text extraction of the storage codec. Header-only and on Qt Core
// alone, so that the store's note imports write RTF text without Qt Gui.
namespace RtfCharacters {

inline bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Windows-1252, which RTF writers and older imports of the program's time
// used; its upper half differs from Latin-1 in 0x80..0x9F only (the five
// bytes it leaves undefined keep their Latin-1 value).
inline constexpr char16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline constexpr unsigned char Cp1252HighStart = 0x80;
inline constexpr unsigned char Cp1252HighEnd = 0xA0;  // the first byte after the range

inline QChar Cp1252Char(unsigned char byte)
{
    return byte >= Cp1252HighStart && byte < Cp1252HighEnd ? QChar(Cp1252High[byte - Cp1252HighStart]) : QChar(byte);
}

// List marks: the bullets of the list styles, and the \levelnfc of a
// bulleted list level.
inline constexpr char16_t Bullet = u'\u2022';
inline constexpr char16_t WhiteBullet = u'\u25E6';
inline constexpr char16_t SmallSquare = u'\u25AA';
inline constexpr int BulletNfc = 23;

// A byte as the two lower-case hex digits RTF writes for \' and pictures.
inline QByteArray Hex(unsigned char byte)
{
    constexpr int nibbleBits = 4;
    constexpr unsigned char lowNibble = 0xF;
    static const char digits[] = "0123456789abcdef";
    QByteArray hex(2, '0');
    hex[0] = digits[byte >> nibbleBits];
    hex[1] = digits[byte & lowNibble];
    return hex;
}

// The Windows-1252 byte of a character, or 0 when it has none; readers
// without Unicode show it in place of the \u character.
inline unsigned char Cp1252Byte(char16_t c)
{
    constexpr char16_t latin1End = 0xFF;
    if (c >= Cp1252HighEnd && c <= latin1End)
        return static_cast<unsigned char>(c);
    for (size_t i = 0; i < std::size(Cp1252High); ++i) {
        if (Cp1252High[i] == c && c > latin1End)
            return static_cast<unsigned char>(Cp1252HighStart + i);
    }
    return 0;
}

// Plain text as RTF text: backslashes and braces escaped, tabs as \tab, line
// breaks as \line, the no-break space as \~, other characters outside ASCII
// as \u with their Windows-1252 byte (or "?") for readers without Unicode;
// other control characters and object marks are dropped.
inline QByteArray EscapedText(const QString &text)
{
    constexpr char16_t firstPrintable = 0x20;
    constexpr char16_t firstNonAscii = 0x80;
    QByteArray out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n') {
            out += "\\line ";
        } else if (c == QChar::Nbsp) {
            out += "\\~";
        } else if (c == QChar::ObjectReplacementCharacter || c < firstPrintable) {
            continue;
        } else if (c < firstNonAscii) {
            out += char(c);
        } else {
            // RTF takes \u values as signed 16-bit numbers.
            out += "\\u" + QByteArray::number(int(int16_t(c)));
            const unsigned char fallback = Cp1252Byte(c);
            out += fallback ? "\\'" + Hex(fallback) : QByteArray("?");
        }
    }
    return out;
}

}  // namespace RtfCharacters
