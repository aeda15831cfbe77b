#include "support/Files.h"

#include <QFile>
#include <gtest/gtest.h>

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString TestDataPath(const QString &name)
{
    return QStringLiteral(TANDREL_TEST_DATA "/") + name;
}

void CopyTestData(const QString &name, const QString &target)
{
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(TestDataPath(name), target)) << name.toStdString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}
