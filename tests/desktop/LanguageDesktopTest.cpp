// Dates on the card and in the calendar after the language is switched while
// both are open, as a user sees them on a desktop.
#include "desktop/DesktopFixture.h"

#include "editors/Alarms.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QToolButton>

namespace {

// TearDown destroys the test's windows itself only under the xcb platform; on any other platform
// it leaves everything to the base TearDown.
class LanguageDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // The alarms form is deleted before Form is reset, so it goes while the main window
            // still exists.
            delete AlarmsForm;
            Form.reset();
        }
        DesktopTest::TearDown();
    }
};

TEST_F(LanguageDesktopTest, CardAndCalendarShowDatesInTheLanguageChosen)
{
    TMainForm::ProgramFolderOverride = QStringLiteral(TANDREL_DATA_DIR "/");  // the shipped language files
    StartWith({{"Ann Lee", {{"FirstName", "Ann"}, {"BirthdayFlag", 1}, {"Birthday", 46369.0}}}});
    DragPaneOpen(Form->width() / 3);
    ClickNode(QStringLiteral("Ann Lee"));
    auto *calendar = new TAlarmsForm;
    // A date in December means the month button's text must equal standalone month 12 of each
    // locale.
    calendar->MonthCalendar->setSelectedDate(QDate(2026, 12, 13));
    calendar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
    // The month button is found by the object name QCalendarWidget gives its inner tool button, so
    // the test reads what the header really shows.
    auto *month = calendar->MonthCalendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_TRUE(month);
    const std::pair<const char *, QLocale::Language> languages[] = {{"German", QLocale::German},
                                                                    {"Russian", QLocale::Russian}};
    for (const auto &[language, locale] : languages) {
        SCOPED_TRACE(language);
        Form->LoadLanguage(QString::fromLatin1(language));
        // Settle lets the switch reach the open card and calendar before their texts are read.
        Settle();
        const QLocale expected(locale);
        // The standalone form is the one a calendar header shows; for Russian it differs from the
        // form used inside a full date.
        EXPECT_EQ(month->text(), expected.standaloneMonthName(12));
        QDateEdit *birthday = Card().BirthdayDateTimePicker;
        EXPECT_EQ(birthday->date(), QDate(2026, 12, 13));
        // The expected text uses the picker's own display format, so only the names and order the
        // locale supplies are checked, not the format.
        EXPECT_EQ(birthday->text(), expected.toString(QDate(2026, 12, 13), birthday->displayFormat()));
        Snap(qPrintable(QStringLiteral("language-card-calendar-") + QLatin1String(language)));
    }
    Form->LoadLanguage(QStringLiteral("English"));
}

}  // namespace
