#pragma once

#include <QString>

// The process's date and time formats (QDateTime format patterns).
struct TFormatSettings {
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
};

// Taken from the system locale on first use.
TFormatSettings &FormatSettings();
