/*
 * Holds the stop flag in one lock-free atomic, so Request can be called from a signal handler, and
 * reads it only through Requested.
 */
#include "platform/core/StopRequest.h"

#include <atomic>

namespace {
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

std::function<void()> &observer()
{
    static std::function<void()> watcher;
    return watcher;
}
}  // namespace

namespace StopRequest {

void Request()
{
    requested.store(true);
}

void Clear()
{
    requested.store(false);
}

bool Requested()
{
    // The observer runs before the load, so a test observer that calls Request is seen by this
    // very check.
    if (observer())
        observer()();
    return requested.load();
}

void ThrowIfRequested()
{
    if (Requested())
        throw WorkStopped();
}

void SetCheckObserver(std::function<void()> watcher)
{
    observer() = std::move(watcher);
}

}  // namespace StopRequest
