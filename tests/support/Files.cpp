/*
 * Test helpers for files: QFile wrappers that report failure as an empty array or false, paths
 * into the test data folder, and PipeInTheWay, which makes a FIFO and runs a watcher thread. The
 * thread first waits the whole deadline and then retries every 50 ms. Each try is a non-blocking
 * write-open, and a success means some reader was waiting, so the thread sets the shared Released
 * flag that Stuck reports. The destructor sets Stopping under the lock, wakes the thread and joins
 * it.
 */
#include "support/Files.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

bool WriteSparseFile(const QString &path, const QByteArray &head, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(head) == head.size() &&
           file.resize(size);
}

QString TestDataPath(const QString &name)
{
    return QStringLiteral(TANDREL_TEST_DATA "/") + name;
}

void CopyTestData(const QString &name, const QString &target)
{
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(TestDataPath(name), target)) << name.toStdString();
    // The copy takes the source's permissions, so the owner is given write access explicitly.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

struct PipeInTheWay::Watch {
    std::mutex Lock;
    std::condition_variable Stop;
    bool Stopping = false;
    std::atomic<bool> Released{false};
    std::thread Thread;
};

PipeInTheWay::PipeInTheWay(const QString &path, int deadlineMs) : Path(path), Watcher(std::make_unique<Watch>())
{
    const QByteArray name = QFile::encodeName(path);
    // mkfifo fails when anything already sits at the path; then no thread starts, and the
    // destructor returns at once because the thread is not joinable.
    IsMade = ::mkfifo(name.constData(), 0600) == 0;
    if (!IsMade)
        return;
    Watch &watch = *Watcher;
    watch.Thread = std::thread([&watch, name, deadlineMs] {
        constexpr auto Again = std::chrono::milliseconds(50);
        auto wait = std::chrono::milliseconds(deadlineMs);
        std::unique_lock<std::mutex> lock(watch.Lock);
        while (!watch.Stop.wait_for(lock, wait, [&watch] { return watch.Stopping; })) {
            // Succeeds only while a reader has the pipe open or waits to.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // Opening the write end lets a reader blocked in open go on, and closing it at once
            // gives a blocked read end-of-file.
            if (fd >= 0) {
                watch.Released = true;
                ::close(fd);
            }
            wait = Again;
        }
    });
}

PipeInTheWay::~PipeInTheWay()
{
    if (!Watcher->Thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(Watcher->Lock);
        Watcher->Stopping = true;
    }
    Watcher->Stop.notify_all();
    Watcher->Thread.join();
}

bool PipeInTheWay::Stuck() const
{
    return Watcher->Released;
}

bool PipeInTheWay::StillThere() const
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(Path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}
