#pragma once

// A web view that records what it is asked to do and shows nothing; a test
// raises its events by emitting the view's signals.
#include "platform/webview/WebView.h"

#include <QStringList>

class FakeWebView : public TWebView {
public:
    using TWebView::TWebView;

    void Navigate(const QUrl &url) override { Calls << QStringLiteral("Navigate ") + url.toString(); }
    void ShowMessage(const QString &text) override { Calls << QStringLiteral("Message ") + text; }
    void GoBack() override { Calls << QStringLiteral("GoBack"); }
    void GoForward() override { Calls << QStringLiteral("GoForward"); }
    void Stop() override { Calls << QStringLiteral("Stop"); }
    void Reload() override { Calls << QStringLiteral("Reload"); }
    void SetOffline(bool offline) override
    {
        IsOffline = offline;
        Calls << (offline ? QStringLiteral("Offline") : QStringLiteral("Online"));
    }
    bool Offline() const override { return IsOffline; }
    void Save() override { Calls << QStringLiteral("Save"); }
    void Print() override { Calls << QStringLiteral("Print"); }
    bool Printing() const override { return IsPrinting; }

    QStringList Calls;
    bool IsOffline = false;
    bool IsPrinting = false;
};

// Installs the fake for the views made while it lives; the last one made is
// kept.
struct FakeWebViews {
    FakeWebViews()
    {
        SetWebViewFactory([this](QWidget *parent) { return Last = new FakeWebView(parent); });
    }
    ~FakeWebViews() { SetWebViewFactory({}); }
    FakeWebViews(const FakeWebViews &) = delete;
    FakeWebViews &operator=(const FakeWebViews &) = delete;

    FakeWebView *Last = nullptr;
};
