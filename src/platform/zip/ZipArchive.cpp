/*
 * Reads and writes zip archives through libzip, checking password-protected AES entries partly by
 * hand. Writing adds stored AES-256 entries and commits them in Save, which a stop request can
 * cancel; an archive never saved is discarded by the destructor. CheckEntry first tries
 * StoredAesEntryChecksOut, one pass that checks password, authentication code and CRC itself, and
 * otherwise reads through ReadEntry. ReadEntry authenticates AES entries with a zero CRC through
 * CheckAuthenticationCode before libzip reads them. ExtractEntry writes a new owner-only file and
 * removes it when anything fails.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/core/ByteSizes.h"
#include "platform/core/Exception.h"
#include "platform/core/StopRequest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <algorithm>
#include <cstdint>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <optional>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace {

// Key derivation rounds, password check bytes and authentication code bytes of an AES entry; the
// salt is half the key length.
constexpr int AesIterations = 1000;
constexpr int AesVerifierLength = 2;
constexpr int AesCodeLength = 10;

// Key bytes per AES method; 0 marks every other method, which callers use to tell AES entries
// apart.
int AesKeyLength(quint16 method)
{
    switch (method) {
    case ZIP_EM_AES_128:
        return 16;
    case ZIP_EM_AES_192:
        return 24;
    case ZIP_EM_AES_256:
        return 32;
    default:
        return 0;
    }
}

// PBKDF2 with HMAC-SHA1, as AES entries derive their keys.
QByteArray DeriveAesKeys(const QByteArray &password, const QByteArray &salt, int length)
{
    // Each block is the XOR of 1000 chained HMACs started from salt plus block number; 20-byte
    // blocks are joined until length is reached. For AES-256 the length is 2*32+2 = 66, so four
    // blocks (80 bytes) are made and the last 14 dropped.
    QByteArray result;
    for (quint32 block = 1; result.size() < length; ++block) {
        // The password is the HMAC key; reset keeps it, so each round below is HMAC(password,
        // previous u).
        QMessageAuthenticationCode mac(QCryptographicHash::Sha1, password);
        // The block number is written big-endian: block 1 is 00 00 00 01.
        const char counter[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.addData(salt);
        mac.addData(counter, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < AesIterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        result += t;
    }
    return result.left(length);
}

// HMAC-SHA1 through OpenSSL, which runs on the processor's SHA instructions
// where it has them.
class Sha1Mac {
public:
    // A failed fetch leaves Context null and init is skipped, so Sound starts false and every
    // later call does nothing.
    explicit Sha1Mac(const QByteArray &key)
        : Mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr)), Context(Mac ? EVP_MAC_CTX_new(Mac) : nullptr)
    {
        // OSSL_PARAM takes a non-const char pointer, hence a writable copy of the digest name.
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        Sound = Context && EVP_MAC_init(Context, reinterpret_cast<const unsigned char *>(key.constData()),
                                        size_t(key.size()), params) == 1;
    }
    ~Sha1Mac()
    {
        EVP_MAC_CTX_free(Context);
        EVP_MAC_free(Mac);
    }
    Sha1Mac(const Sha1Mac &) = delete;
    Sha1Mac &operator=(const Sha1Mac &) = delete;

    bool Add(const unsigned char *data, size_t size)
    {
        // Once one update fails no further one is attempted and false keeps coming back.
        Sound = Sound && EVP_MAC_update(Context, data, size) == 1;
        return Sound;
    }
    // Empty when any step failed.
    QByteArray Result()
    {
        // EVP_MAX_MD_SIZE fits any digest; for SHA-1 length comes back as 20.
        unsigned char code[EVP_MAX_MD_SIZE];
        size_t length = 0;
        if (!Sound || EVP_MAC_final(Context, code, &length, sizeof code) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char *>(code), qsizetype(length));
    }

private:
    EVP_MAC *Mac;
    EVP_MAC_CTX *Context;
    bool Sound = false;
};

// The key stream of an AES entry: AES in counter mode, the counter a
// little-endian number counting from 1, encrypted many counters at a time
// on the processor's AES instructions.
class AesCounterStream {
public:
    // ECB over a buffer of counter blocks yields the counter-mode key stream, each 16-byte block
    // encrypted on its own; padding is off so output matches input in length. Any key size other
    // than 16 or 24 picks AES-256.
    explicit AesCounterStream(const QByteArray &key) : Context(EVP_CIPHER_CTX_new())
    {
        const EVP_CIPHER *cipher = key.size() == 16   ? EVP_aes_128_ecb()
                                   : key.size() == 24 ? EVP_aes_192_ecb()
                                                      : EVP_aes_256_ecb();
        Sound = Context &&
                EVP_EncryptInit_ex(Context, cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                   nullptr) == 1 &&
                EVP_CIPHER_CTX_set_padding(Context, 0) == 1;
    }
    ~AesCounterStream() { EVP_CIPHER_CTX_free(Context); }
    AesCounterStream(const AesCounterStream &) = delete;
    AesCounterStream &operator=(const AesCounterStream &) = delete;

    // Turns the next size bytes of the entry's data between encrypted and
    // plain, in place.
    bool Apply(unsigned char *data, size_t size)
    {
        // Key stream bytes are used once each, in order, across calls: with 65536 bytes per
        // refill, a first call of 100000 bytes refills, uses 65536, refills and uses 34464.
        while (size > 0) {
            if (Used == Stream.size() && !Refill())
                return false;
            const size_t taken = std::min(size, Stream.size() - Used);
            const unsigned char *stream = Stream.data() + Used;
            for (size_t i = 0; i < taken; ++i)
                data[i] ^= stream[i];
            data += taken;
            size -= taken;
            Used += taken;
        }
        return true;
    }

private:
    static constexpr size_t BlockBytes = 16;
    static constexpr size_t Blocks = 4096;

    // Each counter takes the low 8 bytes of its zeroed 16-byte block, little-endian, the upper 8
    // staying 0; the first refill writes 1 to 4096, the next 4097 onward.
    bool Refill()
    {
        for (size_t block = 0; block < Blocks; ++block) {
            ++Counter;
            unsigned char *counter = Counters.data() + block * BlockBytes;
            for (size_t i = 0; i < sizeof Counter; ++i)
                counter[i] = static_cast<unsigned char>(Counter >> (8 * i));
        }
        int length = 0;
        // A short output would leave old bytes in Stream, so the length must match exactly.
        Sound = Sound &&
                EVP_EncryptUpdate(Context, Stream.data(), &length, Counters.data(), int(Counters.size())) == 1 &&
                size_t(length) == Stream.size();
        Used = 0;
        return Sound;
    }

    EVP_CIPHER_CTX *Context;
    bool Sound = false;
    uint64_t Counter = 0;
    std::vector<unsigned char> Counters = std::vector<unsigned char>(Blocks * BlockBytes, 0);
    std::vector<unsigned char> Stream = std::vector<unsigned char>(Blocks * BlockBytes);
    // Starts as used up so the first Apply refills before using any byte.
    size_t Used = Blocks * BlockBytes;  // nothing made yet
};

}  // namespace

ZipArchive::ZipArchive(const QString &path, Mode mode, const QString &shownPath)
    : Path(path), ShownPath(shownPath.isEmpty() ? path : shownPath)
{
    // Read mode adds libzip's consistency check; any other mode creates the file or truncates an
    // existing one.
    const int flags = mode == Mode::Read ? ZIP_RDONLY | ZIP_CHECKCONS : ZIP_CREATE | ZIP_TRUNCATE;
    int error = 0;
    Archive = zip_open(QFile::encodeName(path).constData(), flags, &error);
    if (!Archive) {
        // zip_open gives only an error code, turned into text through a temporary zip_error_t.
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw Exception(QStringLiteral("Cannot open the archive \"%1\": %2").arg(ShownPath, text));
    }
}

ZipArchive::~ZipArchive()
{
    // An archive never saved, or whose Save threw, is discarded here so nothing added is written.
    if (Archive)
        zip_discard(Archive);
}

void ZipArchive::Fail(const QString &what) const
{
    // Always throws; zip_strerror gives the archive's last libzip error.
    throw Exception(QStringLiteral("%1 \"%2\": %3").arg(what, ShownPath, QString::fromUtf8(zip_strerror(Archive))));
}

qint64 ZipArchive::EntryCount() const
{
    return zip_get_num_entries(Archive, 0);
}

QString ZipArchive::EntryName(qint64 index) const
{
    const char *name = zip_get_name(Archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    if (!name)
        Fail(QStringLiteral("Cannot read an entry of the archive"));
    return QString::fromUtf8(name);
}

quint16 ZipArchive::EncryptionMethod(qint64 index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(Archive, zip_uint64_t(index), 0, &stat) != 0)
        Fail(QStringLiteral("Cannot read an entry of the archive"));
    // Without a valid encryption field the entry counts as unencrypted.
    return (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) ? stat.encryption_method : ZIP_EM_NONE;
}

quint64 ZipArchive::EntrySize(qint64 index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(Archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        Fail(QStringLiteral("Cannot read an entry of the archive"));
    return stat.size;
}

bool ZipArchive::IsAesWithoutCrc(qint64 index) const
{
    // The second kind of AES entry may leave the CRC 0; libzip keeps the
    // field that tells the kind to itself, so the 0 tells it here.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(Archive, zip_uint64_t(index), 0, &stat) != 0)
        Fail(QStringLiteral("Cannot read an entry of the archive"));
    return AesKeyLength(EncryptionMethod(index)) != 0 && (stat.valid & ZIP_STAT_CRC) && stat.crc == 0;
}

void ZipArchive::CheckAuthenticationCode(qint64 index, const QString &password) const
{
    // Salt is half the key: 16 bytes for AES-256, making an 18-byte header before the data.
    const int keyLength = AesKeyLength(EncryptionMethod(index));
    const int saltLength = keyLength / 2;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(Archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE))
        Fail(QStringLiteral("Cannot read an entry of the archive"));
    zip_file_t *entry = zip_fopen_index(Archive, zip_uint64_t(index), ZIP_FL_ENCRYPTED);
    if (!entry)
        Fail(QStringLiteral("Cannot read the entry of the archive"));
    // Closing is needed both on the wrong-password throw and at the end; the lambda serves both.
    const auto close = [entry] { return zip_fclose(entry); };
    std::vector<char> buffer(Megabyte);
    QByteArray header;
    QByteArray held;  // the last bytes read, which may be the code itself
    QByteArray keys;
    std::optional<Sha1Mac> mac;
    zip_int64_t read = 0;
    quint64 total = 0;
    // A stop request ends the loop early; total then falls short of comp_size and the entry is
    // reported damaged.
    while (!StopRequest::Requested() && (read = zip_fread(entry, buffer.data(), buffer.size())) > 0) {
        total += quint64(read);
        held.append(buffer.data(), read);
        if (!mac) {
            // The header may span reads: bytes wait in held until there are enough.
            if (held.size() < saltLength + AesVerifierLength)
                continue;
            header = held.left(saltLength + AesVerifierLength);
            held.remove(0, header.size());
            // Keys are laid out as encryption key, HMAC key, verifier: for AES-256 bytes 0-31,
            // 32-63 and 64-65.
            keys = DeriveAesKeys(password.toUtf8(), header.left(saltLength), 2 * keyLength + AesVerifierLength);
            if (keys.right(AesVerifierLength) != header.right(AesVerifierLength)) {
                close();
                throw Exception(QStringLiteral("Wrong password for the archive \"%1\"").arg(ShownPath));
            }
            mac.emplace(keys.mid(keyLength, keyLength));
        }
        // All but the last 10 bytes held go to the MAC; the tail is kept as it could be the code
        // if this read was the last. Held of 30 bytes feeds 20 and keeps 10.
        if (held.size() > AesCodeLength) {
            mac->Add(reinterpret_cast<const unsigned char *>(held.constData()), size_t(held.size() - AesCodeLength));
            held.remove(0, held.size() - AesCodeLength);
        }
    }
    // libzip checks a stored entry's CRC even on its encrypted bytes: that
    // error comes after the last byte and says nothing here.
    const int closed = close();
    // The reads must cover comp_size exactly, and only a clean close or the CRC error counts.
    const bool whole = total == stat.comp_size && (closed == 0 || closed == ZIP_ER_CRC);
    // The MAC gives 20 bytes; the stored code is its first 10.
    if (!whole || !mac || held.size() != AesCodeLength || mac->Result().left(AesCodeLength) != held)
        throw Exception(QStringLiteral("The entry of the archive \"%1\" is damaged").arg(ShownPath));
}

bool ZipArchive::IsEncrypted(qint64 index) const
{
    return EncryptionMethod(index) != ZIP_EM_NONE;
}

void ZipArchive::AddEncryptedFile(const QString &sourcePath, const QString &name, const QString &password)
{
    // The source reads the file to its end (length -1) when the archive is written, not now.
    zip_source_t *source = zip_source_file(Archive, QFile::encodeName(sourcePath).constData(), 0, -1);
    if (!source)
        Fail(QStringLiteral("Cannot add the file to the archive"));
    const zip_int64_t index = zip_file_add(Archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The failed add did not take the source, so it is freed here; after a successful add
        // libzip owns it.
        zip_source_free(source);
        Fail(QStringLiteral("Cannot add the file to the archive"));
    }
    // Stored uncompressed with AES-256: the layout StoredAesEntryChecksOut checks in one pass.
    if (zip_set_file_compression(Archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_encryption(Archive, zip_uint64_t(index), ZIP_EM_AES_256, password.toUtf8().constData()) != 0)
        Fail(QStringLiteral("Cannot encrypt the entry of the archive"));
}

void ZipArchive::Save()
{
    // Writing a large entry takes seconds: a stop request cancels it.
    zip_register_cancel_callback_with_state(
        Archive, [](zip_t *, void *) { return StopRequest::Requested() ? 1 : 0; }, nullptr, nullptr);
    // zip_close writes all that was added; on failure Archive stays set and the destructor
    // discards it.
    if (zip_close(Archive) != 0)
        Fail(QStringLiteral("Cannot write the archive"));
    // Cleared so the destructor leaves the written archive alone.
    Archive = nullptr;
}

// True only when sink took every piece, reading ended cleanly, the total equals the declared size
// and libzip closed without error, the CRC error of a zero-CRC AES entry already authenticated
// excepted.
bool ZipArchive::ReadEntry(qint64 index, const QString &password,
                           const std::function<bool(const char *, qint64)> &sink) const
{
    // The code is checked first, so the CRC error libzip reports for such an
    // entry at its end is known to be no fault.
    const bool withoutCrc = IsAesWithoutCrc(index);
    if (withoutCrc)
        CheckAuthenticationCode(index, password);
    const quint64 declared = EntrySize(index);
    zip_file_t *entry = zip_fopen_index_encrypted(Archive, zip_uint64_t(index), 0, password.toUtf8().constData());
    if (!entry)
        Fail(QStringLiteral("Cannot read the entry of the archive"));
    std::vector<char> buffer(Megabyte);
    zip_int64_t read = 0;
    quint64 total = 0;
    // Turns false on overflow, a refused write or a stop request, ending the loop and the result;
    // sink is never called for a piece that passes the declared size.
    bool taken = true;
    while (taken && (read = zip_fread(entry, buffer.data(), buffer.size())) > 0) {
        total += quint64(read);
        // An entry that inflates past what it declares is refused before it
        // fills the disk.
        taken = total <= declared && sink(buffer.data(), read) && !StopRequest::Requested();
    }
    // Reading to the end checks the CRC and, for AES, the authentication code.
    const int closed = zip_fclose(entry);
    // The CRC mismatch may show as a failed read as well as on close; it is excused only for a
    // zero-CRC AES entry, whose code was checked first.
    const bool crcOnly = read < 0 && withoutCrc && closed == ZIP_ER_CRC;
    return taken && (read == 0 || crcOnly) && total == declared && (closed == 0 || crcOnly);
}

// Never throws: anything other than a stored AES entry of the expected layout, or any failure,
// gives false so CheckEntry falls back to ReadEntry.
bool ZipArchive::StoredAesEntryChecksOut(qint64 index, const QString &password) const
{
    const int keyLength = AesKeyLength(EncryptionMethod(index));
    zip_stat_t stat;
    zip_stat_init(&stat);
    constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if (keyLength == 0 || zip_stat_index(Archive, zip_uint64_t(index), 0, &stat) != 0 ||
        (stat.valid & needed) != needed || stat.comp_method != ZIP_CM_STORE)
        return false;
    // Salt and password check, the encrypted bytes, the authentication code.
    const quint64 headerLength = quint64(keyLength / 2 + AesVerifierLength);
    const quint64 dataEnd = headerLength + stat.size;
    // A stored entry is header, data and code: AES-256 with 1000 data bytes must be 18 + 1000 + 10
    // = 1028 bytes.
    if (stat.comp_size != dataEnd + AesCodeLength)
        return false;
    const bool withCrc = stat.crc != 0;  // the second kind of entry may leave it 0
    zip_file_t *entry = zip_fopen_index(Archive, zip_uint64_t(index), ZIP_FL_ENCRYPTED);
    if (!entry)
        return false;
    std::vector<unsigned char> buffer(Megabyte);
    QByteArray header, code;
    std::optional<Sha1Mac> mac;
    std::optional<AesCounterStream> stream;
    // crc32_z(0, nullptr, 0) gives the starting value.
    uLong crc = crc32_z(0, nullptr, 0);
    quint64 position = 0;
    bool sound = true;
    zip_int64_t read = 0;
    // Each read is split by position into header, data and trailing code bytes; any piece may be
    // empty and one read may cross both boundaries.
    while (sound && (read = zip_fread(entry, buffer.data(), buffer.size())) > 0) {
        unsigned char *at = buffer.data();
        quint64 left = quint64(read);
        if (position < headerLength) {
            const quint64 taken = std::min(left, headerLength - position);
            header.append(reinterpret_cast<const char *>(at), qsizetype(taken));
            at += taken;
            left -= taken;
            position += taken;
            // Keys are derived once, as soon as the last header byte arrives, even mid-read.
            if (position == headerLength) {
                const QByteArray keys =
                    DeriveAesKeys(password.toUtf8(), header.left(keyLength / 2), 2 * keyLength + AesVerifierLength);
                if (keys.right(AesVerifierLength) != header.right(AesVerifierLength)) {
                    sound = false;
                    break;
                }
                mac.emplace(keys.mid(keyLength, keyLength));
                // Decryption serves only the CRC; with a zero CRC the MAC alone vouches for the
                // data.
                if (withCrc)
                    stream.emplace(keys.left(keyLength));
            }
        }
        // mac stays empty until the header is complete, so no earlier byte is taken as data.
        if (mac && position < dataEnd && left > 0) {
            const quint64 taken = std::min(left, dataEnd - position);
            // The MAC covers encrypted bytes, so Add runs before Apply decrypts them in place; the
            // CRC then runs over the plain bytes.
            sound = mac->Add(at, taken) && (!stream || stream->Apply(at, taken));
            if (stream)
                crc = crc32_z(crc, at, taken);
            at += taken;
            left -= taken;
            position += taken;
        }
        // Everything past dataEnd is the code; more than 10 such bytes fails the size check below.
        code.append(reinterpret_cast<const char *>(at), qsizetype(left));
        position += left;
        sound = sound && !StopRequest::Requested();
    }
    // libzip checks a stored entry's CRC even on its encrypted bytes: that
    // error comes after the last byte and says nothing here.
    const int closed = zip_fclose(entry);
    return sound && mac && position == stat.comp_size && (closed == 0 || closed == ZIP_ER_CRC) &&
           code.size() == AesCodeLength && mac->Result().left(AesCodeLength) == code && (!withCrc || crc == stat.crc);
}

void ZipArchive::CheckEntry(qint64 index, const QString &password) const
{
    // The entries the backups write pass in one quick pass; whatever does
    // not is read through libzip, which says what is wrong.
    if (StoredAesEntryChecksOut(index, password))
        return;
    // A sink that accepts everything makes ReadEntry a full check that writes nothing.
    if (!ReadEntry(index, password, [](const char *, qint64) { return true; }))
        throw Exception(QStringLiteral("The entry of the archive \"%1\" does not read back whole").arg(ShownPath));
}

void ZipArchive::ExtractEntry(qint64 index, const QString &password, const QString &targetPath) const
{
    QFile target(targetPath);
    // NewOnly refuses an existing target, so nothing already there is overwritten or, on failure,
    // removed.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(
            QStringLiteral("Cannot extract the entry of the archive \"%1\": %2").arg(ShownPath, target.errorString()));
    // Owner read and write only, set before any byte is written.
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    bool complete = false;
    try {
        complete = ReadEntry(index, password,
                             [&target](const char *data, qint64 size) { return target.write(data, size) == size; });
    } catch (...) {
        // An exception from ReadEntry, such as a wrong password, would leave a partial file; it is
        // removed before rethrowing.
        target.remove();
        throw;
    }
    // The handle is used before close; fsync makes the data reach the disk before success is
    // reported.
    const bool synced = target.flush() && ::fsync(target.handle()) == 0;
    target.close();
    // A short read, failed write, failed sync or file error removes the target, so any file left
    // behind is whole.
    if (!complete || !synced || target.error() != QFileDevice::NoError) {
        target.remove();
        throw Exception(QStringLiteral("Cannot extract the entry of the archive \"%1\"").arg(ShownPath));
    }
}
