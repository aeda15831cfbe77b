#pragma once

// Every window of the program, each created once: the main window first, then
// the data module and the others in their order. They are destroyed in the
// reverse order, the main window last, so the settings file stays open while
// the others go. The windows share session, which outlives them.
struct TSession;
void CreateWindows(TSession &session);
void DestroyWindows();
