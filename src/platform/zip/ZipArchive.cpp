#include "platform/zip/ZipArchive.h"

#include "platform/core/Exception.h"

#include <QFile>
#include <zip.h>

ZipArchive::ZipArchive(const QString &path, Mode mode) : Path(path)
{
    const int flags = mode == Mode::Read ? ZIP_RDONLY | ZIP_CHECKCONS : ZIP_CREATE | ZIP_TRUNCATE;
    int error = 0;
    Archive = zip_open(QFile::encodeName(path).constData(), flags, &error);
    if (!Archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw Exception(QStringLiteral("Cannot open the archive \"%1\": %2").arg(path, text));
    }
}

ZipArchive::~ZipArchive()
{
    if (Archive)
        zip_discard(Archive);
}

void ZipArchive::Fail(const QString &what) const
{
    throw Exception(QStringLiteral("%1 \"%2\": %3").arg(what, Path, QString::fromUtf8(zip_strerror(Archive))));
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
    return (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) ? stat.encryption_method : ZIP_EM_NONE;
}

bool ZipArchive::IsEncrypted(qint64 index) const
{
    return EncryptionMethod(index) != ZIP_EM_NONE;
}

void ZipArchive::AddEncryptedFile(const QString &sourcePath, const QString &name, const QString &password)
{
    zip_source_t *source = zip_source_file(Archive, QFile::encodeName(sourcePath).constData(), 0, -1);
    if (!source)
        Fail(QStringLiteral("Cannot add \"%1\" to the archive").arg(sourcePath));
    const zip_int64_t index = zip_file_add(Archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        Fail(QStringLiteral("Cannot add \"%1\" to the archive").arg(sourcePath));
    }
    if (zip_file_set_encryption(Archive, zip_uint64_t(index), ZIP_EM_AES_256, password.toUtf8().constData()) != 0)
        Fail(QStringLiteral("Cannot encrypt the entry of the archive"));
}

void ZipArchive::Save()
{
    if (zip_close(Archive) != 0)
        Fail(QStringLiteral("Cannot write the archive"));
    Archive = nullptr;
}

void ZipArchive::ExtractEntry(qint64 index, const QString &password, const QString &targetPath) const
{
    zip_file_t *entry = zip_fopen_index_encrypted(Archive, zip_uint64_t(index), 0, password.toUtf8().constData());
    if (!entry)
        Fail(QStringLiteral("Cannot read the entry of the archive"));
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        zip_fclose(entry);
        throw Exception(QStringLiteral("Cannot create \"%1\": %2").arg(targetPath, target.errorString()));
    }
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    char buffer[64 * 1024];
    zip_int64_t read = 0;
    bool written = true;
    while (written && (read = zip_fread(entry, buffer, sizeof buffer)) > 0)
        written = target.write(buffer, read) == read;
    // Reading to the end checks the CRC and, for AES, the authentication code.
    const bool closedClean = zip_fclose(entry) == 0;
    const bool complete = written && read == 0 && closedClean;
    target.close();
    if (!complete || target.error() != QFileDevice::NoError) {
        target.remove();
        throw Exception(QStringLiteral("Cannot extract the entry of the archive \"%1\"").arg(Path));
    }
}
