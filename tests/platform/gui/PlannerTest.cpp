// The day planner over a real appointments table: what the mouse and the keys
// do to the rows, where items show, and that looking around writes nothing.
#include "support/PeopleTable.h"

#include "platform/db/DataSource.h"
#include "platform/planner/DaySource.h"
#include "platform/planner/Planner.h"
#include "platform/theme/ImageList.h"

#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using planner::Frequency;

namespace {

// Every test starts from this fixed Monday. Other days are reached with addDays, so results never
// depend on the current date.
const QDate Monday(2026, 12, 7);

// Builds a stored time from a day and a wall-clock time, so At(Monday, 10, 30) is half past ten on
// Monday.
TDateTime At(const QDate &day, int hour, int minute = 0)
{
    return DateTime::FromDate(day) + DateTime::FromTime(QTime(hour, minute));
}

// Turns a stored time back into a QDateTime, so checks compare against plain QDate and QTime
// values and failures print readable times.
QDateTime Stamp(TDateTime value)
{
    return QDateTime(DateTime::ToDate(value), DateTime::ToTime(value));
}

class PlannerTest : public DbFixture {
protected:
    // Each test gets a fresh database file and table. The planner then shows one day from Monday,
    // scrolled so row 16 is at the top. With the half-hour rows the tests rely on, that row is
    // 08:00.
    void SetUp() override
    {
        Path = PathOf(QStringLiteral("plans.mdb"));
        Conn.SetConnectionString(ConnectionStringFor(Path));
        Conn.SetKey(TestKey);
        Conn.CreateDatabase();
        Run(QStringLiteral("create table Plans([ID] counter, [OwnerID] integer, [Key] text(40), [StartTime] date, "
                           "[EndTime] date, [Notes] longbinary, [Subject] text(255), [Color] integer, [Image] "
                           "longbinary, [Caption] yesno, [Recurrency] text(255), [Resource] longbinary, [MinTime] "
                           "date, [MaxTime] date)"));
        Run(QStringLiteral("create index PrimaryIndex on Plans (ID) with primary"));
        Plans.SetTableName(QStringLiteral("Plans"));
        // As the program's data module does for every new appointment.
        Plans.AfterInsert = [](db::DataSet &set) {
            set.FieldByName(QStringLiteral("Caption"))->SetAsBoolean(false);
            set.FieldByName(QStringLiteral("Color"))->SetAsInteger(0);
        };
        // Every post and every delete counts as a write, which lets the last test show that
        // browsing stores nothing.
        Plans.AfterPost = [this](db::DataSet &) { ++Writes; };
        Plans.AfterDelete = [this](db::DataSet &) { ++Writes; };
        Plans.Open();
        Source.SetDataSource(&PlansSource);
        Source.SetDay(Monday);
        Planner.SetItemSource(&Source);
        Planner.resize(420, 600);
        Planner.show();
        Planner.SetTopRow(16);
        // The calendar window's insert: the new item covers the chosen cells
        // and holds a lone line break until the user types.
        QObject::connect(&Planner, &TDBPlanner::ItemInsert, [this](int position, int from, int to) {
            TPlannerItem *item = Planner.CreateItem();
            item->SetItemBegin(from);
            item->SetItemEnd(to);
            item->SetItemPos(position);
            item->Text = QStringLiteral("\r");
            // Update runs before Edit, and the insert test finds the row already stored while the
            // editor is still open.
            item->Update();
            item->Edit();
        });
    }

    // Appends and posts one row under a fresh key and returns that key, so tests can find both the
    // row and its item again. MinTime and MaxTime copy the start and end. Subject gets a fixed
    // text that the drag test checks survives moves.
    QString Add(TDateTime start, TDateTime end, const QString &notes, const QString &recurrency = QString())
    {
        const QString key = TDBDaySource::NewKey();
        Plans.Append();
        F("Key")->SetAsString(key);
        F("StartTime")->SetAsDateTime(start);
        F("EndTime")->SetAsDateTime(end);
        F("MinTime")->SetAsDateTime(start);
        F("MaxTime")->SetAsDateTime(end);
        F("Notes")->SetAsString(notes);
        F("Subject")->SetAsString(QStringLiteral("2026-12-01-08-00-00"));
        F("Recurrency")->SetAsString(recurrency);
        Plans.Post();
        return key;
    }

    // Shortcut to a field of the table's current row.
    db::Field *F(const char *name) { return Plans.FieldByName(QString::fromLatin1(name)); }

    // Makes the row with this key current, raising an assertion failure when no row has it. Fields
    // read afterwards belong to that row.
    void Row(const QString &key) { ASSERT_TRUE(Plans.Locate(QStringLiteral("Key"), key)); }

