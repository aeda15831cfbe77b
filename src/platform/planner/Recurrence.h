#pragma once

// The recurrence rules live in the core library, so that the reminders read
// a series exactly as the planner shows it.
#include "platform/core/Recurrence.h"
