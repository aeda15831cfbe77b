#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QSocketNotifier;

// The application object: any exception that escapes a handler is shown in
// the standard error box and the program carries on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The application title, used as the caption of the error box.
    static QString Title();
    static void SetTitle(const QString &title);

    // Shows the exception: its message with a full stop added when missing,
    // titled with the application title, stop icon, OK button.
    static void ShowException(const std::exception_ptr &error);

    // Called when the desktop session ends: the session manager asks the
    // program to save its work, or the process is sent SIGTERM. Open modal
    // windows (a message box at start-up, say) are closed first, as cancelled.
    // An empty handler stops the calls.
    void SetEndSessionHandler(std::function<void()> handler);

    // Ends the program: the event loop ends, or never starts when the end
    // comes before it (a window closed while the program was starting).
    static void Terminate();
    static bool Terminated();
    int Run();  // the event loop, unless the program was already ended

    // Whether the end of the session has been asked for: long work stops,
    // and a file closed for it stays closed.
    static bool SessionEnding();

    // Long work that may be stopped (StopRequest) runs inside one: an
    // earlier request is forgotten as it starts, and the end of the session
    // asks it to stop and comes once it has.
    class StoppableWorkScope {
    public:
        StoppableWorkScope();
        ~StoppableWorkScope();
        StoppableWorkScope(const StoppableWorkScope &) = delete;
        StoppableWorkScope &operator=(const StoppableWorkScope &) = delete;
    };

private:
    void EndSession();
    void AskToEndSession();

    std::function<void()> EndSessionHandler;
    int WorkRunning = 0;
    bool EndSessionWaiting = false;
    bool EndSessionHooked = false;
    QSocketNotifier *TerminateNotifier = nullptr;
};

// Calls handler with the signal's arguments, or with none when it takes none.
// A template of its own, so that the call not taken is never compiled.
template <typename F, typename... A> void CallWithSignalArguments(const F &handler, A &&...args)
{
    if constexpr (std::is_invocable_v<const F &, A...>)
        handler(std::forward<A>(args)...);
    else
        handler();
}

// Wraps a handler so that an exception never travels through Qt's frames:
// it is caught and shown, and the program goes on. Signal arguments the
// handler does not take are dropped.
template <typename F> auto Guarded(F handler)
{
    return [handler = std::move(handler)](auto &&...args) {
        try {
            CallWithSignalArguments(handler, std::forward<decltype(args)>(args)...);
        } catch (...) {
            TApplication::ShowException(std::current_exception());
        }
    };
}
