/*
 * Builds the bookmark page, a vertical stack of a toolbar, an address edit, a web view panel, a
 * comment memo and a status bar. The address and comment are bound to the data module's Links
 * table. The toolbar's buttons are items over the main window's web commands, and those commands'
 * shortcuts are moved onto this page. The web view's navigation, progress, completion and printing
 * events drive the status bar. A focus move that leaves the page posts the shown table's pending
 * edit.
 */
#include "editors/Links.h"

#include "app/Main.h"
#include "platform/db/Table.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBControls.h"
#include "platform/webview/WebView.h"
#include "store/Datamodule.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

// Assigned by the constructor, so it points at the most recently built page.
TLinksForm *LinksForm = nullptr;

namespace {
// In pixels, as the window was drawn.
constexpr QSize FirstSize(270, 258);
// Fixed pixel height of the comment memo; the web panel takes every other spare pixel.
constexpr int CommentHeight = 36;
constexpr int ProgressBarWidth = 132;
}  // namespace

// The order is needed: CreateControls adds Toolbar to the layout, so CreateToolbar runs first, and
// ConnectHandlers needs WebBrowser, so it runs last.
TLinksForm::TLinksForm(QWidget *parent) : QWidget(parent)
{
    LinksForm = this;
    setObjectName(QStringLiteral("LinksForm"));
    setWindowTitle(tr("Bookmarks"));
    resize(FirstSize);
    CreateToolbar();
    CreateControls();
    ConnectHandlers();
    // The window title is a translatable "TForm" component; a language file's text replaces it
    // through this callback.
    Components.Register(QStringLiteral("LinksForm"), QStringLiteral("TForm"),
                        [this](const QString &text) { setWindowTitle(text); });
    RegisterTranslatableWindow(QStringLiteral("LinksForm"), this, &Components);
}

TLinksForm::~TLinksForm()
{
    // Focus moves while the page's widgets go; this page is gone by then.
    disconnect(qApp, nullptr, this, nullptr);
}

void TLinksForm::CreateToolbar()
{
    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setMovable(false);
    Toolbar->setFloatable(false);
    Toolbar->setIconSize(QSize(24, 24));
    // The buttons are items over the main window's commands: the commands
    // keep their shortcuts and state, the page only shows them.
    auto button = [this](const char *name, TAction *command) {
        auto *item = new TMenuItem(QString::fromLatin1(name), command, this);
        Toolbar->addAction(item);
        return item;
    };
    // Without a main window, every button pointer stays null and only the separators are added, so
    // code that uses these members must check them.
    const bool commands = MainForm != nullptr;
    BackToolButton = commands ? button("BackToolButton", MainForm->Commands.BackAction) : nullptr;
    ForwardToolButton = commands ? button("ForwardToolButton", MainForm->Commands.ForwardAction) : nullptr;
    Toolbar->addSeparator();
    StopToolButton = commands ? button("StopToolButton", MainForm->Commands.StopAction) : nullptr;
    RefreshToolButton = commands ? button("RefreshToolButton", MainForm->Commands.RefreshAction) : nullptr;
    Toolbar->addSeparator();
    SaveAsToolButton = commands ? button("SaveAsToolButton", MainForm->Commands.IESaveAction) : nullptr;
    PrintToolButton = commands ? button("PrintToolButton", MainForm->Commands.IEPrintAction) : nullptr;
    // The web commands' keys (Esc, Ctrl+S, Ctrl+P, ...) act only while the
    // page has the focus, so they take nothing from the other panes.
    if (commands)
        for (QAction *command :
             {MainForm->Commands.BackAction, MainForm->Commands.ForwardAction, MainForm->Commands.StopAction,
              MainForm->Commands.RefreshAction, MainForm->Commands.IESaveAction, MainForm->Commands.IEPrintAction}) {
            // Removing the command from the main window first leaves the page as its only widget,
            // so its shortcut works only inside the page's widget tree.
            MainForm->removeAction(command);
            command->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(command);
        }
    // The sync separator and button start hidden, and the button starts disabled, whether or not
    // the commands exist.
    SyncSeparator = Toolbar->addSeparator();
    SyncSeparator->setVisible(false);
    SyncBookmarksToolButton =
        commands ? button("SyncBookmarksToolButton", MainForm->Commands.SyncBookmarksAction) : nullptr;
    if (SyncBookmarksToolButton) {
        SyncBookmarksToolButton->setVisible(false);
        SyncBookmarksToolButton->setEnabled(false);
    }
}

