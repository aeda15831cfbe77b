#include "tools/Search.h"
#include "tools/ui_Search.h"

#include "app/MainWindowRequests.h"
#include "app/Session.h"
#include "app/TreeView.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/ui_Contacts.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichText.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTreeWidget>
#include <array>

TSearchForm *SearchForm = nullptr;

namespace {

// The result list's one column fills it, less room for the vertical scroll bar.
constexpr int FirstColumnWidth = 470;
constexpr int ScrollBarRoom = 20;

// The card's control that shows each searched Contacts column, and the page
// that holds it, by object name; empty where the card has none the match
// could be selected in.
struct TColumnControl {
    const char *Control;
    const char *Page;
};
const std::array<TColumnControl, 39> ContactControls{{
    {"FirstNameDBEdit", "GeneralTabSheet"},
    {"MiddleNameDBEdit", "GeneralTabSheet"},
    {"LastNameDBEdit", "GeneralTabSheet"},
    {"PersonalAddressDBMemo", "PersonalTabSheet"},
    {"PersonalPhoneDBEdit", "PersonalTabSheet"},
    {"PersonalWebDBEdit", "PersonalTabSheet"},
    {"PersonalEmailDBEdit", "PersonalTabSheet"},
    {"PersonalICQDBEdit", "PersonalTabSheet"},
    {"CompanyDBMemo", "BusinessTabSheet"},
    {"DepartmentDBEdit", "BusinessTabSheet"},
    {"PositionDBEdit", "BusinessTabSheet"},
    {"BusinessAddressDBMemo", "BusinessTabSheet"},
    {"BusinessPhoneDBEdit", "BusinessTabSheet"},
    {"BusinessWebDBEdit", "BusinessTabSheet"},
    {"BusinessEmailDBEdit", "BusinessTabSheet"},
    {"BusinessFaxDBEdit", "BusinessTabSheet"},
    {nullptr, "GeneralTabSheet"},
    {nullptr, "GeneralTabSheet"},
    {"PersonalMobileDBEdit", "PersonalTabSheet"},
    {"BusinessMobileDBEdit", "BusinessTabSheet"},
    {"Personal01DBEdit", "PersonalTabSheet"},
    {"Personal02DBEdit", "PersonalTabSheet"},
    {"Business01DBEdit", "BusinessTabSheet"},
    {"Business02DBEdit", "BusinessTabSheet"},
    {"PersonalDBMemo", "PersonalTabSheet"},
    {nullptr, "BusinessTabSheet"},
    {"PersonalCityDBEdit", "PersonalTabSheet"},
    {"PersonalStateDBEdit", "PersonalTabSheet"},
    {"PersonalZIPDBEdit", "PersonalTabSheet"},
    {"PersonalCountryDBEdit", "PersonalTabSheet"},
    {"BusinessCityDBEdit", "BusinessTabSheet"},
    {"BusinessStateDBEdit", "BusinessTabSheet"},
    {"BusinessZIPDBEdit", "BusinessTabSheet"},
    {"BusinessCountryDBEdit", "BusinessTabSheet"},
    {"FamilyDBMemo", "PersonalTabSheet"},
    {"Personal03DBEdit", "PersonalTabSheet"},
    {"Personal04DBEdit", "PersonalTabSheet"},
    {"Business03DBEdit", "BusinessTabSheet"},
    {"Business04DBEdit", "BusinessTabSheet"},
}};

// Results are painted at most this often, so that a common word over a large
// file is not slowed down by a repaint per row.
constexpr qint64 PaintIntervalMs = 100;
// The scan answers input (a key, a click on Find or Close, the end of the
// session) at least this often, however long its rows take to read.
constexpr qint64 AnswerIntervalMs = 30;

void SelectText(QWidget *control, int start, int length)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setSelection(start, length);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
}

}  // namespace

QString NotePlainText(const QByteArray &stored)
{
    QTextDocument document;
    RichText::LoadDocument(document, stored);
    return document.toPlainText();
}

