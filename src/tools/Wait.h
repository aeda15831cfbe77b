#pragma once

#include "platform/forms/Components.h"

#include <QWidget>

class QFrame;
class QLabel;

// The borderless "Please wait..." panel shown while a long operation runs.
// It takes no focus and offers no way to stop.
class TWaitForm : public QWidget {
    Q_OBJECT
public:
    explicit TWaitForm(QWidget *parent = nullptr);

    QWidget *WhitePanel;
    QFrame *WaitBevel;
    QLabel *WaitImage;
    QLabel *WaitLabel;

private:
    TComponents Components;
    TWindowRegistration Registration{this};
};

extern TWaitForm *WaitForm;

// Shows the wait cursor over every window for the life of the scope, for
// work that takes a noticeable time without a window of its own.
class WaitCursorScope {
public:
    WaitCursorScope();
    ~WaitCursorScope();
    WaitCursorScope(const WaitCursorScope &) = delete;
    WaitCursorScope &operator=(const WaitCursorScope &) = delete;
};

// Shows the wait window, drawn at once, and the wait cursor for the life of
// the scope: both go on every way out, errors included.
class WaitWindowScope {
public:
    WaitWindowScope();
    ~WaitWindowScope();
    WaitWindowScope(const WaitWindowScope &) = delete;
    WaitWindowScope &operator=(const WaitWindowScope &) = delete;

private:
    WaitCursorScope Cursor;
};
