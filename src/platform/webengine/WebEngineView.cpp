#include "platform/webengine/WebEngineView.h"

#include "platform/forms/Dialogs.h"
#include "platform/shell/Addresses.h"
#include "platform/shell/Shell.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

// Refuses every request that would go to the network while the view is
// offline; pages from the cache and local ones still load.
class TOfflineGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        static const QStringList network{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                         QStringLiteral("ws"), QStringLiteral("wss")};
        if (Offline && network.contains(info.requestUrl().scheme().toLower()))
            info.block(true);
    }
    bool Offline = false;
};

// A page whose links obey the program's address rules: web addresses load
// here, e-mail addresses go to the mail program, and nothing else (shares,
// local files, other programs' schemes) ever reaches the desktop's opener.
// A link that asks for a new window opens in this page: the new window is a
// page that hands its first address back to its opener and goes.
class TGuardedPage : public QWebEnginePage {
public:
    explicit TGuardedPage(QObject *parent, TGuardedPage *opener = nullptr) : QWebEnginePage(parent), Opener(opener) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (Opener) {
            if (Opener->Allowed(url, type, true))
                Opener->setUrl(url);
            Opener = nullptr;
            deleteLater();
            return false;
        }
        // The page the view writes itself when it opens nothing.
        if (type == NavigationTypeTyped && url.scheme() == u"data")
            return true;
        return Allowed(url, type, isMainFrame);
    }

    QWebEnginePage *createWindow(WebWindowType) override { return new TGuardedPage(this, this); }

private:
    // True when the address may load in this page.
    bool Allowed(const QUrl &url, NavigationType type, bool isMainFrame)
    {
        switch (Shell::RuleForLink(url)) {
        case Shell::LinkRule::Follow:
            return true;
        case Shell::LinkRule::OpenOutside:
            // Only a click opens the mail program, never a page's script.
            if (isMainFrame && type == NavigationTypeLinkClicked)
                Shell::OpenUrl(Shell::MailAddress(url.path()));
            return false;
        case Shell::LinkRule::Refuse:
            return false;
        }
        return false;
    }

    TGuardedPage *Opener;
};

TWebEngineView::TWebEngineView(QWidget *parent) : TWebView(parent), Guard(new TOfflineGuard(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWebEngineView *TWebEngineView::Engine()
{
    if (View)
        return View;
    View = new QWebEngineView(this);
    layout()->addWidget(View);
    auto *page = new TGuardedPage(View);
    View->setPage(page);
    page->setUrlRequestInterceptor(Guard);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            Loading = true;
            Announced = info.url();
            // The page the view writes itself has no address to show.
            emit BeforeNavigate(info.url().scheme() == u"data" ? QUrl() : info.url());
        } else if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus) {
            Loading = false;
            emit DocumentComplete();
        }
    });
    // A link to an anchor of the page loads nothing, yet it is a navigation
    // the status bar shows.
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (Loading || url == Announced || url.scheme() == u"data")
            return;
        Announced = url;
        emit BeforeNavigate(url);
        emit DocumentComplete();
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { emit ProgressChange(progress, 100); });
    connect(page, &QWebEnginePage::linkHovered, this, &TWebView::StatusTextChange);
    connect(page, &QWebEnginePage::titleChanged, this, &TWebView::TitleChange);
    connect(View, &QWebEngineView::printFinished, this, [this](bool) {
        Printer.reset();
        emit PrintingChange(false);
    });
    return View;
}

TWebEngineView::~TWebEngineView() = default;

void TWebEngineView::Navigate(const QUrl &url)
{
    Engine()->setUrl(url);
}

void TWebEngineView::ShowMessage(const QString &text)
{
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                                        "<body><p>%1</p></body></html>")
                             .arg(text.toHtmlEscaped());
    Engine()->setHtml(html);
}

// With no page shown yet there is nothing to go back to, stop or reload.
void TWebEngineView::GoBack()
{
    if (View)
        View->back();
}

void TWebEngineView::GoForward()
{
    if (View)
        View->forward();
}

void TWebEngineView::Stop()
{
    if (View)
        View->stop();
}

void TWebEngineView::Reload()
{
    if (View)
        View->reload();
}

void TWebEngineView::SetOffline(bool offline)
{
    Guard->Offline = offline;
}

bool TWebEngineView::Offline() const
{
    return Guard->Offline;
}

void TWebEngineView::Save()
{
    if (!View)
        return;
    // The page's title names the file, as one plain file-name component.
    QString name = View->title().trimmed();
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("page"));
    QFileDialog dialog(this, tr("Save"), name + QStringLiteral(".html"), tr("Web page (*.html *.htm)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (ShowModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        View->page()->save(dialog.selectedFiles().constFirst(), QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
}

void TWebEngineView::Print()
{
    if (!View || Printer)
        return;  // the last page is still printing: the window says so
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    LimitPageResolution(*printer);
    Printer = std::move(printer);
    emit PrintingChange(true);
    View->print(Printer.get());
}

bool TWebEngineView::Printing() const
{
    return Printer != nullptr;
}

void UseWebEngineViews()
{
    SetWebViewFactory([](QWidget *parent) -> TWebView * { return new TWebEngineView(parent); });
}
