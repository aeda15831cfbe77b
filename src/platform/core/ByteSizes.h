#pragma once

#include <QtGlobal>

// Sizes as the program shows them and sets its limits: kilobytes and
// megabytes of 1024.
constexpr qint64 Kilobyte = 1024;
constexpr qint64 Megabyte = 1024 * Kilobyte;
