/*
 * Keeps the program's web-view factory in a function-local static and falls back to a blank view,
 * which ignores every command but remembers the offline flag. LimitPageResolution lowers a printer
 * above the cap to it and leaves lower ones as they are.
 */
#include "platform/webview/WebView.h"

#include <QPrinter>

namespace {

// What a program without a browser engine shows: nothing, and it goes
// nowhere.
class TBlankWebView : public TWebView {
public:
    using TWebView::TWebView;
    void Navigate(const QUrl &) override {}
    void ShowMessage(const QString &) override {}
    void GoBack() override {}
    void GoForward() override {}
    void Stop() override {}
    void Reload() override {}
    void SetOffline(bool offline) override { IsOffline = offline; }
    bool Offline() const override { return IsOffline; }
    void Save() override {}
    void Print() override {}

private:
    bool IsOffline = false;
};

TWebViewFactory &Factory()
{
    static TWebViewFactory factory;
    return factory;
}

}  // namespace

void LimitPageResolution(QPrinter &printer)
{
    if (printer.resolution() > MaxPageDotsPerInch)
        printer.setResolution(MaxPageDotsPerInch);
}

void SetWebViewFactory(TWebViewFactory factory)
{
    Factory() = std::move(factory);
}

TWebView *CreateWebView(QWidget *parent)
{
    // An empty std::function tests false, so until a factory is set the blank view is made.
    if (Factory())
        return Factory()(parent);
    return new TBlankWebView(parent);
}
