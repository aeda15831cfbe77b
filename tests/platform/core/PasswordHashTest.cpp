/*
 * Checks the password helpers together. HashPassword makes a salted stored value that
 * IsPasswordHash recognises. CheckPassword tests typed text against either such a hash or clear
 * text from older files, and an empty stored value accepts anything. WipeText must overwrite a
 * string's characters in place, but only when no other string shares them.
 */
#include "platform/core/PasswordHash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, HashVerifiesOnlyTheSameText)
{
    const QString stored = HashPassword(QStringLiteral("Geheim ü 1"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Geheim")));
    EXPECT_NE(stored, HashPassword(QStringLiteral("Geheim ü 1")));  // salted

    EXPECT_TRUE(CheckPassword(stored, QStringLiteral("Geheim ü 1")));
    // Each wrong text differs from the right one by a single thing: the case of a letter, a
    // missing tail, a trailing space, or nothing typed at all.
    for (const char *wrong : {"geheim ü 1", "Geheim ü", "Geheim ü 1 ", ""})
        EXPECT_FALSE(CheckPassword(stored, QString::fromUtf8(wrong))) << wrong;
}

TEST(PasswordHash, EmptyStoredValueMeansNoPassword)
{
    EXPECT_EQ(HashPassword(QString()), QString());
    EXPECT_TRUE(CheckPassword(QString(), QString()));
    EXPECT_TRUE(CheckPassword(QString(), QStringLiteral("anything")));
}

TEST(PasswordHash, ClearTextFromOlderFilesComparesExactly)
{
    struct Case {
        const char *Stored, *Typed;
        bool Passes;
    };
    const Case cases[] = {
        {"secret", "secret", true},
        {"secret", "Secret", false},
        {"secret", "secret ", false},
        {"secret", "", false},
        // clear text that merely looks like a hash is still clear text
        {"$argon2id$short", "$argon2id$short", true},
    };
    for (const Case &c : cases) {
        const QString stored = QString::fromUtf8(c.Stored);
        // A text that begins like a hash is not taken for one, so recognising a hash takes more
        // than its prefix.
        EXPECT_FALSE(IsPasswordHash(stored)) << c.Stored;
        EXPECT_EQ(CheckPassword(stored, QString::fromUtf8(c.Typed)), c.Passes) << c.Stored << " / " << c.Typed;
    }
}

TEST(PasswordHash, DamagedHashNeverPasses)
{
    QString stored = HashPassword(QStringLiteral("pw"));
    // Dropping the last four characters keeps the value looking like a hash but breaks it, so
    // neither the right password nor an empty one may pass.
    stored.chop(4);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(CheckPassword(stored, QStringLiteral("pw")));
    EXPECT_FALSE(CheckPassword(stored, QString()));
}

// The characters are overwritten where they lie; a buffer another string
// still shares is left to that string.
TEST(PasswordHash, WipeOverwritesTheTextItOwnsAlone)
{
    QString alone(QStringLiteral("Secret 1"));
    // detach gives alone a buffer of its own in place of the literal's static data; its address is
    // kept so the characters can be inspected after the wipe has emptied the string.
    alone.detach();
    const QChar *buffer = alone.constData();
    const qsizetype length = alone.size();
    WipeText(alone);
    EXPECT_TRUE(alone.isEmpty());
    ASSERT_EQ(alone.constData(), buffer);
    for (qsizetype i = 0; i < length; ++i)
        EXPECT_EQ(buffer[i], QChar(0)) << i;

    // toLower yields a newly allocated buffer, so shared becomes a second reference to it rather
    // than to literal data.
    const QString kept(QStringLiteral("Secret 2").toLower());
    QString shared = kept;
    WipeText(shared);
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_EQ(kept, QStringLiteral("secret 2"));
}
