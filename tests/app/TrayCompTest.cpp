/*
 * Checks the tray component against a real window and a real menu. TTrayFixture connects icons,
 * window and menu, and logs every callback, plus each menu popup, into Calls in the order they
 * happen. Tests either call the click handlers directly or emit the tray icon's activated signal,
 * then compare the log with the order they expect. The static TrayHostAvailable hook is switched
 * per test through SetTrayHost and put back by the TrayCompTest fixture. The animation tests use a
 * three-icon list, advanced either by direct OnAnimation calls or by the component's own timer.
 */
#include "app/TrayComp.h"

#include "platform/theme/ImageList.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

namespace {

// Plain functions, so their addresses fit the function pointer that TrayHostAvailable holds.
bool HostPresent()
{
    return true;
}
bool NoHost()
{
    return false;
}

void SetTrayHost(bool available)
{
    TTrayComp::TrayHostAvailable = available ? &HostPresent : &NoHost;
}

// Every click kind, arNone included, so each handler can be crossed with every possible setting.
const TTrayCompButtonClick AllClicks[] = {arLeftClick,     arLeftDblClick, arLeftClickUp, arRightClick,
                                          arRightDblClick, arRightClickUp, arNone};

// A main window with the tray component watching it, and a log of what the
// component did, in order.
TImageList OneIcon()
{
    // A single 16×16 icon at index 0 gives the component something to show.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    TImageList icons;
    icons.Add(0, QIcon(pixmap));
    return icons;
}

// Members are destroyed in reverse order of declaration. Tray therefore goes before the icons, the
// menu and the window it points to.
struct TTrayFixture {
    QWidget Window;
    QMenu Menu;
    TImageList Icons = OneIcon();
    TTrayComp Tray;
    QStringList Calls;

    TTrayFixture()
    {
        Tray.SetIcons(&Icons);
        Tray.SetMainWindow(&Window);
        Tray.SetPopupMenu(&Menu);
        // aboutToShow puts "menu" into the log at the moment the popup opens, so its place
        // relative to the callbacks can be checked.
        QObject::connect(&Menu, &QMenu::aboutToShow, [this] { Calls << "menu"; });
        Tray.OnMinimize = Logger("minimize");
        Tray.OnRestore = Logger("restore");
        Tray.OnLButtonDown = Logger("LButtonDown");
        Tray.OnLButtonUp = Logger("LButtonUp");
        Tray.OnLButtonDblClick = Logger("LButtonDblClick");
        Tray.OnRButtonDown = Logger("RButtonDown");
        Tray.OnRButtonUp = Logger("RButtonUp");
        Tray.OnRButtonDblClick = Logger("RButtonDblClick");
        Window.show();
    }

    TTrayComp::TNotifyEvent Logger(const QString &name)
    {
        // Every callback also checks that the component passes itself as the sender.
        return [this, name](QObject *sender) {
            EXPECT_EQ(sender, &Tray);
            Calls << name;
        };
    }

    // Minimises as the user does, through the window, and lets the deferred
    // part run.
    void UserMinimizes()
    {
        Window.showMinimized();
        QCoreApplication::processEvents();
    }

    // Reads the window state rather than visibility, because a minimised window may be hidden or
    // shown depending on the tray settings.
    bool WindowMinimized() const { return Window.windowState() & Qt::WindowMinimized; }
};

class TrayCompTest : public ::testing::Test {
protected:
    // The hook is static, so it is saved here and restored in TearDown; otherwise one test's
    // SetTrayHost would leak into the next.
    void SetUp() override { SavedHost = TTrayComp::TrayHostAvailable; }
    void TearDown() override { TTrayComp::TrayHostAvailable = SavedHost; }

private:
    bool (*SavedHost)() = nullptr;
};

// Pairs each handler's member pointer with the event name it logs and the one click kind it
// answers to.
struct THandlerCase {
    const char *Event;
    void (TTrayComp::*Handler)();
    TTrayCompButtonClick Click;
};

const THandlerCase Handlers[] = {
    {"LButtonDown", &TTrayComp::LButtonDown, arLeftClick},
    {"LButtonUp", &TTrayComp::LButtonUp, arLeftClickUp},
    {"LButtonDblClick", &TTrayComp::LButtonDblClick, arLeftDblClick},
    {"RButtonDown", &TTrayComp::RButtonDown, arRightClick},
    {"RButtonUp", &TTrayComp::RButtonUp, arRightClickUp},
    {"RButtonDblClick", &TTrayComp::RButtonDblClick, arRightDblClick},
};

}  // namespace

