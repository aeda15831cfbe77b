#include "platform/forms/Application.h"

#include "platform/core/Exception.h"
#include "platform/core/StopRequest.h"
#include "platform/forms/Dialogs.h"

#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int terminatePipe[2] = {-1, -1};
std::atomic<bool> sessionEnding{false};

void onTerminateSignal(int)
{
    // Work that runs on the program's thread sees these without the loop.
    sessionEnding.store(true);
    StopRequest::Request();
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(terminatePipe[0], &byte, 1);
}

bool &terminated()
{
    static bool ended = false;
    return ended;
}

// Cancels every modal window, innermost first; one that refuses to go is left.
void closeModalWindows()
{
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            return;
    }
}

QString &title()
{
    static QString text;
    return text;
}

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
}  // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);  // the main window decides when the program ends
}

void TApplication::SetEndSessionHandler(std::function<void()> handler)
{
    EndSessionHandler = std::move(handler);
    if (EndSessionHooked)
        return;
    EndSessionHooked = true;
    connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { AskToEndSession(); });
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminatePipe) != 0)
        return;
    // A signal handler may only write to a descriptor; the loop reads it.
    TerminateNotifier = new QSocketNotifier(terminatePipe[1], QSocketNotifier::Read, this);
    connect(TerminateNotifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] ssize_t got = ::read(terminatePipe[1], &byte, 1);
        AskToEndSession();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void TApplication::AskToEndSession()
{
    sessionEnding.store(true);
    // Work that lets the loop run (a Cancel button) stops first, all or
    // nothing; the session ends once it has unwound.
    if (WorkRunning > 0) {
        StopRequest::Request();
        EndSessionWaiting = true;
        return;
    }
    EndSession();
}

bool TApplication::SessionEnding()
{
    return sessionEnding.load();
}

TApplication::StoppableWorkScope::StoppableWorkScope()
{
    StopRequest::Clear();
    if (auto *application = qobject_cast<TApplication *>(QCoreApplication::instance())) {
        ++application->WorkRunning;
        if (SessionEnding())
            StopRequest::Request();
    }
}

TApplication::StoppableWorkScope::~StoppableWorkScope()
{
    auto *application = qobject_cast<TApplication *>(QCoreApplication::instance());
    if (!application || --application->WorkRunning > 0 || !application->EndSessionWaiting)
        return;
    application->EndSessionWaiting = false;
    QTimer::singleShot(0, application, [application] { application->EndSession(); });
}

void TApplication::EndSession()
{
    if (!EndSessionHandler)
        return;
    // A box waiting for an answer runs a loop of its own and would keep the
    // program alive after its windows are gone.
    closeModalWindows();
    try {
        EndSessionHandler();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TApplication::Terminate()
{
    terminated() = true;
    QCoreApplication::quit();  // does nothing while the loop has not started
}

bool TApplication::Terminated()
{
    return terminated();
}

int TApplication::Run()
{
    return Terminated() ? 0 : exec();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

QString TApplication::Title()
{
    return title().isEmpty() ? QApplication::applicationName() : title();
}

void TApplication::SetTitle(const QString &text)
{
    // Kept for the error box only: as Qt's display name it would be added
    // to every window's caption.
    title() = text;
}

void TApplication::ShowException(const std::exception_ptr &error)
{
    QString text = messageOf(error);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    MessageDlg(text, Title(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}
