#pragma once

#include "platform/webview/WebView.h"

#include <memory>

class QPrinter;
class QWebEngineView;
class TOfflineGuard;

// The web view on the desktop's browser engine. The engine starts (with its
// helper processes) only when the view is first asked to show a page, not
// when the program starts.
class TWebEngineView : public TWebView {
    Q_OBJECT
public:
    explicit TWebEngineView(QWidget *parent = nullptr);
    ~TWebEngineView() override;

    void Navigate(const QUrl &url) override;
    void ShowMessage(const QString &text) override;
    void GoBack() override;
    void GoForward() override;
    void Stop() override;
    void Reload() override;
    void SetOffline(bool offline) override;
    bool Offline() const override;
    void Save() override;
    void Print() override;
    bool Printing() const override;

private:
    // The engine's view, made on first use.
    QWebEngineView *Engine();

    QWebEngineView *View = nullptr;
    TOfflineGuard *Guard;
    std::unique_ptr<QPrinter> Printer;
    bool Loading = false;
    QUrl Announced;  // the address the status bar was last given  // kept until the engine has printed
};

// Makes the program's web views on the browser engine.
void UseWebEngineViews();
