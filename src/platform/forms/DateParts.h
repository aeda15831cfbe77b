#pragma once

class QDateTimeEdit;

// A click into a date field selects the part under the pointer (day, month
// or year), so that digits typed next replace it, as in the desktop's own
// date pickers. Left alone, a click puts the cursor inside a full part, and
// every digit typed there is refused.
void SelectDatePartOnClick(QDateTimeEdit *edit);
