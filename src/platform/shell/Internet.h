#pragma once

#include <functional>

// Whether the desktop reports a connection to the Internet. An answer the
// system cannot give counts as connected, so a machine without a network
// monitor still loads its pages.
bool IsInternetConnected();

// Tests replace the system's answer; an empty probe restores it.
using TInternetProbe = std::function<bool()>;
void SetInternetProbe(TInternetProbe probe);
