#include "editors/Alarms.h"
#include "editors/ui_Alarms.h"

#include "app/ListTexts.h"
#include "app/Program.h"
#include "platform/core/DateTime.h"
#include "platform/core/Recurrence.h"
#include "platform/forms/Application.h"
#include "platform/planner/DaySource.h"
#include "platform/planner/Planner.h"
#include "platform/planner/PlannerItem.h"
#include "store/Datamodule.h"
#include "store/Reminders.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>

using planner::Frequency;

TAlarmsForm *AlarmsForm = nullptr;

namespace {
constexpr int ClientWidth = 553;
constexpr int ClientHeight = 491;
constexpr int ColumnWidth = 220;
constexpr int PlannerWidth = ClientWidth - ColumnWidth;
constexpr int ReminderImage = 1;

// Sets a flag for the life of a scope, errors included.
class FlagUp {
public:
    explicit FlagUp(bool &flag) : Flag(flag) { Flag = true; }
    ~FlagUp() { Flag = false; }
    FlagUp(const FlagUp &) = delete;
    FlagUp &operator=(const FlagUp &) = delete;

private:
    bool &Flag;
};

QString MemoText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
}  // namespace

TAlarmsForm::TAlarmsForm(QWidget *parent) : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::TAlarmsForm>())
{
    AlarmsForm = this;
    CreateComponents();
    ConnectHandlers();
    RegisterTranslatableWindow(objectName(), this, &Components);
    Guarded([this] { FormCreate(this); })();
}

TAlarmsForm::~TAlarmsForm() = default;

void TAlarmsForm::CreateComponents()
{
    // Made before the form's controls: children go in the order they were
    // made, and the day source goes before the planner bound to it.
    DBDaySource = new TDBDaySource(this);
    DBDaySource->setObjectName(QStringLiteral("DBDaySource"));
    DBDaySource->SetNumberOfDays(1);

    m_ui->setupUi(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Bevel = m_ui->Bevel;
    CalendarPanel = m_ui->CalendarPanel;
    MonthCalendar = m_ui->MonthCalendar;
    NotifyGroupBox = m_ui->NotifyGroupBox;
    TimeBeforeComboBox = m_ui->TimeBeforeComboBox;
    RecurrenceRadioGroup = m_ui->RecurrenceRadioGroup;
    NoRecurrencyRadioButton = m_ui->NoRecurrencyRadioButton;
    DailyRecurrencyRadioButton = m_ui->DailyRecurrencyRadioButton;
    WeeklyRecurrencyRadioButton = m_ui->WeeklyRecurrencyRadioButton;
    MonthlyRecurrencyRadioButton = m_ui->MonthlyRecurrencyRadioButton;
    YearlyRecurrencyRadioButton = m_ui->YearlyRecurrencyRadioButton;
    AlarmMemo = m_ui->AlarmMemo;
    DBPlanner = m_ui->DBPlanner;

    // Only the listed lead times can be chosen, so Color always indexes one.
    TimeBeforeComboBox->setEditable(false);
    // An entry's index is what Plans.Color stores and what indexes the lead times.
    TimeBeforeComboBox->addItems(LeadTimeTexts(false));
    TimeBeforeComboBox->setMaxVisibleItems(LeadTimeIndexCount);
    // The month's day names need their room in the fonts of this desktop.
    Bevel->setFixedWidth(std::max(ColumnWidth, MonthCalendar->sizeHint().width() + 8));
    resize(std::max(ClientWidth, Bevel->width() + PlannerWidth), ClientHeight);

    PlannerImageList.Add(ReminderImage, QIcon((SharedProgram() ? SharedProgram()->ExeDir : QString()) +
                                              QStringLiteral("icons/16/reminder.png")));
    DBPlanner->SetImages(&PlannerImageList);

    Components.RegisterWidget(NotifyGroupBox, QStringLiteral("TGroupBox"));
    Components.RegisterWidget(RecurrenceRadioGroup, QStringLiteral("TGroupBox"));
    for (QRadioButton *button : {NoRecurrencyRadioButton, DailyRecurrencyRadioButton, WeeklyRecurrencyRadioButton,
                                 MonthlyRecurrencyRadioButton, YearlyRecurrencyRadioButton})
        Components.RegisterWidget(button, QStringLiteral("TRadioButton"));
}

void TAlarmsForm::ConnectHandlers()
{
    // The source is bound to the data module's Plans only now: its events
    // reach the handlers from the first load on.
    connect(DBDaySource, &TDBDaySource::FieldsToItem, this,
            [this](db::DataSet *fields, TPlannerItem *item) { DBDaySourceFieldsToItem(DBDaySource, fields, item); });
    if (DM)
        DBDaySource->SetDataSource(&DM->Plans);
    DBPlanner->SetItemSource(DBDaySource);

    connect(MonthCalendar, &QCalendarWidget::selectionChanged, this,
            Guarded([this] { MonthCalendarClick(MonthCalendar); }));
    connect(MonthCalendar, &QCalendarWidget::currentPageChanged, this,
            Guarded([this](int year, int month) { MonthCalendarPageChange(year, month); }));
    connect(DBPlanner, &TDBPlanner::ItemInsert, this,
            Guarded([this](int position, int from, int to) { DBPlannerItemInsert(DBPlanner, position, from, to); }));
    connect(DBPlanner, &TDBPlanner::ItemDelete, this,
            Guarded([this](TPlannerItem *item) { DBPlannerItemDelete(DBPlanner, item); }));
    connect(DBPlanner, &TDBPlanner::ItemSelect, this,
            Guarded([this](TPlannerItem *item) { DBPlannerItemSelect(DBPlanner, item); }));
    connect(DBPlanner, &TDBPlanner::ItemExit, this,
            Guarded([this](TPlannerItem *item) { DBPlannerItemExit(DBPlanner, item); }));
    const std::pair<QRadioButton *, void (TAlarmsForm::*)(QObject *)> buttons[] = {
        {NoRecurrencyRadioButton, &TAlarmsForm::NoRecurrencyRadioButtonClick},
        {DailyRecurrencyRadioButton, &TAlarmsForm::DailyRecurrencyRadioButtonClick},
        {WeeklyRecurrencyRadioButton, &TAlarmsForm::WeeklyRecurrencyRadioButtonClick},
        {MonthlyRecurrencyRadioButton, &TAlarmsForm::MonthlyRecurrencyRadioButtonClick},
        {YearlyRecurrencyRadioButton, &TAlarmsForm::YearlyRecurrencyRadioButtonClick},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QRadioButton::clicked, this,
                Guarded([this, button = button, handler = handler] { (this->*handler)(button); }));
    connect(TimeBeforeComboBox, &QComboBox::activated, this,
            Guarded([this] { TimeBeforeComboBoxChange(TimeBeforeComboBox); }));
}

void TAlarmsForm::FormCreate(QObject *)
{
    const QSignalBlocker quiet(MonthCalendar);
    MonthCalendar->setSelectedDate(DateTime::ToDate(DateTime::Now()));
    ResetSideControls();
}

void TAlarmsForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Guarded([this] { FormShow(this); })();
}