TEST_F(TrayCompTest, StartsAsTheProgramExpects)
{
    TTrayComp tray;
    EXPECT_FALSE(tray.Visible());
    EXPECT_TRUE(tray.Hide());
    EXPECT_EQ(tray.RestoreOn(), arLeftDblClick);
    EXPECT_EQ(tray.PopupMenuOn(), arNone);
    EXPECT_EQ(tray.Interval(), 1000);
    EXPECT_FALSE(tray.Animate());
    EXPECT_TRUE(tray.Hint().isEmpty());
}

TEST_F(TrayCompTest, EachHandlerRestoresAndOpensTheMenuOnlyForItsOwnClick)
{
    for (const THandlerCase &handler : Handlers) {
        for (TTrayCompButtonClick click : AllClicks) {
            SCOPED_TRACE(std::string(handler.Event) + " with click kind " + std::to_string(click));
            TTrayFixture f;
            // First pass: only RestoreOn is set to the click kind. Second pass: only PopupMenuOn
            // is. The menu is hidden after each call so that a later popup raises aboutToShow
            // again.
            f.Tray.SetRestoreOn(click);
            (f.Tray.*handler.Handler)();
            f.Menu.hide();
            f.Tray.SetRestoreOn(arNone);
            f.Tray.SetPopupMenuOn(click);
            (f.Tray.*handler.Handler)();
            f.Menu.hide();

            // For LButtonDown with arLeftClick the expected log is restore, LButtonDown, menu,
            // LButtonDown. With any other click kind it is just LButtonDown twice, so restoring
            // comes before the callback and so does the menu.
            const bool own = click == handler.Click;
            QStringList expected;
            if (own)
                expected << "restore";
            expected << handler.Event;
            if (own)
                expected << "menu";
            expected << handler.Event;
            EXPECT_EQ(f.Calls, expected);
        }
    }
}

TEST_F(TrayCompTest, RestoreAndMenuOnTheSameClickRestoreFirst)
{
    TTrayFixture f;
    f.Tray.SetRestoreOn(arRightClick);
    f.Tray.SetPopupMenuOn(arRightClick);
    f.Tray.RButtonDown();
    // When one click both restores and opens the menu, the order is restore, then menu, then the
    // handler's own callback.
    EXPECT_EQ(f.Calls, QStringList({"restore", "menu", "RButtonDown"}));
}

TEST_F(TrayCompTest, TrayHostClicksBecomePressAndRelease)
{
    struct TCase {
        QSystemTrayIcon::ActivationReason Reason;
        QStringList Expected;
    };
    const TCase cases[] = {
        // Restored on the release, not on the press.
        {QSystemTrayIcon::Trigger, {"LButtonDown", "restore", "LButtonUp"}},
        {QSystemTrayIcon::DoubleClick, {"LButtonDblClick"}},
        {QSystemTrayIcon::Context, {"menu", "RButtonDown", "RButtonUp"}},
        {QSystemTrayIcon::MiddleClick, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Reason));
        TTrayFixture f;
        f.Tray.SetRestoreOn(arLeftClickUp);
        f.Tray.SetPopupMenuOn(arRightClick);
        emit f.Tray.TrayIcon()->activated(c.Reason);
        EXPECT_EQ(f.Calls, c.Expected);
    }
}

