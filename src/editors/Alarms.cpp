#include "editors/Alarms.h"

#include "app/ListTexts.h"
#include "app/Main.h"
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
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

using planner::Frequency;

TAlarmsForm *AlarmsForm = nullptr;

namespace {
constexpr int ClientWidth = 553;
constexpr int ClientHeight = 491;
constexpr int ColumnWidth = 220;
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

TAlarmsForm::TAlarmsForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    AlarmsForm = this;
    setObjectName(QStringLiteral("AlarmsForm"));
    setWindowTitle(QStringLiteral("Calendar"));
    CreateComponents();
    ConnectHandlers();
    RegisterTranslatableWindow(objectName(), this, &Components);
    Guarded([this] { FormCreate(this); })();
}

TAlarmsForm::~TAlarmsForm()
{
    UnregisterTranslatableWindow(this);
    if (AlarmsForm == this)
        AlarmsForm = nullptr;
}

void TAlarmsForm::CreateComponents()
{
    resize(ClientWidth, ClientHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFixedWidth(ColumnWidth);
    auto *column = new QVBoxLayout(Bevel);
    column->setContentsMargins(2, 2, 2, 2);

    CalendarPanel = new QWidget(Bevel);
    CalendarPanel->setObjectName(QStringLiteral("CalendarPanel"));
    MonthCalendar = new QCalendarWidget(CalendarPanel);
    MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    MonthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    MonthCalendar->setFirstDayOfWeek(Qt::Sunday);
    MonthCalendar->setAccessibleName(QStringLiteral("Month"));
    auto *calendarLayout = new QVBoxLayout(CalendarPanel);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    calendarLayout->addWidget(MonthCalendar);
    CalendarPanel->setMinimumHeight(166);
    column->addWidget(CalendarPanel);

    NotifyGroupBox = new QGroupBox(QStringLiteral(" Reminder "), Bevel);
    NotifyGroupBox->setObjectName(QStringLiteral("NotifyGroupBox"));
    TimeBeforeComboBox = new QComboBox(NotifyGroupBox);
    TimeBeforeComboBox->setObjectName(QStringLiteral("TimeBeforeComboBox"));
    // Only the listed lead times can be chosen, so Color always indexes one.
    TimeBeforeComboBox->setEditable(false);
    // An entry's index is what Plans.Color stores and what indexes the lead times.
    TimeBeforeComboBox->addItems(LeadTimeTexts(false));
    TimeBeforeComboBox->setMaxVisibleItems(LeadTimeIndexCount);
    TimeBeforeComboBox->setAccessibleName(QStringLiteral("Reminder"));
    auto *notifyLayout = new QVBoxLayout(NotifyGroupBox);
    notifyLayout->addWidget(TimeBeforeComboBox);
    column->addWidget(NotifyGroupBox);

    RecurrenceRadioGroup = new QGroupBox(QStringLiteral(" Recurrence "), Bevel);
    RecurrenceRadioGroup->setObjectName(QStringLiteral("RecurrenceRadioGroup"));
    auto *recurrenceLayout = new QGridLayout(RecurrenceRadioGroup);
    const std::pair<QRadioButton **, const char *> buttons[] = {
        {&NoRecurrencyRadioButton, "None"},       {&DailyRecurrencyRadioButton, "Daily"},
        {&WeeklyRecurrencyRadioButton, "Weekly"}, {&MonthlyRecurrencyRadioButton, "Monthly"},
        {&YearlyRecurrencyRadioButton, "Yearly"},
    };
    int index = 0;
    for (const auto &[button, caption] : buttons) {
        *button = new QRadioButton(QString::fromLatin1(caption), RecurrenceRadioGroup);
        recurrenceLayout->addWidget(*button, index % 3, index / 3);
        ++index;
    }
    NoRecurrencyRadioButton->setObjectName(QStringLiteral("NoRecurrencyRadioButton"));
    DailyRecurrencyRadioButton->setObjectName(QStringLiteral("DailyRecurrencyRadioButton"));
    WeeklyRecurrencyRadioButton->setObjectName(QStringLiteral("WeeklyRecurrencyRadioButton"));
    MonthlyRecurrencyRadioButton->setObjectName(QStringLiteral("MonthlyRecurrencyRadioButton"));
    YearlyRecurrencyRadioButton->setObjectName(QStringLiteral("YearlyRecurrencyRadioButton"));
    NoRecurrencyRadioButton->setChecked(true);
    column->addWidget(RecurrenceRadioGroup);

    AlarmMemo = new QPlainTextEdit(Bevel);
    AlarmMemo->setObjectName(QStringLiteral("AlarmMemo"));
    AlarmMemo->setReadOnly(true);
    AlarmMemo->setMinimumHeight(90);
    AlarmMemo->setAccessibleName(QStringLiteral("Appointment text"));
    column->addWidget(AlarmMemo, 1);
    // The month's day names need their room in the fonts of this desktop.
    Bevel->setFixedWidth(std::max(ColumnWidth, MonthCalendar->sizeHint().width() + 8));
    resize(std::max(ClientWidth, Bevel->width() + 333), ClientHeight);

    PlannerImageList.Add(ReminderImage,
                         QIcon((MainForm ? MainForm->ExeDir : QString()) + QStringLiteral("icons/16/reminder.png")));
    DBDaySource = new TDBDaySource(this);
    DBDaySource->setObjectName(QStringLiteral("DBDaySource"));
    DBDaySource->SetNumberOfDays(1);
    DBPlanner = new TDBPlanner(this);
    DBPlanner->setObjectName(QStringLiteral("DBPlanner"));
    DBPlanner->setAccessibleName(QStringLiteral("Appointments"));
    DBPlanner->SetImages(&PlannerImageList);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(Bevel);
    layout->addWidget(DBPlanner, 1);

    Components.RegisterWidget(NotifyGroupBox, QStringLiteral("TGroupBox"));
    Components.RegisterWidget(RecurrenceRadioGroup, QStringLiteral("TGroupBox"));
    for (const auto &[button, caption] : buttons)
        Components.RegisterWidget(*button, QStringLiteral("TRadioButton"));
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
    return QWidget::event(event);
}

void TAlarmsForm::FormShow(QObject *)
{
    MonthCalendarClick(this);
}

void TAlarmsForm::FormDeactivate(QObject *)
{
    if (DM && DM->PlansTable.State() == db::DataSetState::Edit)
        DM->PlansTable.Post();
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
    item->Recurrency = RecurrencyText(Frequency(frequency));
    item->Update();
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
    db::Table &plans = DM->PlansTable;
    plans.Edit();
    plans.FieldByName(QStringLiteral("Color"))->SetAsInteger(index);
    plans.Post();
    DBPlanner->Refresh();
    DBPlanner->SelectItemByKey(key);
}

void TAlarmsForm::DBDaySourceFieldsToItem(QObject *, db::DataSet *fields, TPlannerItem *item)
{
    const int color = fields->FieldByName(QStringLiteral("Color"))->AsInteger();
    item->ImageIndex = color > 0 && color < LeadTimeIndexCount ? ReminderImage : -1;
}
