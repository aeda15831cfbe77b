#pragma once

#include "platform/core/StopRequest.h"
#include "store/DatabaseFileFixture.h"

#include <QFile>
#include <functional>
#include <map>

// The database file of DatabaseFileFixture with enough rows that compaction,
// and the megabytes of a backup archive, look at the stop request many times:
// work can be stopped or killed at a chosen look.
class LongWorkFixture : public DatabaseFileFixture {
protected:
    void SetUp() override
    {
        DatabaseFileFixture::SetUp();
        db::Connection connection;
        Connect(connection, Path);
        db::Transaction transaction(connection);
        for (int i = 0; i < 10000; ++i)
            connection.Execute(QStringLiteral("INSERT INTO Items(Title, Mode, OwnerID, Comment) VALUES (?, 2, 0, ?)"),
                               {QStringLiteral("Row%1").arg(i), QByteArray(500, char('a' + i % 26))});
        transaction.Commit();
    }

    void TearDown() override
    {
        StopRequest::SetCheckObserver({});
        StopRequest::Clear();
    }

    // Every file of the folders the work touches, with its bytes.
    std::map<QString, QByteArray> Files() const
    {
        std::map<QString, QByteArray> files;
        for (const QString &folder : WorkFolders)
            for (const QString &name : FilesIn(folder))
                files[folder + u'/' + name] = FileBytes(folder + u'/' + name);
        return files;
    }

    static QStringList Names(const std::map<QString, QByteArray> &files)
    {
        QStringList names;
        for (const auto &[path, bytes] : files)
            names.append(path.section(u'/', -1));
        return names;
    }

    // Runs work whole and answers how many looks at the stop request it made;
    // every file is then put back as it was before.
    int LooksOf(const std::function<void()> &work)
    {
        const std::map<QString, QByteArray> before = Files();
        int looks = 0;
        StopRequest::Clear();
        StopRequest::SetCheckObserver([&looks] { ++looks; });
        work();
        StopRequest::SetCheckObserver({});
        for (const auto &[path, bytes] : Files())
            if (!before.count(path))
                QFile::remove(path);
        for (const auto &[path, bytes] : before)
            EXPECT_TRUE(WriteFileBytes(path, bytes)) << path.toStdString();
        return looks;
    }

    // The folders whose files Files() holds.
    QStringList WorkFolders{Dir.path(), Settings.path()};
};