TSearchForm::TSearchForm(TSession &session, TMainWindowRequests &mainWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Session(session)
    , MainWindow(mainWindow)
    , m_ui(std::make_unique<Ui::TSearchForm>())
{
    SearchForm = this;
    m_ui->setupUi(this);
    TextToFindLabel = m_ui->TextToFindLabel;
    TextToFindEdit = m_ui->TextToFindEdit;
    FindButton = m_ui->FindButton;
    CloseButton = m_ui->CloseButton;
    ProgressBar = m_ui->ProgressBar;
    ListView = m_ui->ListView;

    // White, and the selected result marked alike when the window is not the
    // active one; the highlight is the running theme's, so it is set here.
    QPalette white = ListView->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Inactive, QPalette::Highlight, white.color(QPalette::Active, QPalette::Highlight));
    white.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   white.color(QPalette::Active, QPalette::HighlightedText));
    ListView->setPalette(white);
    ListView->setColumnWidth(0, FirstColumnWidth);

    connect(FindButton, &QPushButton::clicked, this, Guarded([this] { FindButtonClick(); }));
    connect(TextToFindEdit, &QLineEdit::textEdited, this, Guarded([this] { TextToFindEditChange(); }));
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, Guarded([this] { ListViewDblClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, Guarded([this] { CloseButtonClick(); }));

    Components.RegisterWidget(TextToFindLabel, QStringLiteral("TLabel"));
    Components.RegisterWidget(FindButton, QStringLiteral("TButton"));
    Components.RegisterWidget(CloseButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TSearchForm::~TSearchForm()
{
    qDeleteAll(PendingRows);
}

void TSearchForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TSearchForm::FormResize()
{
    ListView->setColumnWidth(0, ListView->width() - ScrollBarRoom);
}

void TSearchForm::CloseButtonClick()
{
    hide();
}

void TSearchForm::TextToFindEditChange()
{
    ClearResults();
}

void TSearchForm::ClearResults()
{
    StopSearch();
    qDeleteAll(PendingRows);
    PendingRows.clear();
    ListView->clear();
    Results.clear();
    ProgressBar->setValue(0);
}

void TSearchForm::FindButtonClick()
{
    // The Find button stops a search that runs.
    if (Searching) {
        StopSearch();
        return;
    }
    if (!Session.DatabaseOpen || !DM->ItemsTable.Active() || DM->ItemsTable.RecordCount() == 0)
        return;
    if (TextToFindEdit->text().isEmpty())
        return;
    // The scan reads what is stored: a change being typed on the card counts.
    if (db::Table *current = MainWindow.ShownTable())
        current->PostPendingEdit();
    ClearResults();
    SearchText = TextToFindEdit->text();

    const int64_t rowCount = SearchRowCount(DM->Connection);
    ProgressBar->setRange(0, int(std::min<int64_t>(rowCount, INT_MAX)));
    ProgressBar->setValue(0);
    TSearchScan scan;
    scan.Text = SearchText;
    scan.NoteText = NotePlainText;
    scan.Shut = Session.ActivePasswords.ShutItems(DM->Connection);
    scan.Found = [this](const TSearchHit &hit) { AddResult(hit); };
    // The clock is read after every row, so that a few long notes cannot
    // hold the window; the bar and the list are brought up to date less
    // often, as doing it for every row of a large file would cost more than
    // the scan itself.
    QElapsedTimer sincePaint, sinceAnswer;
    sincePaint.start();
    sinceAnswer.start();
    const QPointer<TSearchForm> alive(this);
    scan.RowDone = [this, &sincePaint, &sinceAnswer, rowCount](int64_t done) {
        if (done == rowCount || sincePaint.elapsed() >= PaintIntervalMs) {
            ProgressBar->setValue(int(std::min<int64_t>(done, INT_MAX)));
            FlushResults();
            sincePaint.restart();
        }
        if (done != rowCount && sinceAnswer.elapsed() >= AnswerIntervalMs) {
            QCoreApplication::processEvents();
            sinceAnswer.restart();
        }
    };
    scan.Stopped = [this, &alive] { return !alive || StopRequested; };
    Searching = true;
    StopRequested = false;
    // Errors included: the list shows what was found and the next Find runs.
    struct TSearchEnd {
        const QPointer<TSearchForm> &Form;
        ~TSearchEnd()
        {
            if (!Form)
                return;
            Form->Searching = false;
            Form->FlushResults();
        }
    } searchEnd{alive};
    SearchDatabase(DM->Connection, scan);
}

void TSearchForm::StopSearch()
{
    if (Searching)
        StopRequested = true;
}

void TSearchForm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && Searching) {
        StopSearch();
        return;
    }
    // Enter on a result opens it; elsewhere it runs the search.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ListView->hasFocus() && ListView->currentItem()) {
        ListViewDblClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSearchForm::hideEvent(QHideEvent *event)
{
    StopSearch();
    QDialog::hideEvent(event);
}

void TSearchForm::AddResult(const TSearchHit &hit)
{
    Results.push_back(hit);
    auto *row = new QTreeWidgetItem(QStringList{hit.Title});
    const int32_t image = IsFolderMode(hit.OwnerMode)
                              ? MainWindow.KindImage(5)
                              : MainWindow.KindImage(KindOfMode(hit.OwnerMode) < 5 ? KindOfMode(hit.OwnerMode) : 0);
    row->setIcon(0, MainWindow.Images()->Icon(image));
    PendingRows.append(row);
}

void TSearchForm::FlushResults()
{
    if (PendingRows.isEmpty())
        return;
    ListView->addTopLevelItems(PendingRows);
    PendingRows.clear();
}

void TSearchForm::ListViewDblClick()
{
    if (Searching)
        return;
    QTreeWidgetItem *row = ListView->currentItem();
    const int index = row ? ListView->indexOfTopLevelItem(row) : -1;
    if (index < 0 || size_t(index) >= Results.size())
        return;
    const TSearchHit entry = Results[size_t(index)];
    QTreeWidgetItem *node = NodeOfResult(entry);
    // Notes, bookmarks and rows whose item is gone have no place in the tree:
    // there is nothing to open them in.
    if (!node)
        return;
    if (!PasswordAccepted(entry)) {
        PutItemsOnSelectedRow();
        return;
    }
    hide();
    ShowResult(entry, node);
}

QTreeWidgetItem *TSearchForm::NodeOfResult(const TSearchHit &entry) const
{
    // The IDs of Notes, Contacts and Links rows overlap: an entry is taken by
    // the row's ID together with its kind.
    SGLList<TTreeNodeInfo> &infos = Session.NodeInfos;
    for (uint32_t i = 0; i < infos.Count(); ++i) {
        const TTreeNodeInfo &info = infos.Get(i);
        const bool match = entry.Table == stItems
                               ? info.ID == entry.ID
                               : info.LinkID == entry.ID && !IsFolder(info) && KindOfMode(info.Mode) == entry.Table;
        if (match)
            return info.Node;
    }
    return nullptr;
}

// The item's password and those of the folders above it, unless they were
// given before, as the tree asks for them.
bool TSearchForm::PasswordAccepted(const TSearchHit &entry)
{
    return DM->ItemsTable.Locate(QStringLiteral("ID"), entry.OwnerID) && MainWindow.UnlockItem(entry.OwnerID);
}

void TSearchForm::PutItemsOnSelectedRow()
{
    const QTreeWidgetItem *selected = MainWindow.SelectedNode();
    const TTreeNodeInfo *info = selected ? TTreeView::Data(selected) : nullptr;
    if (info && !IsSpecial(*info))
        DM->ItemsTable.Locate(QStringLiteral("ID"), info->ID);
}

void TSearchForm::ShowResult(const TSearchHit &entry, QTreeWidgetItem *node)
{
    MainWindow.ShowNode(node);
    if (entry.Table == stItems) {
        MainWindow.FocusTree();
        return;
    }
    if (entry.Table == stContacts)
        SelectMatch(entry);
}

void TSearchForm::SelectMatch(const TSearchHit &entry)
{
    const TColumnControl &column = ContactControls.at(size_t(entry.Field));
    if (!column.Control || !ContactsForm || MainWindow.ShownPage() != ContactsForm || !ContactsForm->isVisible() ||
        entry.Selections.empty())
        return;
    auto *page = ContactsForm->findChild<QWidget *>(QLatin1String(column.Page));
    auto *control = ContactsForm->findChild<QWidget *>(QLatin1String(column.Control));
    if (!page || !control)
        return;
    ContactsForm->ui().PageControl->setCurrentWidget(page);
    page->setFocus();
    control->setFocus();
    SelectText(control, entry.Selections.front().Start, entry.Selections.front().Length);
}
