/*
 * Tests three small windows: the about box on the main form fixture, the wait window's scope
 * guard, and the import form's progress bar.
 */
#include "app/MainFormFixture.h"
#include "platform/core/Exception.h"
#include "tools/About.h"
#include "tools/Import.h"
#include "tools/Wait.h"
#include <QProgressBar>

#include <QLabel>
#include <QPushButton>

// The version line is made when the box is shown, so it follows the language
// loaded meanwhile.
TEST_F(MainFormTest, AboutBoxShowsVersionAndCopyrightInTheCurrentLanguage)
{
    TMainForm &form = Start();
    TYetAnotherAboutForm about;
    about.show();
    EXPECT_EQ(about.VersionLabel->text(), "Version 2.1 (Build 4100)");
    EXPECT_EQ(about.CopyrightLabel->text(), form.Session.Program.LegalCopyright);
    EXPECT_FALSE(about.CopyrightLabel->text().isEmpty());
    about.OKButton->click();
    EXPECT_FALSE(about.isVisible());

    // Only the session texts change, with no reload. Showing the box again rebuilds the version
    // line from them.
    form.Session.Texts.VersionString = QStringLiteral("Version (de)");
    form.Session.Texts.BuildString = QStringLiteral("Erstellung");
    about.show();
    EXPECT_EQ(about.VersionLabel->text(), "Version (de) 2.1 (Erstellung 4100)");
    // The focus is only required when the box is the active window, since it may not become active
    // under test.
    EXPECT_TRUE(about.OKButton->hasFocus() || !about.isActiveWindow());
}

// The wait window closes on every way out of the work it covers.
TEST_F(MainFormTest, WaitWindowCoversTheWorkAndClosesOnErrors)
{
    Start();
    // WaitWindowScope works on this global form, so it must be set before any scope is opened.
    WaitForm = new TWaitForm;
    {
        WaitWindowScope wait;
        EXPECT_TRUE(WaitForm->isVisible());
    }
    EXPECT_FALSE(WaitForm->isVisible());
    try {
        WaitWindowScope wait;
        // The scope's destructor runs during unwinding, which hides the window before the catch.
        throw Exception(QStringLiteral("disk full"));
    } catch (const Exception &) {
    }
    EXPECT_FALSE(WaitForm->isVisible());
    delete WaitForm;
    WaitForm = nullptr;
}

TEST(ImportProgressTest, PercentOfTheFileRead)
{
    const struct {
        qint64 position, size;
        // Percent truncates, so 2 of 3 gives 66. A size of 0 and a position past the size both
        // give 100.
        int percent;
    } cases[] = {{0, 100, 0}, {1, 3, 33}, {2, 3, 66}, {999, 1000, 99}, {1000, 1000, 100}, {0, 0, 100}, {7, 5, 100}};
    for (const auto &c : cases)
        EXPECT_EQ(ProgressPercent(c.position, c.size), c.percent) << c.position << "/" << c.size;

    TImportForm form;
    EXPECT_FALSE(form.CancelButton->isEnabled());
    // 50 of 200 is 25 percent, set directly on the bar.
    form.ShowPosition(50, 200);
    EXPECT_EQ(form.ImportProgressBar->value(), 25);
}
