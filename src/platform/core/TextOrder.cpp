/*
 * Precomputes what TTextOrder needs to compare texts by index. For a C-locale collator every
 * text's characters are packed as bytes into one buffer, with end offsets and a flag for pure
 * ASCII. Any other collator gets its sort keys, provided KeysWork shows they really order texts.
 * Each comparison then uses memcmp on packed bytes, key comparison, or the collator itself, in
 * that order of preference.
 */
#include "platform/core/TextOrder.h"

#include <algorithm>
#include <cstring>

namespace {
// Whether the collator's keys stand for its comparisons: one that could not
// load its collation makes empty keys.
bool KeysWork(const QCollator &collator)
{
    // Empty keys compare equal, so a collator that makes them fails this test and Keys stays
    // empty, sending every comparison to the collator.
    return collator.sortKey(QStringLiteral("a")).compare(collator.sortKey(QStringLiteral("b"))) < 0;
}
}  // namespace

TTextOrder::TTextOrder(const QCollator &collator, const std::vector<QStringView> &texts)
    : Collator(collator), Texts(texts)
{
    if (collator.locale().language() == QLocale::C) {
        ByFolding = true;
        const bool fold = collator.caseSensitivity() == Qt::CaseInsensitive;
        size_t total = 0;
        for (const QStringView text : texts)
            total += size_t(text.size());
        Folded.resize(total);
        FoldedEnd.resize(texts.size());
        Plain.assign(texts.size(), true);
        char *out = Folded.data();
        for (size_t i = 0; i < texts.size(); ++i) {
            for (const QChar c : texts[i]) {
                const char16_t unit = c.unicode();
                // char(unit) keeps only the low byte, so a text with any unit of 0x80 or above is
                // marked not plain and its bytes are never compared.
                if (unit >= 0x80)
                    Plain[i] = false;
                *out++ = fold && unit >= 'A' && unit <= 'Z' ? char(unit - 'A' + 'a') : char(unit);
            }
            FoldedEnd[i] = size_t(out - Folded.data());
        }
        return;
    }
    if (!KeysWork(collator))
        return;
    Keys.reserve(texts.size());
    for (const QStringView text : texts)
        Keys.push_back(collator.sortKey(text.toString()));
}

bool TTextOrder::operator()(int a, int b) const
{
    const auto first = size_t(a), second = size_t(b);
    if (ByFolding && Plain[first] && Plain[second]) {
        // A text's start is the previous text's end: with ends {3, 3, 8}, text 1 is empty and text
        // 2 spans bytes 3 to 8.
        const size_t firstStart = first == 0 ? 0 : FoldedEnd[first - 1];
        const size_t secondStart = second == 0 ? 0 : FoldedEnd[second - 1];
        const size_t firstLength = FoldedEnd[first] - firstStart;
        const size_t secondLength = FoldedEnd[second] - secondStart;
        const size_t common = std::min(firstLength, secondLength);
        // ASCII bytes compare alike signed or not.
        const int bytes =
            common == 0 ? 0 : std::memcmp(Folded.data() + firstStart, Folded.data() + secondStart, common);
        // With the common prefix equal the shorter text comes first, so "ab" precedes "abc", and
        // equal texts give false.
        return bytes != 0 ? bytes < 0 : firstLength < secondLength;
    }
    // An empty text comes first, whatever the collation says of the other.
    if (!Keys.empty() && !Texts[first].isEmpty() && !Texts[second].isEmpty())
        return Keys[first].compare(Keys[second]) < 0;
    return Collator.compare(Texts[first], Texts[second]) < 0;
}