TEST_F(TrayCompTest, MinimisedWindowIsHiddenOnlyWhereTheIconCanBringItBack)
{
    struct TCase {
        bool Host;
        bool Visible;
        bool Hide;
        bool Hidden;
    };
    // Each row lists host, Visible, Hide and the expected hidden state. The window is hidden only
    // when all three are true, and every row is run both by a user minimise and by Minimize().
    const TCase cases[] = {
        {true, true, true, true},
        {true, true, false, false},
        {true, false, true, false},
        {false, true, true, false},  // no notification area: never hidden
    };
    for (const TCase &c : cases) {
        for (bool byUser : {true, false}) {
            SCOPED_TRACE(testing::Message() << "host " << c.Host << " visible " << c.Visible << " hide " << c.Hide
                                            << (byUser ? " by the user" : " by code"));
            SetTrayHost(c.Host);
            TTrayFixture f;
            f.Tray.SetVisible(c.Visible);
            f.Tray.SetHide(c.Hide);
            if (byUser)
                f.UserMinimizes();
            else
                f.Tray.Minimize();

            EXPECT_TRUE(f.WindowMinimized());
            EXPECT_EQ(f.Window.isHidden(), c.Hidden);
            // Whichever path minimised the window, OnMinimize fires exactly once.
            EXPECT_EQ(f.Calls, QStringList({"minimize"}));

            f.Tray.Restore();
            EXPECT_TRUE(f.Window.isVisible());
            EXPECT_FALSE(f.WindowMinimized());
            EXPECT_EQ(f.Calls, QStringList({"minimize", "restore"}));
        }
    }
}

TEST_F(TrayCompTest, RestoreKeepsAMaximisedWindowMaximised)
{
    SetTrayHost(true);
    TTrayFixture f;
    f.Tray.SetVisible(true);
    f.Window.showMaximized();
    f.UserMinimizes();
    // With a host and a visible icon, Hide is expected to be on, so minimising hides the window.
    // Restore must then bring back the maximised state, not a normal one.
    ASSERT_TRUE(f.Window.isHidden());
    f.Tray.Restore();
    EXPECT_TRUE(f.Window.isVisible());
    EXPECT_EQ(f.Window.windowState(), Qt::WindowMaximized);
}

TEST_F(TrayCompTest, RestoringThroughTheWindowRaisesOnRestore)
{
    SetTrayHost(true);
    TTrayFixture f;
    f.Tray.SetVisible(true);
    f.Tray.SetHide(false);
    f.UserMinimizes();
    // With Hide off the window stays on the taskbar, and restoring it through the window itself
    // must still reach OnRestore.
    f.Window.showNormal();
    EXPECT_EQ(f.Calls, QStringList({"minimize", "restore"}));
}

TEST_F(TrayCompTest, HandlersThatMinimiseOrRestoreAgainDoNotLoop)
{
    SetTrayHost(true);
    TTrayFixture f;
    f.Tray.SetVisible(true);
    // Each handler calls back into the same operation. A log with exactly one entry of each shows
    // that the component ignores a call made while it is already minimising or restoring.
    f.Tray.OnMinimize = [&](QObject *) {
        f.Calls << "minimize";
        f.Tray.Minimize();
    };
    f.Tray.OnRestore = [&](QObject *) {
        f.Calls << "restore";
        f.Tray.Restore();
    };
    f.UserMinimizes();
    f.Tray.Restore();
    EXPECT_EQ(f.Calls, QStringList({"minimize", "restore"}));
}

TEST_F(TrayCompTest, MakingTheIconVisibleSetsHideAndRemovingItClearsIt)
{
    TTrayComp tray;
    // Hide is switched off on purpose first, to show that SetVisible(true) turns it back on.
    tray.SetHide(false);
    tray.SetVisible(true);
    EXPECT_TRUE(tray.Hide());
    EXPECT_TRUE(tray.TrayIcon()->isVisible());
    tray.SetVisible(false);
    EXPECT_FALSE(tray.Hide());
    EXPECT_FALSE(tray.TrayIcon()->isVisible());
}

