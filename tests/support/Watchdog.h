#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test program when a step does not come back in time: a window
// frozen on its note fails the run instead of hanging it.
class Watchdog {
public:
    Watchdog(const char *step, std::chrono::seconds limit)
        : Thread([this, step, limit] {
            std::unique_lock lock(Mutex);
            if (!Done.wait_for(lock, limit, [this] { return Finished; })) {
                std::fprintf(stderr, "%s did not come back within %d s\n", step, int(limit.count()));
                std::_Exit(1);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            const std::lock_guard lock(Mutex);
            Finished = true;
        }
        Done.notify_one();
        Thread.join();
    }

private:
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    std::thread Thread;
};
