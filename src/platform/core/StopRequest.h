#pragma once

#include "platform/core/Exception.h"

#include <functional>

// Long work that may be stopped, all or nothing: by the user's Cancel or by
// the end of the session, which both ask through the same flag. The work
// looks at it between steps and, when asked, undoes what it began and
// raises; whoever started it tells a failure from a stop by the flag.
namespace StopRequest {

// Asks the running work to stop. Safe in a signal handler.
void Request();
// Forgets an earlier request: called as new work starts.
void Clear();
bool Requested();
// Raises WorkStopped when a stop was asked for.
void ThrowIfRequested();

// Called at every look at the flag, for tests that stop work at a chosen
// step; empty by default.
void SetCheckObserver(std::function<void()> observer);

}  // namespace StopRequest

class WorkStopped : public Exception {
public:
    WorkStopped() : Exception(QStringLiteral("The work was stopped")) {}
};
