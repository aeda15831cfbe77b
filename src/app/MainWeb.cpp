// The bookmark page's web commands and loading a bookmark into its view.
#include "app/Main.h"

#include "editors/Contacts.h"
#include "editors/Links.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/shell/Internet.h"
#include "platform/shell/Shell.h"
#include "platform/webview/WebView.h"

namespace {

// Every web command goes through this. LinksForm is checked before its WebBrowser is read, so each
// command does nothing until the bookmark form exists.
TWebView *WebBrowser()
{
    return LinksForm ? LinksForm->WebBrowser : nullptr;
}

// The address the page's edit shows, when it is one a bookmark may open:
// outside text never opens a local file or runs a script.
QUrl BookmarkAddress()
{
    // Without the links form this gives an empty, invalid QUrl, and every caller treats that like
    // an address it may not open.
    return LinksForm ? QuickWebUrl(LinksForm->LinkDBEdit->text()) : QUrl();
}

}  // namespace

void TMainForm::ConnectWebCommands()
{
    // Each row pairs an action with its handler, and ConnectCommands takes the whole array. A new
    // web command needs only a row here.
    const std::pair<TAction *, void (TMainForm::*)(QObject *)> commands[] = {
        {Commands.BackAction, &TMainForm::BackActionExecute},
        {Commands.ForwardAction, &TMainForm::ForwardActionExecute},
        {Commands.StopAction, &TMainForm::StopActionExecute},
        {Commands.RefreshAction, &TMainForm::RefreshActionExecute},
        {Commands.HomeAction, &TMainForm::HomeActionExecute},
        {Commands.ShellAction, &TMainForm::ShellActionExecute},
        {Commands.IESaveAction, &TMainForm::IESaveActionExecute},
        {Commands.IEPrintAction, &TMainForm::IEPrintActionExecute},
    };
    ConnectCommands(commands);
}

void TMainForm::LoadBookmark()
{
    TWebView *view = WebBrowser();
    if (!view)
        return;
    // The connection is checked on every load. The offline flag is set before the early return, so
    // it is correct even when nothing is opened.
    const bool connected = IsInternetConnected();
    view->SetOffline(!connected);
    if (!connected)
        return;
    // A bookmark that opens nothing must not leave the last bookmark's page
    // on screen under its own address.
    const QString address = LinksForm->LinkDBEdit->text().trimmed();
    // There are three outcomes. A valid address is opened. An edit that is empty after trimming,
    // even one holding only spaces, gives NoAddressString. Any other text is quoted through
    // NothingOpenedString's %1.
    if (const QUrl url = BookmarkAddress(); url.isValid())
        view->Navigate(url);
    else if (address.isEmpty())
        view->ShowMessage(Session.Texts.NoAddressString);
    else
        view->ShowMessage(Session.Texts.NothingOpenedString.arg(address));
}

void TMainForm::BackActionExecute(QObject *)
{
    if (TWebView *view = WebBrowser())
        view->GoBack();
}

void TMainForm::ForwardActionExecute(QObject *)
{
    if (TWebView *view = WebBrowser())
        view->GoForward();
}

void TMainForm::StopActionExecute(QObject *)
{
    if (TWebView *view = WebBrowser())
        view->Stop();
}

void TMainForm::RefreshActionExecute(QObject *)
{
    if (TWebView *view = WebBrowser()) {
        // Refresh checks the connection again, as LoadBookmark does, so the view's offline flag
        // follows the current connection before reloading.
        view->SetOffline(!IsInternetConnected());
        view->Reload();
    }
}

void TMainForm::HomeActionExecute(QObject *)
{
    TWebView *view = WebBrowser();
    // Home returns to the bookmark's own address. Unlike LoadBookmark, it neither checks the
    // connection nor shows a message for an invalid address.
    if (const QUrl url = BookmarkAddress(); view && url.isValid())
        view->Navigate(url);
}

void TMainForm::ShellActionExecute(QObject *)
{
    // A valid address goes to the system shell. Non-empty text that gives no valid URL gets an
    // error box naming it. An empty edit or a missing links form does nothing.
    if (const QUrl url = BookmarkAddress(); url.isValid())
        Shell::OpenUrl(url);
    else if (const QString address = LinksForm ? LinksForm->LinkDBEdit->text().trimmed() : QString();
             !address.isEmpty())
        MessageDlg(Session.Texts.BadAddressString.arg(address), Session.Texts.ErrorString, TMsgDlgType::mtError, mbOK);
}

void TMainForm::IESaveActionExecute(QObject *)
{
    if (TWebView *view = WebBrowser())
        view->Save();
}

void TMainForm::IEPrintActionExecute(QObject *)
{
    TWebView *view = WebBrowser();
    if (!view)
        return;
    // Asking to print while a page is still printing only shows a message, and the running print
    // is left alone.
    if (view->Printing())
        MessageDlg(Session.Texts.PrintRunningString, Session.Texts.InformationString, TMsgDlgType::mtInformation, mbOK);
    else
        view->Print();
}
