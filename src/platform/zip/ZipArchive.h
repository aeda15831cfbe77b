#pragma once

#include <QString>

struct zip;

// A ZIP archive through libzip, for the backups: open one, list its entries,
// write one file into it under a password, or read one entry by its index
// into a file the caller names. Errors raise Exception with libzip's reason.
class ZipArchive {
public:
    enum class Mode { Read, Create };  // Create replaces any archive at path

    ZipArchive(const QString &path, Mode mode);
    ~ZipArchive();  // discards unsaved changes
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    qint64 EntryCount() const;
    QString EntryName(qint64 index) const;  // as stored, folders included
    bool IsEncrypted(qint64 index) const;
    quint16 EncryptionMethod(qint64 index) const;  // libzip's ZIP_EM_* value

    // Adds the file at sourcePath as entry name, AES-256 encrypted with password.
    void AddEncryptedFile(const QString &sourcePath, const QString &name, const QString &password);
    // Writes the archive and closes it; until then nothing stands at path.
    void Save();

    // Writes entry index, decrypted with password (AES or traditional), to
    // targetPath, which must not exist yet; removes it again on any failure.
    void ExtractEntry(qint64 index, const QString &password, const QString &targetPath) const;

private:
    [[noreturn]] void Fail(const QString &what) const;

    QString Path;
    zip *Archive = nullptr;
};
