/*
 * Builds the date and time patterns from the system locale once, on the first call; every caller
 * then shares, and may change, that one copy.
 */
#include "platform/core/FormatSettings.h"

#include <QLocale>

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings = [] {
        const QLocale locale = QLocale::system();
        return TFormatSettings{locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat),
                               locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat)};
    }();
    return settings;
}
