#include "platform/core/PasswordHash.h"

#include "platform/core/Exception.h"

#include <sodium.h>

namespace {
// The interactive limits (64 MiB, two passes) take about 85 ms per check on
// a current desktop: unnoticed at the password prompt, costly for guessing.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Files written before hashing held at most 32 characters of clear text, so
// anything that long can only be one of our hashes.
constexpr int LegacyPasswordLimit = 32;

void InitSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Exception(QStringLiteral("Cannot initialise the password library"));
}
}  // namespace

QString HashPassword(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    InitSodium();
    QByteArray bytes = plain.toUtf8();
    char hashed[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str(hashed, bytes.constData(), size_t(bytes.size()), OpsLimit, MemLimit);
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    if (rc != 0)
        throw Exception(QStringLiteral("Not enough memory to protect the password"));
    return QString::fromLatin1(hashed);
}

bool IsPasswordHash(const QString &stored)
{
    return stored.size() > LegacyPasswordLimit && stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

bool CheckPassword(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return true;
    if (!IsPasswordHash(stored))
        return typed == stored;
    InitSodium();
    const QByteArray hash = stored.toLatin1();
    QByteArray bytes = typed.toUtf8();
    const bool matches = crypto_pwhash_str_verify(hash.constData(), bytes.constData(), size_t(bytes.size())) == 0;
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return matches;
}

void WipeText(QString &text)
{
    if (!text.isDetached()) {
        text = QString();
        return;
    }
    sodium_memzero(text.data(), size_t(text.capacity()) * sizeof(QChar));
    text.resize(0);
}
