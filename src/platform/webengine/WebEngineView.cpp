#include "platform/webengine/WebEngineView.h"

#include "platform/forms/Dialogs.h"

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
    QWebEnginePage *page = View->page();
    page->setUrlRequestInterceptor(Guard);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            emit BeforeNavigate(info.url());
        else if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus)
            emit DocumentComplete();
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) { emit ProgressChange(progress, 100); });
    connect(page, &QWebEnginePage::linkHovered, this, &TWebView::StatusTextChange);
    connect(page, &QWebEnginePage::titleChanged, this, &TWebView::TitleChange);
    connect(View, &QWebEngineView::printFinished, this, [this](bool) { Printer.reset(); });
    return View;
}

TWebEngineView::~TWebEngineView() = default;

void TWebEngineView::Navigate(const QUrl &url)
{
    Engine()->setUrl(url);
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
        return;  // the last page is still printing
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    Printer = std::move(printer);
    View->print(Printer.get());
}

void UseWebEngineViews()
{
    SetWebViewFactory([](QWidget *parent) -> TWebView * { return new TWebEngineView(parent); });
}
