#pragma once

#include <QByteArray>
#include <QFile>
#include <QtEndian>

// Edits the headers of an archive's one entry in place, as other tools
// write them or as a damaged or hostile archive has them. The local header's
// fields sit 2 bytes before the central header's.
class ZipPatching {
public:
    explicit ZipPatching(const QString &path) : Path(path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        Bytes = file.readAll();
        const qsizetype end = Bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
        Central = Read32(end + 16);
        Local = Read32(Central + 42);
    }

    void SetCrc(quint32 crc) { SetBoth(16, crc); }
    quint32 Crc() const { return Read32(Central + 16); }
    void SetDeclaredSize(quint32 size) { SetBoth(24, size); }
    quint32 DeclaredSize() const { return Read32(Central + 24); }
    // The first byte of the entry's stored data.
    qsizetype DataOffset() const
    {
        return Local + 30 + qFromLittleEndian<quint16>(Bytes.constData() + Local + 26) +
               qFromLittleEndian<quint16>(Bytes.constData() + Local + 28);
    }
    void FlipByte(qsizetype at) { Bytes[at] = char(Bytes[at] ^ 0x55); }

    void Save() const
    {
        QFile file(Path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(Bytes);
    }

private:
    quint32 Read32(qsizetype at) const { return qFromLittleEndian<quint32>(Bytes.constData() + at); }
    void SetBoth(qsizetype centralOffset, quint32 value)
    {
        qToLittleEndian(value, Bytes.data() + Central + centralOffset);
        qToLittleEndian(value, Bytes.data() + Local + centralOffset - 2);
    }

    QString Path;
    QByteArray Bytes;
    qsizetype Central = 0;
    qsizetype Local = 0;
};
