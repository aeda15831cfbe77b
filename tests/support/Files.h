#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// A file's bytes; empty when it cannot be read.
QByteArray FileBytes(const QString &path);

// Writes bytes as the whole file; false when it cannot be written.
bool WriteFileBytes(const QString &path, const QByteArray &bytes);

// A file that begins with head and is size bytes long, the rest sparse (no
// room taken on disk): a file too large to be read, cheaply; false when it
// cannot be made.
bool WriteSparseFile(const QString &path, const QByteArray &head, qint64 size);

// A frozen file of tests/data, by its path below that folder.
QString TestDataPath(const QString &name);

// Copies a frozen file of tests/data to target, which it replaces; the copy
// can be written to.
void CopyTestData(const QString &name, const QString &target);

// A named pipe at a path where the program reads, as someone else may leave
// one. The program must neither open nor read it; should it get stuck trying,
// a writer comes and goes after the deadline, so the stuck open or read ends
// and Stuck() tells the test, which fails rather than hangs. The pipe stays.
class PipeInTheWay {
public:
    explicit PipeInTheWay(const QString &path, int deadlineMs = 5000);
    ~PipeInTheWay();
    PipeInTheWay(const PipeInTheWay &) = delete;
    PipeInTheWay &operator=(const PipeInTheWay &) = delete;

    bool Made() const { return IsMade; }
    bool Stuck() const;
    // Whether the path still holds a named pipe.
    bool StillThere() const;

private:
    struct Watch;
    QString Path;
    bool IsMade = false;
    std::unique_ptr<Watch> Watcher;
};
