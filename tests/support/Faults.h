#pragma once

// Failures on demand, so that the paths a full disk or a failing device
// takes are reached by tests. Each guard undoes itself when it ends.
#include <QByteArray>
#include <sys/resource.h>

// Files of this process may grow to at most bytes; a write past that fails
// (EFBIG, no signal), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

// SQLite's files whose path ends with pathSuffix are written normally up to
// offset bytes. Past that, with Fail every write fails with an I/O error;
// with ZeroedOnClose every write "succeeds", reads see it, but once the file
// is closed a page at offset reads back as zeros: a device that drops data it
// acknowledged, which only a check of what was written can see.
class SqliteWriteFault {
public:
    enum TKind { Fail, ZeroedOnClose };
    SqliteWriteFault(const QByteArray &pathSuffix, qint64 offset, TKind kind);
    ~SqliteWriteFault();
    SqliteWriteFault(const SqliteWriteFault &) = delete;
    SqliteWriteFault &operator=(const SqliteWriteFault &) = delete;
};
