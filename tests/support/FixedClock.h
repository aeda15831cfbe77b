#pragma once

#include <QDateTime>

// Holds the program's clock at one moment for the life of a scope; Set moves
// it. One at a time.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &now);
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    void Set(const QDateTime &now);
    QDateTime Now() const;
};
