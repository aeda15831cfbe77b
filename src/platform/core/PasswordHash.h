#pragma once

#include <QString>
#include <utility>

// Item passwords are kept as salted Argon2id hashes in libsodium's string
// form ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"), never in clear.

// The stored form of a password; an empty text stays empty (no password).
QString HashPassword(const QString &plain);

// True for a value HashPassword made.
bool IsPasswordHash(const QString &stored);

// The one check of a typed password against an item's stored value. An empty
// stored value means no password and always passes. A value that is not a
// hash comes from a file written before passwords were hashed, which kept
// them in clear text: it is compared exactly, case included, so such files
// keep working until the password is set again.
bool CheckPassword(const QString &stored, const QString &typed);

// Overwrites the characters of text, up to its capacity, and leaves it empty
// with its buffer kept. A buffer shared with another string is that string's
// too: then only this reference is dropped.
void WipeText(QString &text);

// A typed password: its characters are overwritten when it goes.
class TTypedPassword {
public:
    TTypedPassword() = default;
    explicit TTypedPassword(QString text) : Text(std::move(text)) {}
    ~TTypedPassword() { WipeText(Text); }
    TTypedPassword(const TTypedPassword &) = delete;
    TTypedPassword &operator=(const TTypedPassword &) = delete;
    TTypedPassword(TTypedPassword &&other) noexcept : Text(std::move(other.Text)) {}

    bool isEmpty() const { return Text.isEmpty(); }
    operator const QString &() const { return Text; }

private:
    QString Text;
};
