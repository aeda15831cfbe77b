/*
 * Reads and writes X11 window properties for desktop tests, and keeps modal windows from stalling
 * a run. ShownCaption and ChangeFrameInPlace use Qt's own xcb connection and intern each atom by
 * name on every call. Each ModalWaiter polls every 20 ms. It goes from Waiting to Acting when a
 * matching visible modal widget is active, then to Acted once the action returns, and finishes
 * when that window is gone. Any missed deadline fails the test and closes the modal stack. A
 * shared watchdog, started by StartWatchdog, fails and closes a modal window that stays active too
 * long, and EndOfTest reports unmatched waiters, deletes every waiter and stops the watchdog.
 */
#include "desktop/DesktopFixture.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    // The second argument of 0 means the atom is created if the server lacks it; a failed request
    // gives a null reply and so XCB_ATOM_NONE, and free(nullptr) does nothing.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

}  // namespace

QString ShownCaption(const QWidget *window)
{
    // Lets Qt handle pending events such as a title change, and the flush below sends its queued
    // requests, so the server holds the latest _NET_WM_NAME before it is read.
    QCoreApplication::processEvents();
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Off the xcb platform there is no X connection, and the caption is empty.
    if (!x11)
        return {};
    xcb_connection_t *connection = x11->connection();
    xcb_flush(connection);
    // The length counts 4-byte units, so up to 16 KiB of text is read; a property of another type
    // returns no value, which gives an empty caption.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, xcb_window_t(window->winId()), Atom(connection, "_NET_WM_NAME"),
                         Atom(connection, "UTF8_STRING"), 0, 4096);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    QString caption;
    if (reply)
        caption = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                    xcb_get_property_value_length(reply));
    free(reply);
    return caption;
}

void ChangeFrameInPlace(const QWidget *window, QMargins frame)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // On failure ASSERT_NE returns from this void function and changes nothing.
    ASSERT_NE(x11, nullptr);
    xcb_connection_t *connection = x11->connection();
    // Left, right, top, bottom, as the property lists them.
    const uint32_t extents[] = {uint32_t(frame.left()), uint32_t(frame.right()), uint32_t(frame.top()),
                                uint32_t(frame.bottom())};
    // REPLACE overwrites all four values; only the property changes, so no move or resize reaches
    // Qt's widget, and the flush makes the server see it before the test goes on.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                        Atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, 4, extents);
    xcb_flush(connection);
}

namespace {

// With ModalDeadlineMs at 10000 this is 60 s, the limit for an action that may itself wait on
// further windows.
constexpr int ActionDeadlineMs = 6 * ModalDeadlineMs;

// The waiters of the running test, and the watchdog over modal windows
// nobody waits for.
QList<QPointer<ModalWaiter>> &Waiters()
{
    static QList<QPointer<ModalWaiter>> waiters;
    return waiters;
}

QString Describe(const QWidget *window)
{
    if (!window)
        return QStringLiteral("none");
    // Gives text such as: QMessageBox "Warning".
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(window->metaObject()->className()), window->windowTitle());
}

// Closes window and every modal window opened above it, topmost first, so
// that each event loop the test sits in returns.
void CloseModalStack(QWidget *window)
{
    // The cap of 32 rounds ends the loop even if a top widget never stops being the active modal
    // one; done(Rejected) ends a dialog's exec loop, and hide covers a close that was refused.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->done(QDialog::Rejected);
        else
            top->close();
        top->hide();
        // Modal windows below window stay open.
        if (top == window)
            break;
    }
    // Hides window too when it was not among the active modal widgets closed above.
    if (window && window->isVisible())
        window->hide();
}

struct TWatchdog {
    QTimer Timer;
    QPointer<QWidget> Window;
    QElapsedTimer Since;
};

// Made once and kept to the end: it must not outlive the application object.
TWatchdog &Watchdog()
{
    static auto *watchdog = new TWatchdog;
    return *watchdog;
}

void WatchdogTick()
{
    TWatchdog &dog = Watchdog();
    QWidget *modal = QApplication::activeModalWidget();
    // Any change of active modal widget, including to none, restarts the clock, so time counts
    // from when this window became the active one.
    if (modal != dog.Window) {
        dog.Window = modal;
        dog.Since.restart();
        return;
    }
    // 20 s with the 10 s deadline.
    if (modal && dog.Since.elapsed() > 2 * ModalDeadlineMs) {
        ADD_FAILURE() << Describe(modal).toStdString() << " stayed open " << 2 * ModalDeadlineMs / 1000
                      << " s with no test waiting on it; closed";
        CloseModalStack(modal);
        // Cleared so the next tick starts timing whatever is then active.
        dog.Window = nullptr;
    }
}

}  // namespace

