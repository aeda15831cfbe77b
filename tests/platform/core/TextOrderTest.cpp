#include "platform/core/TextOrder.h"

#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// Texts that tell collations apart: case, digits, punctuation, spaces,
// letters beyond ASCII (some with a case of their own), pairs outside the
// basic plane, texts that are prefixes of others, the empty text, and
// random ASCII texts.
QStringList Corpus()
{
    QStringList texts{QString(),
                      QStringLiteral("a"),
                      QStringLiteral("A"),
                      QStringLiteral("ab"),
                      QStringLiteral("aB"),
                      QStringLiteral("Ab "),
                      QStringLiteral("a b"),
                      QStringLiteral("a-b"),
                      QStringLiteral("a_b"),
                      QStringLiteral("First10 Last3"),
                      QStringLiteral("first2 last3"),
                      QStringLiteral("First1"),
                      QStringLiteral("Zoe"),
                      QStringLiteral("Zoë"),
                      QStringLiteral("zoë"),
                      QStringLiteral("Äpfel"),
                      QStringLiteral("apfel"),
                      QStringLiteral("Ärger"),
                      QStringLiteral("straße"),
                      QStringLiteral("STRASSE"),
                      QStringLiteral("İstanbul"),
                      QStringLiteral("istanbul"),
                      QStringLiteral("ıi"),
                      QStringLiteral("Ω"),
                      QStringLiteral("ω"),
                      QStringLiteral("Ящик"),
                      QStringLiteral("ящик"),
                      QString::fromUtf8("\xF0\x9F\x98\x80"
                                        "a"),
                      QString::fromUtf8("a\xF0\x9F\x98\x80"),
                      QString::fromUtf8("\xF0\x90\x90\x80"),  // an upper-case letter outside the basic plane
                      QString::fromUtf8("\xF0\x90\x90\xA8"),  // its lower case
                      QStringLiteral("~tilde"),
                      QStringLiteral("[bracket"),
                      QStringLiteral("123"),
                      QStringLiteral("12"),
                      QStringLiteral("\t tab")};
    const QString alphabet = QStringLiteral("aAbBzZ09 _-.,'[]~^`@");
    QRandomGenerator random(11);
    for (int i = 0; i < 160; ++i) {
        QString text;
        for (int length = random.bounded(7); length > 0; --length)
            text += alphabet[random.bounded(int(alphabet.size()))];
        texts.append(text);
    }
    return texts;
}

// Every pair of texts is ordered as the collator orders it, and a stable
// sort by the order gives the same list as one by the collator, for the C
// locale and for locales with collations of their own, in either case
// sensitivity.
TEST(TextOrderTest, OrdersEveryPairAsItsCollator)
{
    const QStringList corpus = Corpus();
    const std::vector<QStringView> texts(corpus.begin(), corpus.end());
    for (const QLocale &locale :
         {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Turkish), QLocale(QLocale::Swedish)}) {
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
            SCOPED_TRACE(locale.name().toStdString() + (sensitivity == Qt::CaseInsensitive ? " any case" : " case"));
            QCollator collator(locale);
            collator.setCaseSensitivity(sensitivity);
            const TTextOrder order(collator, texts);
            int wrong = 0;
            for (int a = 0; a < int(texts.size()); ++a)
                for (int b = 0; b < int(texts.size()); ++b)
                    if (order(a, b) != (collator.compare(texts[size_t(a)], texts[size_t(b)]) < 0) && ++wrong <= 5)
                        ADD_FAILURE() << corpus[a].toStdString() << " / " << corpus[b].toStdString();
            EXPECT_EQ(wrong, 0);

            std::vector<int> byOrder(texts.size());
            std::iota(byOrder.begin(), byOrder.end(), 0);
            std::vector<int> byCollator = byOrder;
            std::stable_sort(byOrder.begin(), byOrder.end(), order);
            std::stable_sort(byCollator.begin(), byCollator.end(),
                             [&](int a, int b) { return collator.compare(texts[size_t(a)], texts[size_t(b)]) < 0; });
            EXPECT_EQ(byOrder, byCollator);
        }
    }
}

}  // namespace
