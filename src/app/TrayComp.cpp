/*
 * Drives the program's notification-area icon and ties it to the main window. Tray clicks become
 * press-and-release calls that go through Click, which restores the window or opens the menu when
 * the click matches RestoreOn or PopupMenuOn, then runs the handler. An event filter on the main
 * window turns minimising by any means into Minimize, on a zero-delay timer, and un-minimising
 * into Restore, at once. SetWindowMinimized raises ChangingWindowState so the filter ignores state
 * changes the component makes itself, while Minimizing and Restoring keep handlers from
 * re-entering. A timer steps IconIndex through the image list when Animate is on.
 */
#include "app/TrayComp.h"

#include "platform/theme/ImageList.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {

// Tooltips of 64 characters or more are refused: the old hint stays.
constexpr int MaxHintLength = 63;
// Milliseconds between animation frames until SetInterval changes it.
constexpr int DefaultInterval = 1000;

}  // namespace

// Read on every HidesWindow call, so a replacement takes effect at the next minimise.
bool (*TTrayComp::TrayHostAvailable)() = &QSystemTrayIcon::isSystemTrayAvailable;

TTrayComp::TTrayComp(QObject *owner) : QObject(owner), Tray(new QSystemTrayIcon(this)), AnimationTimer(new QTimer(this))
{
    // Until a list is set the tray shows the application's window icon; the Update at the end of
    // the constructor hands it to the tray.
    CurrentIcon = QApplication::windowIcon();
    AnimationTimer->setInterval(DefaultInterval);
    connect(AnimationTimer, &QTimer::timeout, this, &TTrayComp::OnAnimation);
    connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The tray host reports whole clicks only; a click stands for a
        // press followed by a release.
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            LButtonDown();
            LButtonUp();
            break;
        case QSystemTrayIcon::DoubleClick:
            LButtonDblClick();
            break;
        case QSystemTrayIcon::Context:
            RButtonDown();
            RButtonUp();
            break;
        default:
            break;
        }
    });
    Update();
}

TTrayComp::~TTrayComp()
{
    // Window is a QPointer, so a main window deleted first leaves it null and nothing is removed.
    if (Window)
        Window->removeEventFilter(this);
}

void TTrayComp::SetMainWindow(QWidget *window)
{
    // The filter moves from the old window to the new one, so only one window's state changes ever
    // reach eventFilter.
    if (Window)
        Window->removeEventFilter(this);
    Window = window;
    if (Window)
        Window->installEventFilter(this);
}

QWidget *TTrayComp::MainWindow() const
{
    return Window;
}

QMenu *TTrayComp::PopupMenu() const
{
    return Menu;
}

void TTrayComp::SetPopupMenu(QMenu *menu)
{
    Menu = menu;
}

void TTrayComp::SetVisible(bool value)
{
    VisibleValue = value;
    // No tray host is no reason to stop: the icon simply is not shown, and
    // Qt shows it should a host appear later.
    Tray->setVisible(value);
    // Showing the icon turns hide-on-minimise on and removing it turns it off, so call SetHide
    // after SetVisible for any other pairing.
    SetHide(value);
}

void TTrayComp::SetHint(const QString &text)
{
    // An unchanged hint skips the tray call; for example a 64-character text has size 64 > 63 and
    // leaves the old hint.
    if (text == HintText || text.size() > MaxHintLength)
        return;
    HintText = text;
    Tray->setToolTip(text);
    Update();
}

void TTrayComp::SetIcons(const TImageList *icons)
{
    IconList = icons;
    // Index survives a change of list, so a new list shows its image at the current index.
    CurrentIcon = IconList ? IconList->Icon(Index) : QApplication::windowIcon();
    Update();
}

void TTrayComp::SetIconIndex(int index)
{
    Index = index;
    // Without a list the index is only stored, and a later SetIcons shows it.
    if (IconList)
        CurrentIcon = IconList->Icon(index);
    Update();
}

int TTrayComp::Interval() const
{
    return AnimationTimer->interval();
}

void TTrayComp::SetInterval(int milliseconds)
{
    AnimationTimer->setInterval(milliseconds);
}

bool TTrayComp::Animate() const
{
    return AnimationTimer->isActive();
}

void TTrayComp::SetAnimate(bool value)
{
    // So Animate stays false until a list is set.
    if (!IconList)
        return;
    if (value)
        AnimationTimer->start();
    else
        AnimationTimer->stop();
}

