#pragma once

#include <QString>
#include <functional>

struct zip;

// A ZIP archive through libzip, for the backups: open one, list its entries,
// write one file into it under a password, or read one entry by its index
// into a file the caller names. Errors raise Exception with libzip's reason.
class ZipArchive {
public:
    enum class Mode { Read, Create };  // Create replaces any archive at path

    // Messages name shownPath (the file the user chose) when it is given,
    // else path.
    ZipArchive(const QString &path, Mode mode, const QString &shownPath = QString());
    ~ZipArchive();  // discards unsaved changes
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    qint64 EntryCount() const;
    QString EntryName(qint64 index) const;  // as stored, folders included
    bool IsEncrypted(qint64 index) const;
    quint16 EncryptionMethod(qint64 index) const;  // libzip's ZIP_EM_* value
    // The size the archive declares for the entry once extracted.
    quint64 EntrySize(qint64 index) const;

    // Adds the file at sourcePath as entry name, AES-256 encrypted with
    // password, stored as it is: the files the program archives are encrypted
    // already and would not shrink.
    void AddEncryptedFile(const QString &sourcePath, const QString &name, const QString &password);
    // Writes the archive and closes it; until then nothing stands at path.
    void Save();

    // Writes entry index, decrypted with password (AES or traditional), to
    // targetPath, which must not exist yet, and syncs it; removes it again on
    // any failure, also when the entry grows past its declared size.
    void ExtractEntry(qint64 index, const QString &password, const QString &targetPath) const;
    // Reads entry index to its end, which checks its CRC and, for AES, its
    // authentication code; Exception when it does not read back whole.
    void CheckEntry(qint64 index, const QString &password) const;

private:
    [[noreturn]] void Fail(const QString &what) const;
    // AES entries of the second kind carry no CRC (other tools write 0):
    // their integrity is the authentication code alone.
    bool IsAesWithoutCrc(qint64 index) const;
    // Checks the password and the authentication code of an AES entry over
    // its stored bytes; Exception when either is wrong.
    void CheckAuthenticationCode(qint64 index, const QString &password) const;
    // Checks a stored AES entry in one pass over its stored bytes: the
    // password, the authentication code and, where the entry keeps one, the
    // CRC of the decrypted bytes. True only when all of them hold; false for
    // any other entry and on any doubt, which the reading through libzip
    // then settles and reports.
    bool StoredAesEntryChecksOut(qint64 index, const QString &password) const;
    // Reads the whole entry into sink (which returns false to stop); true
    // when it was read to its end and checked.
    bool ReadEntry(qint64 index, const QString &password, const std::function<bool(const char *, qint64)> &sink) const;

    QString Path;
    QString ShownPath;
    zip *Archive = nullptr;
};
