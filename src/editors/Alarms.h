#pragma once

#include "platform/forms/Components.h"
#include "platform/theme/ImageList.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCalendarWidget;
class QComboBox;
class QFrame;
class QGroupBox;
class QPlainTextEdit;
class QRadioButton;
class TDBDaySource;
class TDBPlanner;
class TPlannerItem;
namespace db {
class DataSet;
}
namespace Ui {
class TAlarmsForm;
}

class TAlarmsForm;
extern TAlarmsForm *AlarmsForm;

// The calendar window: a month calendar and a day planner over the Plans
// table, with the selected appointment's reminder, recurrence and text
// beside them. A window of its own, with its own taskbar entry.
class TAlarmsForm : public QWidget {
    Q_OBJECT
public:
    explicit TAlarmsForm(QWidget *parent = nullptr);
    ~TAlarmsForm() override;

    // The form's controls (laid out in Alarms.ui), under their component
    // names; the day source and the planner's pictures are the window's own.
    QFrame *Bevel;
    QWidget *CalendarPanel;
    QCalendarWidget *MonthCalendar;
    QGroupBox *NotifyGroupBox;
    QComboBox *TimeBeforeComboBox;
    QGroupBox *RecurrenceRadioGroup;
    QRadioButton *NoRecurrencyRadioButton;
    QRadioButton *DailyRecurrencyRadioButton;
    QRadioButton *WeeklyRecurrencyRadioButton;
    QRadioButton *MonthlyRecurrencyRadioButton;
    QRadioButton *YearlyRecurrencyRadioButton;
    QPlainTextEdit *AlarmMemo;
    TDBPlanner *DBPlanner;
    TDBDaySource *DBDaySource;
    TImageList PlannerImageList;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormDeactivate(QObject *sender);
    void MonthCalendarClick(QObject *sender);
    void MonthCalendarPageChange(int year, int month);
    void DBPlannerItemInsert(QObject *sender, int position, int fromCell, int toCell);
    void DBPlannerItemDelete(QObject *sender, TPlannerItem *item);
    void DBPlannerItemSelect(QObject *sender, TPlannerItem *item);
    void DBPlannerItemExit(QObject *sender, TPlannerItem *item);
    void NoRecurrencyRadioButtonClick(QObject *sender);
    void DailyRecurrencyRadioButtonClick(QObject *sender);
    void WeeklyRecurrencyRadioButtonClick(QObject *sender);
    void MonthlyRecurrencyRadioButtonClick(QObject *sender);
    void YearlyRecurrencyRadioButtonClick(QObject *sender);
    void TimeBeforeComboBoxChange(QObject *sender);
    void DBDaySourceFieldsToItem(QObject *sender, db::DataSet *fields, TPlannerItem *item);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void CreateComponents();
    void ConnectHandlers();
    void SetRecurrence(int frequency);
    void ResetSideControls();
    void MarkSelectedDayAgain();
    // Runs a write of the selected appointment; when the file refuses it,
    // the refusal goes on to be reported and the controls show what is stored.
    void WriteShowingStored(const std::function<void()> &write);
    void EnableSideControls(bool enabled);

    std::unique_ptr<Ui::TAlarmsForm> m_ui;
    bool FillingControls = false;
    TComponents Components;
    TWindowRegistration Registration{this, AlarmsForm};
};