ModalWaiter::ModalWaiter(const char *typeName, std::function<bool(QWidget *)> match, std::function<void(QWidget *)> act,
                         QString what)
    : TypeName(typeName), Match(std::move(match)), Act(std::move(act)), What(std::move(what))
{
    // EndOfTest deletes every registered waiter; the list holds QPointers, so a waiter deleted
    // elsewhere is skipped.
    Waiters().append(this);
    Clock.start();
    // Ticks run in whichever event loop is spinning, including a modal window's exec.
    Timer.setInterval(20);
    connect(&Timer, &QTimer::timeout, this, &ModalWaiter::Tick);
    Timer.start();
}

void ModalWaiter::Tick()
{
    QWidget *modal = QApplication::activeModalWidget();
    // With What "save" this gives " (save)".
    const QString waitingFor = What.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(What);
    switch (State) {
    case TState::Waiting:
        if (modal && modal->isVisible() && Match(modal)) {
            State = TState::Acting;
            Window = modal;
            Clock.restart();
            Act(modal);  // may run nested event loops, in which this waiter ticks on
            // If ticks inside Act's nested loops have already failed or finished this waiter,
            // State is Acted and its clock must not be restarted.
            if (State == TState::Acting) {
                State = TState::Acted;
                Clock.restart();
            }
        } else if (Clock.elapsed() > ModalDeadlineMs) {
            Fail(QStringLiteral("no %1 was shown within %2 s%3; the active modal window is %4")
                     .arg(QLatin1String(TypeName))
                     .arg(ModalDeadlineMs / 1000)
                     .arg(waitingFor, Describe(modal)),
                 modal);
        }
        return;
    case TState::Acting:
        // The action's own waits are bounded; a window it opened and nobody
        // answers is the watchdog's. This is the last resort.
        if (Clock.elapsed() > ActionDeadlineMs)
            Fail(QStringLiteral("the test's action on %1 did not end within %2 s%3; the active modal window is %4")
                     .arg(Describe(Window))
                     .arg(ActionDeadlineMs / 1000)
                     .arg(waitingFor, Describe(modal)),
                 Window);
        return;
    case TState::Acted:
        // Window is nulled when the widget is deleted, so both a deleted and a hidden window
        // finish.
        if (!Window || !Window->isVisible())
            Finish();
        else if (Clock.elapsed() > ModalDeadlineMs)
            Fail(QStringLiteral("%1 was still open %2 s after the test acted on it%3; the active modal window is %4")
                     .arg(Describe(Window))
                     .arg(ModalDeadlineMs / 1000)
                     .arg(waitingFor, Describe(modal)),
                 Window);
        return;
    }
}

void ModalWaiter::Fail(const QString &message, QWidget *close)
{
    ADD_FAILURE() << message.toStdString();
    // Stops the timer first, so this waiter reports nothing more while the stack is closed.
    Finish();
    if (close)
        CloseModalStack(close);
}

void ModalWaiter::Finish()
{
    // Deleted between tests, never here: this may run inside the action's
    // own nested event loop, with the outer call still on the stack.
    Timer.stop();
    // Acted keeps EndOfTest from reporting this waiter as never shown.
    State = TState::Acted;
    Window = nullptr;
}

void ModalWaiter::StartWatchdog()
{
    TWatchdog &dog = Watchdog();
    dog.Window = nullptr;
    dog.Since.start();
    // The static makes the connection once across all tests, so WatchdogTick is not connected
    // again each time.
    static const bool connected = QObject::connect(&dog.Timer, &QTimer::timeout, WatchdogTick);
    Q_UNUSED(connected);
    dog.Timer.start(200);
}

void ModalWaiter::EndOfTest()
{
    // std::as_const keeps the range loop from detaching the shared list.
    for (const QPointer<ModalWaiter> &waiter : std::as_const(Waiters())) {
        if (!waiter)
            continue;
        if (waiter->State == TState::Waiting)
            ADD_FAILURE() << "no " << waiter->TypeName << " was shown before the test ended"
                          << (waiter->What.isEmpty() ? std::string() : " (" + waiter->What.toStdString() + ")");
        delete waiter.data();
    }
    Waiters().clear();
    // No watchdog ticks between tests.
    Watchdog().Timer.stop();
}