    // Mouse events are sent to the viewport rather than to the planner widget itself.
    QWidget *View() { return Planner.viewport(); }
    // The centre of the item's rectangle is a point that moves the item when dragged, unlike the
    // edges the drag test grabs to size it.
    QPoint Middle(const QString &key) { return Planner.ItemRect(Planner.FindItem(key)).center(); }

    // Press, a move to the halfway point, a move to the end, then release: the planner sees an
    // intermediate position before the final one.
    void Drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(View(), Qt::LeftButton, {}, from);
        QTest::mouseMove(View(), from + (to - from) / 2);
        QTest::mouseMove(View(), to);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, to);
    }

    db::Table Plans{&Conn};
    db::DataSource PlansSource{&Plans};
    TDBDaySource Source;
    TDBPlanner Planner;
    int Writes = 0;
};

TEST_F(PlannerTest, InsertByDoubleClickOrInsWritesANewKeyedRowOverTheCells)
{
    // Row 20 is 10:00, so rows count half hours from midnight. The new row spans that one cell,
    // 10:00 to 10:30.
    QTest::mouseDClick(View(), Qt::LeftButton, {}, Planner.CellRect(0, 20).center());  // 10:00
    ASSERT_EQ(Plans.RecordCount(), 1);
    ASSERT_TRUE(Planner.IsEditing());
    const QString key = Planner.SelectedItem()->Key;
    // The key must be upper-case hex in braces, grouped 8-4-4-4-12.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")).match(key).hasMatch())
        << key.toStdString();
    Row(key);
    EXPECT_EQ(Stamp(F("StartTime")->AsDateTime()), QDateTime(Monday, QTime(10, 0)));
    EXPECT_EQ(Stamp(F("EndTime")->AsDateTime()), QDateTime(Monday, QTime(10, 30)));
    EXPECT_EQ(F("Notes")->AsString(), "\r");
    EXPECT_EQ(F("Color")->AsInteger(), 0);
    EXPECT_FALSE(F("Caption")->AsBoolean());
    // Subject stays null on an inserted row, unlike the rows Add makes.
    EXPECT_TRUE(F("Subject")->IsNull());

    // The editor opens empty on the new item; what is typed becomes its text.
    EXPECT_TRUE(Planner.InplaceEditor()->toPlainText().isEmpty());
    QTest::keyClicks(Planner.InplaceEditor(), QStringLiteral("Dentist"));
    // Ctrl+Return ends the edit and stores the typed text in Notes, in place of the "\r".
    QTest::keyClick(Planner.InplaceEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(Planner.IsEditing());
    Row(key);
    EXPECT_EQ(F("Notes")->AsString(), "Dentist");
    EXPECT_TRUE(F("Subject")->IsNull());

    // From the keyboard: three cells from 13:00, then Ins.
    Planner.SelectItem(nullptr);
    // The expected end of 14:30 means the two Shift+Down presses leave three half-hour cells
    // selected, rows 26 to 28, starting at 13:00.
    Planner.SelectCells(0, 26, 27);
    QTest::keyClick(&Planner, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&Planner, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&Planner, Qt::Key_Insert);
    ASSERT_EQ(Plans.RecordCount(), 2);
    // The new item is the selected one, so its key finds the row just written.
    Row(Planner.SelectedItem()->Key);
    EXPECT_EQ(Stamp(F("StartTime")->AsDateTime()), QDateTime(Monday, QTime(13, 0)));
    EXPECT_EQ(Stamp(F("EndTime")->AsDateTime()), QDateTime(Monday, QTime(14, 30)));
}

TEST_F(PlannerTest, DraggingMovesAndSizesOnTheHalfHourGrid)
{
    // The start of 10:10 is off the grid on purpose, so the drag shows the snapping.
    const QString key = Add(At(Monday, 10, 10), At(Monday, 11, 10), QStringLiteral("Call"));
    Planner.Refresh();
    // Down by two rows and a little: the start lands on the grid.
    Drag(Middle(key), Middle(key) + QPoint(0, 2 * TDBPlanner::RowHeight + 5));
    Row(key);
    EXPECT_EQ(Stamp(F("StartTime")->AsDateTime()), QDateTime(Monday, QTime(11, 0)));
    EXPECT_EQ(Stamp(F("EndTime")->AsDateTime()), QDateTime(Monday, QTime(12, 0)));
    EXPECT_EQ(Stamp(F("MinTime")->AsDateTime()), QDateTime(Monday, QTime(11, 0)));

    // The bottom edge to 13:30, the top edge to 10:30.
    QRect rect = Planner.ItemRect(Planner.FindItem(key));
    // Grabbing just inside the bottom edge sizes the item instead of moving it. Ending three
    // pixels above the bottom of cell 26, the 13:00 cell, sets the end to 13:30.
    Drag(QPoint(rect.center().x(), rect.bottom() - 1), Planner.CellRect(0, 26).bottomLeft() + QPoint(60, -3));
    rect = Planner.ItemRect(Planner.FindItem(key));
    // In the same way, two pixels into cell 21, the 10:30 cell, sets the start to 10:30 while the
    // end stays at 13:30.
    Drag(QPoint(rect.center().x(), rect.top() + 1), Planner.CellRect(0, 21).topLeft() + QPoint(60, 2));
    Row(key);
    EXPECT_EQ(Stamp(F("StartTime")->AsDateTime()), QDateTime(Monday, QTime(10, 30)));
    EXPECT_EQ(Stamp(F("EndTime")->AsDateTime()), QDateTime(Monday, QTime(13, 30)));
    // Notes and Subject are checked to show that a drag rewrites only the times.
    EXPECT_EQ(F("Notes")->AsString(), "Call");
    EXPECT_EQ(F("Subject")->AsString(), "2026-12-01-08-00-00");

    // Sizing never turns an item inside out: the bottom edge dragged above the top.
    rect = Planner.ItemRect(Planner.FindItem(key));
    // The target, cell 16, lies above the 10:30 start. The end stops one cell after the start, at
    // 11:00, instead of crossing it.
    Drag(QPoint(rect.center().x(), rect.bottom() - 1), Planner.CellRect(0, 16).topLeft() + QPoint(60, 2));
    Row(key);
    EXPECT_EQ(Stamp(F("EndTime")->AsDateTime()), QDateTime(Monday, QTime(11, 0)));

    // The same from the keyboard: Ctrl+Down moves, Ctrl+Shift+Down sizes.
    QTest::mouseClick(View(), Qt::LeftButton, {}, Middle(key));
    // From 10:30 to 11:00, Ctrl+Down moves the item one row down to 11:00 to 11:30.
    // Ctrl+Shift+Down then lengthens it by one row, to 12:00.
    QTest::keyClick(&Planner, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&Planner, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    Row(key);
    EXPECT_EQ(Stamp(F("StartTime")->AsDateTime()), QDateTime(Monday, QTime(11, 0)));
    EXPECT_EQ(Stamp(F("EndTime")->AsDateTime()), QDateTime(Monday, QTime(12, 0)));

    // Moving one occurrence of a weekly series moves the series, keeping its rule.
    Source.SetNumberOfDays(7);
    const QString weekly = Add(At(Monday.addDays(-7), 15), At(Monday.addDays(-7), 16), QStringLiteral("Gym"),
                               RecurrencyText(Frequency::Weekly));
    Planner.Refresh();
    const QRect gym = Planner.ItemRect(Planner.FindItem(weekly));
    // The horizontal offset is exactly one column width, taken from the left edges of the first
    // two columns.
    Drag(gym.center(), gym.center() + QPoint(Planner.CellRect(1, 0).left() - Planner.CellRect(0, 0).left(), 0));
    Row(weekly);
    // The stored first start moves by one day, from seven to six days before Monday, so the whole
    // series shifts while its rule text stays as it was.
    EXPECT_EQ(Stamp(F("StartTime")->AsDateTime()), QDateTime(Monday.addDays(-6), QTime(15, 0)));
    EXPECT_EQ(F("Recurrency")->AsString(), "RRULE:FREQ=WEEKLY");
    EXPECT_EQ(Planner.FindItem(weekly)->Day(), Monday.addDays(1));
}

TEST_F(PlannerTest, DelDeletesTheSelectedRowAndKeysToo)
{
    const QString keep = Add(At(Monday, 9), At(Monday, 10), QStringLiteral("Keep"));
    const QString gone = Add(At(Monday, 11), At(Monday, 12), QStringLiteral("Gone"));
    Planner.Refresh();
    QStringList rowsCurrentOnDelete;
    // The handler records which row is current at the moment ItemDelete fires.
    QObject::connect(&Planner, &TDBPlanner::ItemDelete,
                     [this, &rowsCurrentOnDelete] { rowsCurrentOnDelete.append(F("Key")->AsString()); });
    QTest::mouseClick(View(), Qt::LeftButton, {}, Middle(gone));
    ASSERT_EQ(Planner.SelectedItem()->Key, gone);
    // Making another row current first shows that the planner moves to the selected item's own row
    // before deleting.
    Plans.First();
    QTest::keyClick(&Planner, Qt::Key_Delete);
    EXPECT_EQ(rowsCurrentOnDelete, QStringList{gone});  // the window reads the row it loses
    EXPECT_EQ(Plans.RecordCount(), 1);
    EXPECT_FALSE(Plans.Locate(QStringLiteral("Key"), gone));
    // The item leaves the planner and the selection is cleared, so the second Del has nothing to
    // act on.
    EXPECT_EQ(Planner.ItemCount(), 1);
    EXPECT_EQ(Planner.SelectedItem(), nullptr);
    QTest::keyClick(&Planner, Qt::Key_Delete);  // nothing selected: nothing goes
    EXPECT_EQ(Plans.RecordCount(), 1);
    Row(keep);
}

TEST_F(PlannerTest, RefreshKeepsTheSameAppointmentSelectedByKey)
{
    Add(At(Monday, 8), At(Monday, 9), QStringLiteral("First"));
    const QString chosen = Add(At(Monday, 10), At(Monday, 11), QStringLiteral("Second"));
    Add(At(Monday, 12), At(Monday, 13), QStringLiteral("Third"));
    Planner.Refresh();
    // The spies count selection and leave signals, so the test can show that Refresh raises
    // neither.
    QSignalSpy selects(&Planner, &TDBPlanner::ItemSelect);
    QSignalSpy exits(&Planner, &TDBPlanner::ItemExit);
    QTest::mouseClick(View(), Qt::LeftButton, {}, Middle(chosen));
    ASSERT_EQ(selects.count(), 1);
    EXPECT_EQ(F("Key")->AsString(), chosen);  // selecting makes the row current

    // The window changes the row and another appears earlier in the list.
    Plans.Edit();
    F("Color")->SetAsInteger(6);
    Plans.Post();
    Plans.First();
    Plans.Insert();
    F("Key")->SetAsString(TDBDaySource::NewKey());
    F("StartTime")->SetAsDateTime(At(Monday, 7));
    F("EndTime")->SetAsDateTime(At(Monday, 8));
    Plans.Post();
    Planner.Refresh();
    ASSERT_NE(Planner.SelectedItem(), nullptr);
    EXPECT_EQ(Planner.SelectedItem()->Key, chosen);
    // Four items: the three added plus the inserted 07:00 row.
    EXPECT_EQ(Planner.ItemCount(), 4);
    EXPECT_EQ(selects.count(), 1);
    EXPECT_EQ(exits.count(), 0);

    // Reselecting by key raises the selection events as a click does.
    const QString first = Planner.Item(1)->Key;
    // Reselecting raises one more ItemExit and one more ItemSelect, and the row with that key
    // becomes current.
    EXPECT_TRUE(Planner.SelectItemByKey(first));
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(selects.count(), 2);
    EXPECT_EQ(F("Key")->AsString(), first);

    // A selected appointment that no longer shows is left.
    Source.SetDay(Monday.addDays(1));
    EXPECT_EQ(Planner.SelectedItem(), nullptr);
    EXPECT_EQ(exits.count(), 2);
}

TEST_F(PlannerTest, OverlappingItemsShareTheWidthSideBySide)
{
    const QString a = Add(At(Monday, 10), At(Monday, 12), QStringLiteral("A"));
    const QString b = Add(At(Monday, 11), At(Monday, 13), QStringLiteral("B"));
    const QString c = Add(At(Monday, 12), At(Monday, 13), QStringLiteral("C"));
    const QString alone = Add(At(Monday, 14), At(Monday, 15), QStringLiteral("Alone"));
    Planner.Refresh();
    const QRect ra = Planner.ItemRect(Planner.FindItem(a));
    const QRect rb = Planner.ItemRect(Planner.FindItem(b));
    const QRect rc = Planner.ItemRect(Planner.FindItem(c));
    const QRect solo = Planner.ItemRect(Planner.FindItem(alone));
    EXPECT_FALSE(ra.intersects(rb));
    EXPECT_FALSE(rb.intersects(rc));
    // right() is the last pixel column of A, hence the minus one; the gap between the side-by-side
    // items is exactly ItemSpace pixels.
    EXPECT_EQ(rb.left() - ra.right() - 1, TDBPlanner::ItemSpace);
    EXPECT_EQ(ra.width(), rb.width());
    // C starts at 12:00 just as A ends, so the two do not overlap and C reuses A's left lane
    // rather than opening a third.
    EXPECT_EQ(rc.left(), ra.left());  // C takes the lane A has left
    // An item with no overlap is not split into lanes, so it is wider than two shared lanes
    // together.
    EXPECT_GT(solo.width(), 2 * ra.width());
    EXPECT_EQ(ra.top(), Planner.CellRect(0, 20).top());
    // A ends at 12:00 and its rectangle ends at the bottom of cell 23, the 11:30 cell. The end
    // time is therefore the first cell not covered.
    EXPECT_EQ(ra.bottom(), Planner.CellRect(0, 23).bottom());
}

TEST_F(PlannerTest, ManyOverlappingItemsStayInsideTheColumnAndWithinReach)
{
    // 60 at once: with the spaces they would run far past the column.
    std::vector<QString> keys;
    // Sixty items over the same hour, each narrowed to its own lane.
    for (int i = 0; i < 60; ++i)
        keys.push_back(Add(At(Monday, 10), At(Monday, 11), QStringLiteral("Meeting %1").arg(i)));
    Planner.Refresh();
    const int columnLeft = Planner.CellRect(0, 20).left();
    const int columnRight = Planner.CellRect(0, 20).right();
    for (const QString &key : keys) {
        TPlannerItem *item = Planner.FindItem(key);
        ASSERT_TRUE(item);
        const QRect rect = Planner.ItemRect(item);
        EXPECT_GE(rect.left(), columnLeft);
        EXPECT_LE(rect.right(), columnRight);
        // A click on each centre must select that very item, so every narrowed item stays
        // reachable.
        QTest::mouseClick(View(), Qt::LeftButton, {}, rect.center());
        ASSERT_TRUE(Planner.SelectedItem());
        EXPECT_EQ(Planner.SelectedItem()->Key, key);
    }
}

// Sets the program's locale for one scope.
class DefaultLocale {
public:
    // Was is a member, so it is initialised before the constructor body runs and holds the default
    // locale as it was before setDefault. The destructor restores it when the scope ends.
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(Was); }

private:
    QLocale Was;
};

TEST_F(PlannerTest, TheDayHeadingTakesTheLongestFormOfTheDateThatFits)
{
    // The dates have long weekday and month names, so the full form overflows the narrow heading
    // in each locale.
    const QDate days[] = {QDate(2026, 11, 28), QDate(2026, 9, 30)};  // long weekday and month names
    for (const char *name : {"en_GB", "de_DE", "ru_RU"}) {
        const DefaultLocale locale{QLocale(QString::fromLatin1(name))};
        for (const QDate &day : days) {
            Source.SetDay(day);
            const QString full = QLocale().toString(day, QLocale::LongFormat);
            Planner.resize(Planner.minimumSizeHint());
            const QRect heading = Planner.HeaderRect(0);
            const QString shown = Planner.DayCaption(day);
            // Precondition: at the minimum size the full long date must not fit. Without it, the
            // test would never exercise the shorter forms.
            ASSERT_GT(Planner.fontMetrics().horizontalAdvance(full), heading.width()) << name;
            EXPECT_LE(Planner.fontMetrics().horizontalAdvance(shown), heading.width())
                << name << ": " << shown.toStdString();
            // The shortened caption keeps the day number and is never cut with that character; a
            // shorter form of the date is chosen instead.
            EXPECT_TRUE(shown.contains(QString::number(day.day()))) << name << ": " << shown.toStdString();
            EXPECT_FALSE(shown.contains(QChar(0x2026))) << name << ": " << shown.toStdString();

            // With room to spare, the full long form is used unchanged.
            Planner.resize(900, 600);
            EXPECT_EQ(Planner.DayCaption(day), full) << name;
        }
    }
    // Days side by side keep their short names where they fit.
    Source.SetNumberOfDays(7);
    Planner.resize(Planner.minimumSizeHint());
    EXPECT_EQ(Planner.DayCaption(QDate(2026, 9, 30)), "Wed 30");
}

TEST_F(PlannerTest, ItemsShowTheStartOfTheirTextAndTheirPictureWhereItFits)
{
    TImageList bells;
    QPixmap bell(16, 16);
    bell.fill(Qt::yellow);
    bells.Add(1, QIcon(bell));
    Planner.SetImages(&bells);
    // Every item read gets picture index 1, so whether a picture shows depends only on the room
    // the item has.
    QObject::connect(&Source, &TDBDaySource::FieldsToItem,
                     [](db::DataSet *, TPlannerItem *item) { item->ImageIndex = 1; });
    Planner.resize(Planner.minimumSizeHint());
    const QFontMetrics metrics = Planner.fontMetrics();

    struct Case {
        const char *what;
        int sideBySide;
        int hours;
        bool picture;
    };
    const Case cases[] = {
        {"a lone half hour", 1, 0, true},
        {"five in a half hour", 5, 0, false},
        {"five over two hours", 5, 2, true},
    };
    QDate day = Monday;
    for (const Case &c : cases) {
        day = day.addDays(1);  // each case on a day of its own
        for (int i = 0; i < c.sideBySide; ++i)
            Add(At(day, 10), At(day, 10 + c.hours, c.hours ? 0 : 30), QStringLiteral("Meeting with the board"));
        Source.SetDay(day);
        ASSERT_EQ(Planner.ItemCount(), c.sideBySide) << c.what;
        for (int i = 0; i < c.sideBySide; ++i) {
            const TPlannerItem *item = Planner.Item(i);
            const TDBPlanner::ItemFace face = Planner.FaceOf(item);
            // With that one character removed, what is shown must be the start of the item's text,
            // whether or not the text was cut.
            QString start = face.Shown;
            start.remove(QChar(0x2026));
            EXPECT_FALSE(start.isEmpty()) << c.what;
            EXPECT_TRUE(item->Text.startsWith(start)) << c.what << ": " << face.Shown.toStdString();
            EXPECT_TRUE(Planner.ItemRect(item).contains(face.Text)) << c.what;
            EXPECT_GE(face.Text.height(), metrics.height()) << c.what;
            // A half-hour item has a single line, so its shown text must fit the text width.
            // Taller items may wrap and are not checked this way.
            if (c.hours == 0) {
                EXPECT_LE(metrics.horizontalAdvance(face.Shown), face.Text.width()) << c.what;
            }
            // A picture shows for the lone half hour and for five over two hours, but not for five
            // squeezed into one half hour.
            EXPECT_EQ(!face.Image.isNull(), c.picture) << c.what;
            EXPECT_FALSE(face.Image.intersects(face.Text)) << c.what;
        }
    }
}

TEST_F(PlannerTest, RecurringAppointmentsShowOnEachDayTheyFall)
{
    const QDate first(2026, 1, 31);  // a Saturday
    struct Case {
        Frequency rule;
        QDate day;
        bool shows;
    };
    // The monthly and yearly cases show that a month without the 31st is skipped: the occurrence
    // does not move to the last day of that month.
    const Case cases[] = {
        {Frequency::None, first, true},
        {Frequency::None, first.addDays(7), false},
        {Frequency::Daily, first.addDays(-1), false},
        {Frequency::Daily, first.addDays(40), true},
        {Frequency::Weekly, QDate(2026, 3, 7), true},
        {Frequency::Weekly, QDate(2026, 3, 8), false},
        {Frequency::Monthly, QDate(2026, 3, 31), true},
        {Frequency::Monthly, QDate(2026, 4, 30), false},
        {Frequency::Yearly, QDate(2031, 1, 31), true},
        {Frequency::Yearly, QDate(2031, 2, 28), false},
    };
    for (const Case &c : cases) {
        // The last argument is the range end. Passing the first occurrence's own end leaves the
        // series open, which is how Add stores MaxTime.
        const auto found =
            planner::OccurrencesOn(c.day, At(first, 9), At(first, 10), RecurrencyText(c.rule), At(first, 10));
        EXPECT_EQ(found.size(), c.shows ? 1u : 0u) << int(c.rule) << " " << c.day.toString().toStdString();
        if (!found.empty()) {
            // Start counts milliseconds from the day's wall start, so 9 × 3600000 is 09:00 on that
            // day.
            EXPECT_EQ(found[0].Start, planner::WallOf(c.day) + 9 * 3600000);
        }
    }
    // Another case or extra parts are no rule: the appointment shows once.
    EXPECT_TRUE(
        planner::OccurrencesOn(first.addDays(1), At(first, 9), At(first, 10), QStringLiteral("rrule:freq=daily"), 0)
            .empty());
    // A range end after the first occurrence ends the series.
    EXPECT_TRUE(planner::OccurrencesOn(first.addDays(3), At(first, 9), At(first, 10), RecurrencyText(Frequency::Daily),
                                       At(first.addDays(2), 12))
                    .empty());
    // An appointment over midnight shows on both days.
    EXPECT_EQ(planner::OccurrencesOn(first.addDays(1), At(first, 22), At(first.addDays(1), 2), QString(), 0).size(),
              1u);

    // In the planner: a daily series on each of the days shown, from its first day.
    const QString daily = Add(At(Monday.addDays(1), 7), At(Monday.addDays(1), 8), QStringLiteral("Walk"),
                              RecurrencyText(Frequency::Daily));
    // Four days from Monday, with the series starting the next day, give three items. Each starts
    // at row 14, which is 07:00.
    Source.SetNumberOfDays(4);
    ASSERT_EQ(Planner.ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Planner.Item(i)->Key, daily);
        EXPECT_EQ(Planner.Item(i)->Day(), Monday.addDays(i + 1));
        EXPECT_EQ(Planner.Item(i)->ItemBegin(), 14);
    }
}

