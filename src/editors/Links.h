#pragma once

#include "platform/forms/Components.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QUrl;
class QAction;
class TDBEdit;
class TDBMemo;
class TMenuItem;
class TWebView;

class TLinksForm;
extern TLinksForm *LinksForm;

// The bookmark page: the bookmark's address and comment, bound to the data
// module's Links row, and a web view that shows the page. The main window
// loads the address into the view on a selection, and its web commands
// drive the view through this page's toolbar.
class TLinksForm : public QWidget {
    Q_OBJECT
public:
    explicit TLinksForm(QWidget *parent = nullptr);
    ~TLinksForm() override;

    // Posts the pending edit of the shown table when the page loses
    // activation (an insert is not the page's to finish).
    void FormDeactivate();

    // The web view's events.
    void WebBrowserBeforeNavigate2(const QUrl &url);
    void WebBrowserProgressChange(int progress, int maximum);
    void WebBrowserDocumentComplete();
    // "Printing..." in the status bar while the engine prints the page.
    void WebBrowserPrintingChange(bool printing);

    QToolBar *Toolbar;
    TMenuItem *BackToolButton, *ForwardToolButton, *StopToolButton, *RefreshToolButton;
    TMenuItem *SaveAsToolButton, *PrintToolButton, *SyncBookmarksToolButton;
    QAction *SyncSeparator;
    TDBEdit *LinkDBEdit;
    QWidget *WebBrowserPanel;
    TWebView *WebBrowser;
    TDBMemo *DBMemo;
    QStatusBar *StatusBar;
    QLabel *StatusPanel;  // panel 0: the address being loaded
    QProgressBar *ProgressBar;

    TComponents Components;

private:
    void CreateToolbar();
    void CreateControls();
    void ConnectHandlers();
    void FocusChanged(QWidget *old, QWidget *now);

    TWindowRegistration Registration{this, LinksForm};
};
