#pragma once

// The windows another process shows on this test's X server, as the window
// manager lists them.
#include <QtGlobal>

struct ProcessWindows {
    int All = 0;
    int Dialogs = 0;  // message boxes and other modal windows
    int Hidden = 0;   // minimised
};

// The managed top-level windows of process pid.
ProcessWindows WindowsOfProcess(qint64 pid);

// Asks the window manager to minimise every window of process pid, as the
// user does with the title bar's button.
void MinimizeWindowsOf(qint64 pid);