// What shows on each day the source is asked for, as reading every row in
// turn finds it.
QStringList EveryRowWalked(db::Table &plans, const QDate &first, int days)
{
    QStringList shown;
    // Asks OccurrencesOn about every row for each day separately, the exhaustive walk the source's
    // own reading must agree with.
    for (plans.First(); !plans.Eof(); plans.Next()) {
        const auto field = [&](const char *name) { return plans.FieldByName(QString::fromLatin1(name)); };
        for (int position = 0; position < days; ++position)
            for (const planner::Span &span : planner::OccurrencesOn(
                     first.addDays(position), field("StartTime")->AsDateTime(), field("EndTime")->AsDateTime(),
                     field("Recurrency")->AsString(), field("MaxTime")->AsDateTime()))
                shown.append(QStringLiteral("%1 on %2 at %3")
                                 .arg(field("Notes")->AsString(), first.addDays(position).toString(Qt::ISODate))
                                 .arg(span.Start));
    }
    // Sorting makes the comparison depend on content alone, not on the order rows or items were
    // read.
    shown.sort();
    return shown;
}

// Formats what the source reads in the same shape as EveryRowWalked, so the two lists compare
// directly.
QStringList ItemsRead(TDBDaySource &source)
{
    QStringList shown;
    for (const auto &item : source.ReadItems())
        shown.append(QStringLiteral("%1 on %2 at %3")
                         .arg(item->Text, item->Day().toString(Qt::ISODate))
                         .arg(item->Occurrence().Start));
    shown.sort();
    return shown;
}