bool TAlarmsForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        Guarded([this] { FormDeactivate(this); })();
    if (event->type() == QEvent::LocaleChange)
        MarkSelectedDayAgain();
    return QWidget::event(event);
}

void TAlarmsForm::MarkSelectedDayAgain()
{
    // A new locale may start the week on another day: the month view moves its
    // days but leaves its mark on the same cell, beside the selected day.
    const QSignalBlocker quiet(MonthCalendar);
    const QDate day = MonthCalendar->selectedDate();
    MonthCalendar->setSelectedDate(day.addDays(1));
    MonthCalendar->setSelectedDate(day);
}

void TAlarmsForm::FormShow(QObject *)
{
    MonthCalendarClick(this);
}

void TAlarmsForm::FormDeactivate(QObject *)
{
    if (DM)
        DM->PlansTable.PostPendingEdit();
}

void TAlarmsForm::MonthCalendarClick(QObject *)
{
    // The same day is read again too: rows may have changed while the window
    // was hidden.
    const QDate day = MonthCalendar->selectedDate();
    if (day == DBDaySource->Day())
        DBPlanner->Refresh();
    else
        DBDaySource->SetDay(day);
}

void TAlarmsForm::MonthCalendarPageChange(int year, int month)
{
    // The arrows turn the page: the same day of that month is selected, so
    // that the planner shows a day of the month the calendar shows.
    const QDate selected = MonthCalendar->selectedDate();
    if (selected.year() == year && selected.month() == month)
        return;
    const QDate first(year, month, 1);
    MonthCalendar->setSelectedDate(QDate(year, month, std::min(selected.day(), first.daysInMonth())));
}

void TAlarmsForm::EnableSideControls(bool enabled)
{
    TimeBeforeComboBox->setEnabled(enabled);
    for (QRadioButton *button : {NoRecurrencyRadioButton, DailyRecurrencyRadioButton, WeeklyRecurrencyRadioButton,
                                 MonthlyRecurrencyRadioButton, YearlyRecurrencyRadioButton})
        button->setEnabled(enabled);
    AlarmMemo->setEnabled(enabled);
}

void TAlarmsForm::ResetSideControls()
{
    FlagUp filling(FillingControls);
    TimeBeforeComboBox->setCurrentIndex(0);
    NoRecurrencyRadioButton->setChecked(true);
    AlarmMemo->clear();
    EnableSideControls(false);
}

