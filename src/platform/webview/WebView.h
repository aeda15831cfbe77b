#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

// The embedded web view of the bookmark page, behind a small interface so
// the program can use a browser engine and tests a light stand-in.
class TWebView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void Navigate(const QUrl &url) = 0;
    // Leaves the page shown and shows an empty page with a line of text
    // saying why nothing was opened.
    virtual void ShowMessage(const QString &text) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Stop() = 0;
    virtual void Reload() = 0;
    // While offline the view sends nothing to the network.
    virtual void SetOffline(bool offline) = 0;
    virtual bool Offline() const = 0;
    // Asks where to save the page shown, then saves it.
    virtual void Save() = 0;
    // Asks for a printer, then prints the page shown.
    virtual void Print() = 0;
    // A print started earlier is still running.
    virtual bool Printing() const { return false; }

signals:
    // A navigation begins, links followed inside the view included.
    void BeforeNavigate(const QUrl &url);
    void ProgressChange(int progress, int maximum);
    void DocumentComplete();
    void StatusTextChange(const QString &text);
    void TitleChange(const QString &title);
    // A print has begun (true) or ended (false).
    void PrintingChange(bool printing);
};

// The resolution a page is printed at: the printer's own, at most 600 dots
// an inch; finer only multiplies the time and memory the engine takes.
constexpr int MaxPageDotsPerInch = 600;
class QPrinter;
void LimitPageResolution(QPrinter &printer);

// Makes the web views of the program. The program installs its browser
// engine at start; without one a blank view that shows nothing is made.
using TWebViewFactory = std::function<TWebView *(QWidget *parent)>;
void SetWebViewFactory(TWebViewFactory factory);
TWebView *CreateWebView(QWidget *parent);