TEST_F(TrayCompTest, HintsOf64CharactersOrMoreAreIgnored)
{
    TTrayComp tray;
    // 63 characters is the longest hint that is taken. A 64-character hint is dropped, and the
    // previous hint stays on both the component and the icon.
    const QString fits(63, 'a');
    tray.SetHint(fits);
    EXPECT_EQ(tray.Hint(), fits);
    EXPECT_EQ(tray.TrayIcon()->toolTip(), fits);

    tray.SetHint(QString(64, 'b'));
    EXPECT_EQ(tray.Hint(), fits);
    EXPECT_EQ(tray.TrayIcon()->toolTip(), fits);
}

TEST_F(TrayCompTest, EmptyHintRemovesTheTooltipAndClicksStillWork)
{
    TTrayFixture f;
    f.Tray.SetVisible(true);
    f.Tray.SetHint("Tandrel");
    // Clearing the hint must neither hide the icon nor cut it off from the click handling checked
    // just below.
    f.Tray.SetHint(QString());
    EXPECT_TRUE(f.Tray.TrayIcon()->toolTip().isEmpty());
    EXPECT_TRUE(f.Tray.TrayIcon()->isVisible());
    emit f.Tray.TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(f.Calls, QStringList({"restore", "LButtonDblClick"}));
}

TEST_F(TrayCompTest, EndSessionRemovesTheIcon)
{
    TTrayComp tray;
    tray.SetVisible(true);
    // Ending the session removes the tray icon from view.
    tray.EndSession();
    EXPECT_FALSE(tray.TrayIcon()->isVisible());
}

class TrayCompAnimationTest : public ::testing::Test {
protected:
    TrayCompAnimationTest()
    {
        // Red, green and blue are added at indices 0, 1 and 2, using Count() as the next index.
        for (QColor colour : {Qt::red, Qt::green, Qt::blue}) {
            QPixmap pixmap(16, 16);
            pixmap.fill(colour);
            Icons.Add(Icons.Count(), QIcon(pixmap));
        }
    }

    TImageList Icons;
    TTrayComp Tray;
};

TEST_F(TrayCompAnimationTest, AnimateWithoutIconsStaysOff)
{
    // No icon list has been set, so switching animation on is refused.
    Tray.SetAnimate(true);
    EXPECT_FALSE(Tray.Animate());
}

TEST_F(TrayCompAnimationTest, TicksCycleThroughTheIcons)
{
    Tray.SetIcons(&Icons);
    EXPECT_EQ(Tray.Icon().cacheKey(), Icons.Icon(0).cacheKey());
    Tray.SetAnimate(true);
    EXPECT_TRUE(Tray.Animate());

    // From icon 0, each tick moves on one icon and wraps modulo 3: 1, 2, 0, 1. Cache keys check
    // that the same QIcon reached both the component and the tray icon.
    for (int expected : {1, 2, 0, 1}) {
        Tray.OnAnimation();
        EXPECT_EQ(Tray.IconIndex(), expected);
        EXPECT_EQ(Tray.Icon().cacheKey(), Icons.Icon(expected).cacheKey());
        EXPECT_EQ(Tray.TrayIcon()->icon().cacheKey(), Icons.Icon(expected).cacheKey());
    }
    Tray.SetAnimate(false);
    EXPECT_FALSE(Tray.Animate());
}

TEST_F(TrayCompAnimationTest, TheTimerDrivesTheAnimation)
{
    Tray.SetIcons(&Icons);
    // A 1 ms interval makes the first frame come quickly. The loop handles events in 50 ms waits
    // and gives up after 5 s, so a timer that never fires fails the test instead of hanging it.
    Tray.SetInterval(1);
    Tray.SetAnimate(true);
    QElapsedTimer clock;
    clock.start();
    while (Tray.IconIndex() == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_NE(Tray.IconIndex(), 0);
}