// A day's items are read from the rows that can fall on it, not from every
// row: each appointment that shows must still be found, whatever its rule,
// length or place in time, and a damaged time must not hide it.
TEST_F(PlannerTest, EachDayShowsWhatFallsOnItFromAnyRow)
{
    // Hours may be negative, fractional or beyond 24, all counted in milliseconds from the day's
    // wall start. So at(Monday, -2) is 22:00 the day before.
    const auto at = [](const QDate &day, double hours) {
        return planner::FromWall(planner::WallOf(day) + qint64(hours * 3600000));
    };
    const QString daily = RecurrencyText(Frequency::Daily);
    const QDate old(1899, 12, 29);
    Add(at(Monday, 9), at(Monday, 10), QStringLiteral("one-off"));
    Add(at(Monday, -2), at(Monday, 2), QStringLiteral("over midnight"));
    Add(at(Monday, -8 * 24), at(Monday, 12), QStringLiteral("eight days long"));
    Add(at(Monday, 0), at(Monday, 0), QStringLiteral("no length"));
    // The end lies 60 hours before Monday midnight, well before its 10:00 start.
    Add(at(Monday, 10), at(Monday, -60), QStringLiteral("ends before it starts"));
    Add(at(Monday, 30), at(Monday, 31), QStringLiteral("tomorrow"));
    Add(at(Monday.addYears(-1), 7), at(Monday.addYears(-1), 8), QStringLiteral("daily for a year"), daily);
    Add(at(Monday.addDays(-21), 7), at(Monday.addDays(-21), 8), QStringLiteral("weekly"),
        RecurrencyText(Frequency::Weekly));
    Add(at(Monday.addYears(-5), 7), at(Monday.addYears(-5), 8), QStringLiteral("yearly"),
        RecurrencyText(Frequency::Yearly));
    // Starts at 23:00 two days before Monday and lasts 72 hours, so each daily occurrence reaches
    // into the days that follow.
    Add(at(Monday.addDays(-2), 23), at(Monday.addDays(-2), 23 + 72), QStringLiteral("daily, three days each"), daily);
    Add(at(Monday.addDays(1), 7), at(Monday.addDays(1), 8), QStringLiteral("daily from tomorrow"), daily);
    Add(at(Monday.addYears(-1), 7), at(Monday.addYears(-1), 8), QStringLiteral("no rule in lower case"),
        daily.toLower());
    Add(at(old, 18), at(old, 20), QStringLiteral("before the epoch"));
    Add(at(old.addDays(-2), 22), at(old.addDays(-1), 1), QStringLiteral("over midnight before the epoch"));
    const QString ended = Add(at(Monday.addDays(-30), 7), at(Monday.addDays(-30), 8), QStringLiteral("ended"), daily);
    Row(ended);
    Plans.Edit();
    // MaxTime at noon three days before Monday ends the daily series before any day shown around
    // Monday.
    F("MaxTime")->SetAsDateTime(at(Monday.addDays(-3), 12));
    Plans.Post();
    const QString noStart = Add(0, 0, QStringLiteral("no start"), daily);
    const QString textStart = Add(0, 0, QStringLiteral("text for a start"), daily);
    const QString noEnd = Add(at(Monday, 13), 0, QStringLiteral("no end"));
    // SQL puts null and non-time text straight into the time columns, past the typed field
    // setters.
    Run(QStringLiteral("UPDATE Plans SET StartTime = NULL, EndTime = NULL WHERE Key = '%1'").arg(noStart));
    Run(QStringLiteral("UPDATE Plans SET StartTime = 'soon', EndTime = 'later' WHERE Key = '%1'").arg(textStart));
    Run(QStringLiteral("UPDATE Plans SET EndTime = NULL WHERE Key = '%1'").arg(noEnd));
    // With no end, it lasts from its start to the epoch.
    const QString noEndBefore = Add(at(old.addDays(-5), 10), 0, QStringLiteral("no end before the epoch"));
    Run(QStringLiteral("UPDATE Plans SET EndTime = NULL WHERE Key = '%1'").arg(noEndBefore));
    // Requery reloads the rows, so the dataset sees what the SQL wrote.
    Plans.Requery();

    // Each pair is a first day and a number of days to show. Every range must match the row-by-row
    // walk and must show something.
    const std::pair<QDate, int> shown[] = {
        {Monday, 1}, {Monday.addDays(-1), 1}, {Monday.addDays(1), 1}, {Monday.addDays(-7), 3}, {old.addDays(-1), 3},
        {old, 1},    {Monday.addYears(-3), 2}};
    for (const auto &[first, days] : shown) {
        SCOPED_TRACE(first.toString(Qt::ISODate).toStdString() + " for " + std::to_string(days));
        Source.SetDay(first);
        Source.SetNumberOfDays(days);
        const QStringList read = ItemsRead(Source);
        EXPECT_EQ(read, EveryRowWalked(Plans, first, days));
        EXPECT_FALSE(read.isEmpty());
    }

    // An edit not yet posted counts as it will be stored.
    Source.SetDay(Monday);
    Source.SetNumberOfDays(1);
    // Thirty days out, so its stored times alone would never place it on Monday.
    const QString moved = Add(at(Monday.addDays(30), 9), at(Monday.addDays(30), 10), QStringLiteral("moved"));
    Row(moved);
    Plans.Edit();
    F("StartTime")->SetAsDateTime(at(Monday, 14));
    F("EndTime")->SetAsDateTime(at(Monday, 15));
    // The read finds the item at 14:00 on Monday, using the field values that are not yet posted.
    EXPECT_TRUE(ItemsRead(Source).contains(QStringLiteral("moved on %1 at %2")
                                               .arg(Monday.toString(Qt::ISODate))
                                               .arg(planner::WallOf(Monday) + 14 * 3600000)));
    EXPECT_EQ(Plans.State(), db::DataSetState::Browse);
}

