// The bookmark page over a recording web view: its status bar and progress
// follow the view's events, a bookmark loads only when online and only from
// a web address, and the main window's web commands drive the view.
#include "app/Main.h"
#include "editors/Links.h"
#include "platform/forms/Actions.h"
#include "platform/forms/DBControls.h"
#include "platform/shell/Internet.h"
#include "store/Datamodule.h"
#include "support/FakeWebView.h"
#include "support/PrivateHome.h"
#include "support/RecordedDesktop.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

class LinksFormTest : public ::testing::Test, protected RecordedDesktop {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        TMainForm::ProgramFolderOverride = Home.filePath(QStringLiteral("program/"));
        SetInternetProbe([this] { return Connected; });
        DM = new TDM;
        Main = std::make_unique<TMainForm>(Session);  // created, not shown: no database opens
        Page = std::make_unique<TLinksForm>();
        View = Views.Last;
        ASSERT_EQ(View, Page->WebBrowser);
    }

    void TearDown() override
    {
        Page.reset();
        Main.reset();
        delete DM;
        DM = nullptr;
        SetInternetProbe({});
        TMainForm::ProgramFolderOverride.clear();
    }

    void ShowAddress(const QString &address)
    {
        Page->LinkDBEdit->setText(address);
        View->Calls.clear();
    }

    PrivateHome Home;
    FakeWebViews Views;
    bool Connected = true;
    TSession Session;
    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TLinksForm> Page;
    FakeWebView *View = nullptr;
};

TEST_F(LinksFormTest, StatusBarAndProgressFollowTheViewsEvents)
{
    Page->show();
    ASSERT_TRUE(Page->ProgressBar->isVisible());

    emit View->BeforeNavigate(QUrl(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_EQ(Page->StatusPanel->text(), QStringLiteral("https://example.org/a?b=1"));
    emit View->ProgressChange(40, 200);
    EXPECT_EQ(Page->ProgressBar->maximum(), 200);
    EXPECT_EQ(Page->ProgressBar->value(), 40);
    // An engine that does not know the size yet keeps the last scale.
    emit View->ProgressChange(10, 0);
    EXPECT_EQ(Page->ProgressBar->maximum(), 200);
    EXPECT_EQ(Page->ProgressBar->value(), 10);

    emit View->DocumentComplete();
    EXPECT_FALSE(Page->ProgressBar->isVisible());
    // A link followed inside the view shows its address and the bar again.
    emit View->BeforeNavigate(QUrl(QStringLiteral("http://example.org/next")));
    EXPECT_TRUE(Page->ProgressBar->isVisible());
    EXPECT_EQ(Page->StatusPanel->text(), QStringLiteral("http://example.org/next"));
}

TEST_F(LinksFormTest, ABookmarkLoadsOnlyOnlineAndOnlyFromAWebAddress)
{
    struct Case {
        const char *Address;
        bool Connected;
        QStringList Calls;
    };
    const Case cases[] = {
        {"https://example.org/", true, {"Online", "Navigate https://example.org/"}},
        {"ftp://files.example.org/pub", true, {"Online", "Navigate ftp://files.example.org/pub"}},
        {"example.org", true, {"Online", "Navigate http://example.org"}},
        {"https://example.org/", false, {"Offline"}},
        // What opens nothing replaces the last bookmark's page with a page
        // that says why.
        {"", true, {"Online", "Message Nothing was opened: this bookmark has no address."}},
        {"/etc/passwd", true, {"Online", "Message Nothing was opened: \"/etc/passwd\" is not a valid web address."}},
        {"file:///etc/passwd",
         true,
         {"Online", "Message Nothing was opened: \"file:///etc/passwd\" is not a valid web address."}},
        {"javascript:alert(1)",
         true,
         {"Online", "Message Nothing was opened: \"javascript:alert(1)\" is not a valid web address."}},
        {"C:\\Windows\\notepad.exe",
         true,
         {"Online", "Message Nothing was opened: \"C:\\Windows\\notepad.exe\" is not a valid web address."}},
        // An invalid port is refused, not read as a host named "https".
        {"https://example.com:99999/",
         true,
         {"Online", "Message Nothing was opened: \"https://example.com:99999/\" is not a valid web address."}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.Address);
        ShowAddress(QString::fromUtf8(each.Address));
        Connected = each.Connected;
        Main->LoadBookmark();
        EXPECT_EQ(View->Calls, each.Calls);
        EXPECT_EQ(View->Offline(), !each.Connected);
    }
}

TEST_F(LinksFormTest, WebCommandsDriveThePagesView)
{
    ShowAddress(QStringLiteral("https://example.org/home"));
    const std::pair<TAction *, QStringList> commands[] = {
        {Main->Commands.BackAction, {"GoBack"}},   {Main->Commands.ForwardAction, {"GoForward"}},
        {Main->Commands.StopAction, {"Stop"}},     {Main->Commands.IESaveAction, {"Save"}},
        {Main->Commands.IEPrintAction, {"Print"}}, {Main->Commands.HomeAction, {"Navigate https://example.org/home"}},
    };
    for (const auto &[command, calls] : commands) {
        SCOPED_TRACE(command->objectName().toStdString());
        View->Calls.clear();
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        EXPECT_EQ(View->Calls, calls);
    }

    // Refresh puts the view offline exactly while there is no connection.
    View->Calls.clear();
    Connected = false;
    Main->Commands.RefreshAction->trigger();
    Connected = true;
    Main->Commands.RefreshAction->trigger();
    EXPECT_EQ(View->Calls, (QStringList{"Offline", "Reload", "Online", "Reload"}));

    Main->Commands.ShellAction->trigger();
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], QUrl(QStringLiteral("https://example.org/home")));
}

// Printing shows in the status bar; a second Print while the first runs
// says so instead of doing nothing.
TEST_F(LinksFormTest, PrintingIsShownAndASecondPrintIsAnswered)
{
    emit View->PrintingChange(true);
    EXPECT_EQ(Page->StatusBar->currentMessage(), QStringLiteral("Printing..."));
    View->IsPrinting = true;
    View->Calls.clear();
    Main->Commands.IEPrintAction->trigger();
    EXPECT_TRUE(View->Calls.isEmpty());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("A page is still printing. Wait until it is done."));

    View->IsPrinting = false;
    emit View->PrintingChange(false);
    EXPECT_TRUE(Page->StatusBar->currentMessage().isEmpty());
    Main->Commands.IEPrintAction->trigger();
    EXPECT_EQ(View->Calls, QStringList{"Print"});
}

TEST_F(LinksFormTest, HomeAndExternalViewRefuseWhatIsNotAWebAddress)
{
    for (const char *address : {"", "/home/user/run.sh", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(address);
        ShowAddress(QString::fromUtf8(address));
        Main->Commands.HomeAction->trigger();
        Main->Commands.ShellAction->trigger();
        EXPECT_TRUE(View->Calls.isEmpty());
        EXPECT_TRUE(Opened.empty());
    }
    // The external view says why it opened nothing that was typed.
    EXPECT_EQ(Messages.size(), 3u);
    ShowAddress(QStringLiteral("https://example.com:99999/"));
    Messages.clear();
    Main->Commands.ShellAction->trigger();
    EXPECT_TRUE(Opened.empty());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("\"https://example.com:99999/\" is not a valid web address."));
}

}  // namespace