void TLinksForm::CreateControls()
{
    LinkDBEdit = new TDBEdit(this);
    LinkDBEdit->setObjectName(QStringLiteral("LinkDBEdit"));
    LinkDBEdit->setAccessibleName(tr("Address"));
    // The address edit accepts at most 255 characters.
    LinkDBEdit->setMaxLength(255);
    WebBrowserPanel = new QWidget(this);
    WebBrowserPanel->setObjectName(QStringLiteral("WebBrowserPanel"));
    WebBrowser = CreateWebView(WebBrowserPanel);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    auto *panelLayout = new QVBoxLayout(WebBrowserPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(WebBrowser);
    DBMemo = new TDBMemo(this);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    DBMemo->setAccessibleName(tr("Comment"));
    DBMemo->setFixedHeight(CommentHeight);
    DBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without a data module, both controls stay unbound.
    if (DM) {
        LinkDBEdit->SetDataSource(&DM->Links);
        LinkDBEdit->SetDataField(QStringLiteral("Link"));
        DBMemo->SetDataSource(&DM->Links);
        DBMemo->SetDataField(QStringLiteral("Memo"));
    }

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // The address label stretches across the room left of the progress bar; showMessage
    // temporarily hides it, but it does not hide the permanent progress bar.
    StatusBar->addWidget(StatusPanel, 1);
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedWidth(ProgressBarWidth);
    // 0 to 100 holds until the engine reports a real maximum in WebBrowserProgressChange.
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    StatusBar->addPermanentWidget(ProgressBar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar);
    layout->addWidget(LinkDBEdit);
    // Stretch factor 1: the web panel takes all the height the other four rows leave.
    layout->addWidget(WebBrowserPanel, 1);
    layout->addWidget(DBMemo);
    layout->addWidget(StatusBar);
}

void TLinksForm::ConnectHandlers()
{
    connect(WebBrowser, &TWebView::BeforeNavigate, this,
            Guarded([this](const QUrl &url) { WebBrowserBeforeNavigate2(url); }));
    connect(WebBrowser, &TWebView::ProgressChange, this,
            Guarded([this](int progress, int maximum) { WebBrowserProgressChange(progress, maximum); }));
    connect(WebBrowser, &TWebView::DocumentComplete, this, Guarded([this] { WebBrowserDocumentComplete(); }));
    connect(WebBrowser, &TWebView::PrintingChange, this,
            Guarded([this](bool printing) { WebBrowserPrintingChange(printing); }));
    // A focus change anywhere in the application reaches FocusChanged; the destructor drops this
    // connection explicitly.
    connect(qApp, &QApplication::focusChanged, this,
            Guarded([this](QWidget *old, QWidget *now) { FocusChanged(old, now); }));
}

void TLinksForm::FormDeactivate()
{
    // Nothing is posted when there is no main window or it shows no table.
    db::Table *table = MainForm ? MainForm->ShownTable() : nullptr;
    if (table)
        table->PostPendingEdit();
}

void TLinksForm::FocusChanged(QWidget *old, QWidget *now)
{
    // Only a move from a widget inside the page to one outside it, or to none, counts as losing
    // activation. For example, going from the address edit to another pane posts, while going from
    // the edit to the memo does not.
    if (old && isAncestorOf(old) && !(now && isAncestorOf(now)))
        FormDeactivate();
}

void TLinksForm::WebBrowserBeforeNavigate2(const QUrl &url)
{
    ProgressBar->show();
    StatusPanel->setText(url.toString());
}

void TLinksForm::WebBrowserProgressChange(int progress, int maximum)
{
    // The engine reports no maximum before it knows one.
    if (maximum > 0)
        ProgressBar->setMaximum(maximum);
    // With a maximum of 0, the value is measured against the last maximum set, 100 at first.
    ProgressBar->setValue(progress);
}

void TLinksForm::WebBrowserDocumentComplete()
{
    // The bar is only hidden; its value stays until the next load resets it.
    ProgressBar->hide();
}

void TLinksForm::WebBrowserPrintingChange(bool printing)
{
    if (printing)
        StatusBar->showMessage(MessageString(&TMessageTexts::PrintingString));
    else
        StatusBar->clearMessage();
}
