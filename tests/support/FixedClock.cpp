/*
 * Installs a hook that makes DateTime's clock return one shared QDateTime, which Set changes and
 * Now reads; destroying any instance clears the hook.
 */
#include "support/FixedClock.h"

#include "platform/core/DateTime.h"

namespace {
QDateTime Current;

QDateTime current()
{
    return Current;
}
}  // namespace

FixedClock::FixedClock(const QDateTime &now)
{
    Current = now;
    DateTime::SetClock(current);
}

FixedClock::~FixedClock()
{
    DateTime::SetClock(nullptr);
}

void FixedClock::Set(const QDateTime &now)
{
    Current = now;
}

QDateTime FixedClock::Now() const
{
    return Current;
}
