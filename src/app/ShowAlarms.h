#pragma once

#include "platform/forms/Components.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TShowAlarmsForm;
// The newest reminder window, or null once it has gone.
extern TShowAlarmsForm *ShowAlarmsForm;

// The reminder window: one per reminder, the appointment's time, date and
// text above an OK button. Each is modeless, stays on top of other windows
// and goes when it is closed.
class TShowAlarmsForm : public QWidget {
    Q_OBJECT
public:
    explicit TShowAlarmsForm(QWidget *parent = nullptr);

    QPushButton *OKButton;
    QWidget *LeftPanel;
    QLabel *ClockImage;
    QLabel *TimeLabel;
    QLabel *DateLabel;
    QPlainTextEdit *Memo;  // may be changed, never saved

    void OKButtonClick(QObject *sender);

    // Moves the window down and right of the reminder windows already
    // shown, so that reminders due together are all seen; the steps start
    // again at the middle of the screen before they would leave it.
    void PlaceCascaded();

    // Deletes every reminder window still open, as the program ends.
    static void DeleteAll();

private:
    TComponents Components;
    TWindowRegistration Registration{this, ShowAlarmsForm};
};