TEST_F(PlannerTest, SelectingBrowsingAndLeavingTheEditorWriteNothing)
{
    // B's hourly rule is outside the frequencies tested above. The last check shows its text is
    // left exactly as written.
    const QString a = Add(At(Monday, 9), At(Monday, 10), QStringLiteral("A"), RecurrencyText(Frequency::Daily));
    const QString b = Add(At(Monday, 9), At(Monday, 11), QStringLiteral("B"), QStringLiteral("RRULE:FREQ=HOURLY"));
    Plans.First();
    Planner.Refresh();
    // The snapshot and the reset come after both Adds, so only the actions below are counted.
    const QByteArray before = FileBytes(Path);
    Writes = 0;

    QTest::mouseClick(View(), Qt::LeftButton, {}, Middle(a));
    QTest::mouseClick(View(), Qt::LeftButton, {}, Middle(b));
    QTest::keyClick(&Planner, Qt::Key_Tab);
    QTest::keyClick(&Planner, Qt::Key_Backtab);
    QTest::keyClick(&Planner, Qt::Key_F2);
    ASSERT_TRUE(Planner.IsEditing());
    QTest::keyClick(Planner.InplaceEditor(), Qt::Key_Escape);
    QTest::mouseDClick(View(), Qt::LeftButton, {}, Middle(a));
    ASSERT_TRUE(Planner.IsEditing());
    // The click ends the edit that the double click opened, with no change to store.
    QTest::mouseClick(View(), Qt::LeftButton, {}, Planner.CellRect(0, 30).center());  // leaves it unchanged
    EXPECT_FALSE(Planner.IsEditing());
    QTest::keyClick(&Planner, Qt::Key_Down);
    QTest::keyClick(&Planner, Qt::Key_PageDown, Qt::ShiftModifier);
    // Stepping through nine following days and then a week makes the source read again and again,
    // with no writes allowed.
    for (int day = 1; day <= 9; ++day)
        Source.SetDay(Monday.addDays(day));
    Source.SetNumberOfDays(7);
    Source.SetDay(Monday);
    Planner.SelectItemByKey(b);

    EXPECT_EQ(Writes, 0);
    EXPECT_EQ(Plans.State(), db::DataSetState::Browse);
    // The file bytes are compared as well as the counter, so a write that bypasses AfterPost and
    // AfterDelete would still show.
    EXPECT_EQ(FileBytes(Path), before);
    Row(b);
    EXPECT_EQ(F("Recurrency")->AsString(), "RRULE:FREQ=HOURLY");
}

}  // namespace
