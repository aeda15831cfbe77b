#pragma once

#include <QEvent>
#include <QObject>

// Counts the events of one type that reach an object: paints, showings.
class TEventCounter : public QObject {
public:
    TEventCounter(QObject *target, QEvent::Type type) : Type(type) { target->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == Type)
            ++Count;
        return false;
    }

private:
    QEvent::Type Type;
};