void TAlarmsForm::DBPlannerItemInsert(QObject *, int position, int fromCell, int toCell)
{
    TPlannerItem *item = DBPlanner->CreateItem();
    if (!item)
        return;
    item->SetItemBegin(fromCell);
    item->SetItemEnd(toCell);
    item->SetItemPos(position);
    FlagUp filling(FillingControls);
    TimeBeforeComboBox->setCurrentIndex(0);
    NoRecurrencyRadioButton->setChecked(true);
    AlarmMemo->clear();
    EnableSideControls(true);
    // A lone line break until the user types, as every new appointment holds.
    item->Text = QStringLiteral("\r");
    item->Update();
    item->Edit();
}

void TAlarmsForm::DBPlannerItemDelete(QObject *, TPlannerItem *)
{
    ResetSideControls();
}

void TAlarmsForm::DBPlannerItemSelect(QObject *, TPlannerItem *item)
{
    FlagUp filling(FillingControls);
    if (item->Text.isEmpty())
        item->Text = QStringLiteral("\r");
    // An index outside the list selects no entry.
    const int color = DM->PlansTable.FieldByName(QStringLiteral("Color"))->AsInteger();
    TimeBeforeComboBox->setCurrentIndex(color >= 0 && color < LeadTimeIndexCount ? color : -1);
    const std::pair<Frequency, QRadioButton *> buttons[] = {
        {Frequency::None, NoRecurrencyRadioButton},       {Frequency::Daily, DailyRecurrencyRadioButton},
        {Frequency::Weekly, WeeklyRecurrencyRadioButton}, {Frequency::Monthly, MonthlyRecurrencyRadioButton},
        {Frequency::Yearly, YearlyRecurrencyRadioButton},
    };
    // Another text (another case, extra parts) checks no button here.
    for (const auto &[frequency, button] : buttons)
        if (item->Recurrency == RecurrencyText(frequency)) {
            button->setChecked(true);
            break;
        }
    AlarmMemo->setPlainText(MemoText(item->Text));
    EnableSideControls(true);
}

void TAlarmsForm::DBPlannerItemExit(QObject *, TPlannerItem *)
{
    ResetSideControls();
}

void TAlarmsForm::SetRecurrence(int frequency)
{
    TPlannerItem *item = DBPlanner->SelectedItem();
    if (FillingControls || !item)
        return;
    WriteShowingStored([&] {
        item->Recurrency = RecurrencyText(Frequency(frequency));
        item->Update();
    });
}

void TAlarmsForm::NoRecurrencyRadioButtonClick(QObject *)
{
    SetRecurrence(int(Frequency::None));
}

void TAlarmsForm::DailyRecurrencyRadioButtonClick(QObject *)
{
    SetRecurrence(int(Frequency::Daily));
}

void TAlarmsForm::WeeklyRecurrencyRadioButtonClick(QObject *)
{
    SetRecurrence(int(Frequency::Weekly));
}

void TAlarmsForm::MonthlyRecurrencyRadioButtonClick(QObject *)
{
    SetRecurrence(int(Frequency::Monthly));
}

void TAlarmsForm::YearlyRecurrencyRadioButtonClick(QObject *)
{
    SetRecurrence(int(Frequency::Yearly));
}

void TAlarmsForm::TimeBeforeComboBoxChange(QObject *)
{
    TPlannerItem *item = DBPlanner->SelectedItem();
    const int index = TimeBeforeComboBox->currentIndex();
    if (FillingControls || !item || index < 0 || index >= LeadTimeIndexCount)
        return;
    // The row is found by the appointment's key, whatever row the table
    // stands on; after the reload the same appointment stays selected.
    const QString key = item->Key;
    if (!DBDaySource->LocateItem(key))
        return;
    WriteShowingStored([&] {
        db::Table &plans = DM->PlansTable;
        plans.Edit();
        plans.FieldByName(QStringLiteral("Color"))->SetAsInteger(index);
        plans.Post();
    });
    DBPlanner->Refresh();
    DBPlanner->SelectItemByKey(key);
}

void TAlarmsForm::WriteShowingStored(const std::function<void()> &write)
{
    try {
        write();
    } catch (...) {
        // Nothing refused stays pending for the next move to write, and the
        // controls show the appointment's row as stored. The file may refuse
        // reading too for now: the row is the one the write stood on.
        DM->PlansTable.Cancel();
        if (TPlannerItem *item = DBPlanner->SelectedItem(); item && DBDaySource->LocateItem(item->Key)) {
            item->Recurrency = DM->PlansTable.FieldByName(QStringLiteral("Recurrency"))->AsString();
            DBPlannerItemSelect(DBPlanner, item);
        }
        throw;
    }
}

void TAlarmsForm::DBDaySourceFieldsToItem(QObject *, db::DataSet *fields, TPlannerItem *item)
{
    const int color = fields->FieldByName(QStringLiteral("Color"))->AsInteger();
    item->ImageIndex = color > 0 && color < LeadTimeIndexCount ? ReminderImage : -1;
}