void TTrayComp::Update()
{
    Tray->setIcon(CurrentIcon);
}

void TTrayComp::OnAnimation()
{
    if (!IconList || IconList->Count() == 0)
        return;
    // Wraps around: with 3 icons at index 2, next is 3, which is not below 3, so frame 0 follows.
    const int next = Index + 1;
    SetIconIndex(next < IconList->Count() ? next : 0);
}

void TTrayComp::Minimize()
{
    // A handler of OnMinimize that minimises again must not loop.
    if (Minimizing)
        return;
    // The flag is cleared on every exit, including an exception out of OnMinimize.
    const QScopedValueRollback guard(Minimizing, true);
    if (Window) {
        // When called from the filter the window is already minimised, so only a call from code
        // changes its state.
        if (!(Window->windowState() & Qt::WindowMinimized))
            SetWindowMinimized(true);
        // The window is hidden only while the icon is shown and a tray host exists.
        if (HidesWindow())
            Window->hide();
    }
    // OnMinimize runs even without a main window.
    Raise(OnMinimize);
}

void TTrayComp::Restore()
{
    if (Restoring)
        return;
    // Showing the window can bring a state change back through eventFilter; the guard turns that
    // second Restore away.
    const QScopedValueRollback guard(Restoring, true);
    if (Window) {
        if (Window->windowState() & Qt::WindowMinimized)
            SetWindowMinimized(false);
        // A hidden window must be shown, then put on top and given focus, in this order.
        Window->show();
        Window->raise();
        Window->activateWindow();
    }
    Raise(OnRestore);
}

void TTrayComp::ShowMenu()
{
    if (Menu)
        Menu->popup(QCursor::pos());
}

void TTrayComp::SetDefaultIcon()
{
    CurrentIcon = QApplication::windowIcon();
    Update();
}

void TTrayComp::EndSession()
{
    Tray->hide();
}

void TTrayComp::LButtonDown()
{
    Click(arLeftClick, OnLButtonDown);
}

void TTrayComp::LButtonUp()
{
    Click(arLeftClickUp, OnLButtonUp);
}

void TTrayComp::LButtonDblClick()
{
    Click(arLeftDblClick, OnLButtonDblClick);
}

void TTrayComp::RButtonDown()
{
    Click(arRightClick, OnRButtonDown);
}

void TTrayComp::RButtonUp()
{
    Click(arRightClickUp, OnRButtonUp);
}

void TTrayComp::RButtonDblClick()
{
    Click(arRightDblClick, OnRButtonDblClick);
}

bool TTrayComp::eventFilter(QObject *watched, QEvent *event)
{
    // ChangingWindowState marks changes made by SetWindowMinimized, which Minimize and Restore
    // already handle themselves.
    if (watched == Window && event->type() == QEvent::WindowStateChange && !ChangingWindowState) {
        const bool wasMinimized = static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized;
        const bool isMinimized = Window->windowState() & Qt::WindowMinimized;
        // Hiding a window from inside its own state change confuses some
        // window managers: finish the minimise once the event is handled.
        if (isMinimized && !wasMinimized)
            QTimer::singleShot(0, this, &TTrayComp::TrayCompMinimize);
        else if (wasMinimized && !isMinimized)
            Restore();
    }
    // The event is never consumed: the window still handles its own state change.
    return QObject::eventFilter(watched, event);
}

void TTrayComp::Click(TTrayCompButtonClick click, const TNotifyEvent &event)
{
    // The two checks are independent: a click set for both restores first, then opens the menu.
    if (RestoreClick == click)
        Restore();
    if (MenuClick == click)
        ShowMenu();
    Raise(event);
}

void TTrayComp::Raise(const TNotifyEvent &event)
{
    if (event)
        event(this);
}

bool TTrayComp::HidesWindow() const
{
    // The host is asked each time, so one that appears or goes is seen at the next minimise.
    return HideValue && VisibleValue && TrayHostAvailable();
}

void TTrayComp::TrayCompMinimize()
{
    // The window may have been restored before this ran.
    if (Window && (Window->windowState() & Qt::WindowMinimized))
        Minimize();
}

void TTrayComp::SetWindowMinimized(bool minimized)
{
    // Set only for the duration of setWindowState, which delivers the state change event to the
    // filter.
    const QScopedValueRollback guard(ChangingWindowState, true);
    Window->setWindowState(minimized ? Window->windowState() | Qt::WindowMinimized
                                     : Window->windowState() & ~Qt::WindowMinimized);
}
