#pragma once

// A real database file with one contact, and the photo files that tests
// store on its row.
#include "store/Datamodule.h"
#include "support/Files.h"
#include "support/NewDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

// What the row stores for its photo, to compare before and after.
struct StoredPhoto {
    QVariant Type;
    QByteArray Bytes;
    bool operator==(const StoredPhoto &other) const { return Type == other.Type && Bytes == other.Bytes; }
};

class ContactPhotoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Path, Key);
        Contacts().Open();
        Contacts().Append();
        Contacts().FieldByName(QStringLiteral("FirstName"))->SetAsString(QStringLiteral("Ilse"));
        Contacts().Post();
    }

    db::Table &Contacts() { return Module.ContactsTable; }

    // The row as stored in the file, read again after closing the table.
    StoredPhoto Stored()
    {
        const int32_t id = Contacts().FieldByName(QStringLiteral("ID"))->AsInteger();
        Contacts().Close();
        Contacts().Open();
        EXPECT_TRUE(Contacts().Locate(QStringLiteral("ID"), id));
        return {Contacts().FieldByName(QStringLiteral("PhotoType"))->Value(),
                Contacts().FieldByName(QStringLiteral("Photo"))->Value().toByteArray()};
    }

    // A fixture copied under another name, for the extension rule.
    QString Copy(const char *fixture, const char *name)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(Fixtures + QLatin1String(fixture), path));
        return path;
    }

    QString Write(const char *name, const QByteArray &bytes)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    void Add(const QString &path)
    {
        QString error;
        ASSERT_TRUE(AddPhotoFromFile(Contacts(), path, &error)) << error.toStdString();
    }

    const QString Fixtures = QStringLiteral(TANDREL_FIXTURES "/photos/");
    QTemporaryDir Dir;
    const QString Key = QStringLiteral("photo key");
    QString Path = Dir.filePath(QStringLiteral("photos.mdb"));
    TDM Module;
};
