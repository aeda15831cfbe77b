// A reminder coming up while the user types into another window.
#include "desktop/DesktopFixture.h"

#include "app/ShowAlarms.h"
#include "platform/core/DateTime.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace {

class ReminderDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            TShowAlarmsForm::DeleteAll();
            Form.reset();
        }
        DesktopTest::TearDown();
    }
};

TEST_F(ReminderDesktopTest, KeysTypedIntoAnotherWindowDoNotDismissAReminderUnread)
{
    StartWith({{"Ada Lovelace", {{"FirstName", QStringLiteral("Ada")}}}});
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 5000));
    Form->TreeView->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->TreeView->hasFocus(); }, 3000));

    Form->Session.Settings.SoundFile.clear();
    TAlarmInfo entry;
    entry.Notes = QStringLiteral("Call the dentist");
    entry.ShownStart = DateTime::Now();
    Form->ShowReminder(entry);
    QPointer<TShowAlarmsForm> reminder = ShowAlarmsForm;
    ASSERT_TRUE(reminder);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reminder, 5000));
    // In front, where the user sees it, once the window manager has placed
    // and stacked it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&reminder] { return QApplication::topLevelAt(reminder->geometry().center()) == reminder.data(); }, 5000));

    // The space and Enter the user goes on typing reach the window they typed into.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QWidget *typing = QApplication::focusWidget();
        ASSERT_TRUE(typing);
        QTest::keyClick(typing, key);
        // A dismissal that must not come can only be waited for a set time.
        QTest::qWait(50);
    }
    ASSERT_TRUE(reminder);
    EXPECT_TRUE(reminder->isVisible());
    Snap("reminder-in-front");
}

}  // namespace
