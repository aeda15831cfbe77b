/*
 * Provides the notes page, a rich-text editor bound to the Notes data source's Memo field, with
 * two toolbars filled by a rich-text action pack and a status bar showing the caret's line and
 * column. Open reads a file into a scratch document and writes it into the notes table's Memo
 * field, but only if the whole read succeeded. Save writes the editor's document under a name
 * whose extension SaveFileName fits to the chosen filter. When a dialog's filter changes,
 * TypeChangedName rewrites the typed name. Filter indices are 1-based positions in FileFilters,
 * and 0 means an unknown filter.
 */
#include "editors/Notes.h"

#include "editors/RichEditActions.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/NoteFile.h"
#include "platform/richtext/RichText.h"
#include "store/Datamodule.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QToolBar>
#include <QVBoxLayout>

TNotesForm *NotesForm = nullptr;

namespace {

// The order sets the filter indices 1 to 4 used by SaveFileName and TypeChangedName. The callers
// compute indexOf + 1, so a filter not in this list yields 0.
const QStringList FileFilters{QStringLiteral("Document in RTF format (*.rtf)"), QStringLiteral("Plain text (*.txt)"),
                              QStringLiteral("Web page (*.htm *.html)"), QStringLiteral("Any file (*)")};

// Replaces the name's last suffix with the extension. For example, "a.txt" becomes "a.rtf", "a"
// becomes "a.rtf", "a." becomes "a.rtf" (the trailing dot is cut), and "a.tar.gz" becomes
// "a.tar.rtf".
QString WithExtension(const QString &name, const QString &extension)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    const QString stem =
        suffix.isEmpty() && !name.endsWith(QLatin1Char('.')) ? name : name.left(name.size() - suffix.size() - 1);
    return stem + extension;
}

// Empty for a name without a suffix; otherwise the dot and the suffix, with the case kept.
QString ExtensionOf(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

}  // namespace

// The comparison is case-sensitive. So with filter 1, "N.RTF" becomes "N.rtf", and with filter 3,
// "n.txt" becomes "n.html" while "n.htm" is kept. Filter 4 ("Any file") and 0 keep the name as
// typed.
QString SaveFileName(const QString &name, int filterIndex)
{
    const QString extension = ExtensionOf(name);
    switch (filterIndex) {
    case 1:
        return extension == QLatin1String(".rtf") ? name : WithExtension(name, QStringLiteral(".rtf"));
    case 2:
        return extension == QLatin1String(".txt") ? name : WithExtension(name, QStringLiteral(".txt"));
    case 3:
        return extension == QLatin1String(".htm") || extension == QLatin1String(".html")
                   ? name
                   : WithExtension(name, QStringLiteral(".html"));
    default:
        return name;
    }
}

// Index 4 swaps the suffix for a bare dot, so "n.txt" becomes "n.". Out-of-range indices and an
// empty name return the name unchanged.
QString TypeChangedName(const QString &name, int filterIndex)
{
    static const QString extensions[] = {QStringLiteral(".rtf"), QStringLiteral(".txt"), QStringLiteral(".html"),
                                         QStringLiteral(".")};
    if (filterIndex < 1 || filterIndex > 4 || name.isEmpty())
        return name;
    return WithExtension(name, extensions[filterIndex - 1]);
}

TNotesForm::TNotesForm(QWidget *parent) : QWidget(parent)
{
    NotesForm = this;
    setObjectName(QStringLiteral("NotesForm"));
    setWindowTitle(QStringLiteral("Notes"));
    // The commands' own texts are the rich-text pack's; the page itself is
    // translated like every window.
    RegisterTranslatableWindow(objectName(), this, &Components);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainDock = new QWidget(this);
    MainDock->setObjectName(QStringLiteral("MainDock"));
    auto *dockLayout = new QVBoxLayout(MainDock);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    dockLayout->setSpacing(0);
    MainToolbar = new QToolBar(MainDock);
    MainToolbar->setObjectName(QStringLiteral("MainToolbar"));
    SecondToolbar = new QToolBar(MainDock);
    SecondToolbar->setObjectName(QStringLiteral("SecondToolbar"));
    dockLayout->addWidget(MainToolbar);
    dockLayout->addWidget(SecondToolbar);
    // The editor and both toolbars must exist before CreateActions, which hands them to the action
    // pack.
    DBRichViewEdit = new TDBRichEdit(this);
    DBRichViewEdit->setObjectName(QStringLiteral("DBRichViewEdit"));
    DBRichViewEdit->setAccessibleName(QStringLiteral("Note"));
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    LinePanel = new QLabel(StatusBar);
    ColumnPanel = new QLabel(StatusBar);
    for (QLabel *panel : {LinePanel, ColumnPanel}) {
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumWidth(32);
        StatusBar->addWidget(panel);
    }
    layout->addWidget(MainDock);
    layout->addWidget(DBRichViewEdit, 1);
    layout->addWidget(StatusBar);
    CreateActions();
    CreateDialogs();
    if (DM) {
        DBRichViewEdit->SetDataSource(&DM->Notes);
        DBRichViewEdit->SetDataField(QStringLiteral("Memo"));
    }
    connect(DBRichViewEdit, &QTextEdit::cursorPositionChanged, this, Guarded([this] { DBRichViewEditCaretMove(); }));
    // Filling in another note moves the caret without a word.
    connect(DBRichViewEdit->document(), &QTextDocument::contentsChanged, this,
            Guarded([this] { DBRichViewEditCaretMove(); }));
    // Fills the line and column panels before any signal arrives.
    DBRichViewEditCaretMove();
    hide();
}

void TNotesForm::CreateActions()
{
    OpenAction = new TAction(QStringLiteral("OpenAction"), tr("&Open..."), this);
    SaveAction = new TAction(QStringLiteral("SaveAction"), tr("&Save..."), this);
    rvActionBackground = new TAction(QStringLiteral("rvActionBackground"), tr("Bac&kground..."), this);
    connect(OpenAction, &QAction::triggered, this, Guarded([this] { OpenActionExecute(); }));
    connect(SaveAction, &QAction::triggered, this, Guarded([this] { SaveActionExecute(); }));
    connect(rvActionBackground, &QAction::triggered, this, Guarded([this] { rvActionBackgroundExecute(); }));
    // Each of the page's three own actions is a translatable "TAction" component whose callback
    // replaces its text.
    for (TAction *action : {OpenAction, SaveAction, rvActionBackground})
        Components.Register(action->objectName(), QStringLiteral("TAction"),
                            [action](const QString &text) { action->setText(text); });
    RichViewActions = new TRichEditActions(DBRichViewEdit, this, MainToolbar, SecondToolbar);
    // The page's own Open and Save stand where the card has the pack's.
    QAction *packOpen = RichViewActions->Action(QStringLiteral("rvActionOpen"));
    QAction *packSaveAs = RichViewActions->Action(QStringLiteral("rvActionSaveAs"));
    // Both actions are inserted before the pack's Open while it is still on the toolbar. Removing
    // it first would leave insertAction no anchor, and the actions would be appended at the end.
    MainToolbar->insertAction(packOpen, OpenAction);
    MainToolbar->insertAction(packOpen, SaveAction);
    MainToolbar->removeAction(packOpen);
    MainToolbar->removeAction(packSaveAs);
    SecondToolbar->addSeparator();
    SecondToolbar->addAction(RichViewActions->Action(QStringLiteral("rvActionSelectAll")));
}

void TNotesForm::CreateDialogs()
{
    OpenDialog = new QFileDialog(this, tr("Open"));
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    SaveDialog = new QFileDialog(this, tr("Save"));
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    for (QFileDialog *dialog : {OpenDialog, SaveDialog}) {
        // Our own dialog, so the typed name can be rewritten on a type change.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setNameFilters(FileFilters);
    }
    connect(OpenDialog, &QFileDialog::filterSelected, this,
            Guarded([this](const QString &filter) { OpenDialogTypeChange(int(FileFilters.indexOf(filter)) + 1); }));
    connect(SaveDialog, &QFileDialog::filterSelected, this,
            Guarded([this](const QString &filter) { SaveDialogTypeChange(int(FileFilters.indexOf(filter)) + 1); }));
}

void TNotesForm::TypeChange(QFileDialog *dialog, int filterIndex)
{
    // The name box is found by the object name of Qt's own dialog widget, which is why the dialogs
    // are non-native. If no box is found, nothing is rewritten.
    auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (nameBox)
        nameBox->setText(TypeChangedName(nameBox->text(), filterIndex));
}

void TNotesForm::OpenDialogTypeChange(int filterIndex)
{
    TypeChange(OpenDialog, filterIndex);
}
void TNotesForm::SaveDialogTypeChange(int filterIndex)
{
    TypeChange(SaveDialog, filterIndex);
}

void TNotesForm::DBRichViewEditCaretMove()
{
    const QTextCursor caret = DBRichViewEdit->textCursor();
    // Both numbers are 1-based: a caret at the start of the first paragraph shows 1 and 1.
    LinePanel->setText(QString::number(caret.blockNumber() + 1));
    ColumnPanel->setText(QString::number(caret.positionInBlock() + 1));
}

bool TNotesForm::OpenFile(const QString &path)
{
    QTextDocument loaded;
    QString error;
    // On failure, the table and FileName are left as they were, and the message names only the
    // file, not its folder.
    if (!LoadNoteFile(loaded, path, error)) {
        MessageDlg(tr("Cannot open file \"%1\": %2.").arg(QFileInfo(path).fileName(), error), tr("Open"),
                   TMsgDlgType::mtError, mbOK);
        return false;
    }
    // Remembered so the next Save offers this name.
    FileName = path;
    // The note is written only now that the file has been read whole.
    DM->NotesTable.Edit();
    DM->NotesTable.FieldByName(QStringLiteral("Memo"))->SetAsBytes(RichText::SaveDocument(loaded));
    DM->NotesTable.Post();
    return true;
}

void TNotesForm::OpenActionExecute()
{
    // Clears the name left from the last Open.
    OpenDialog->selectFile(QString());
    if (ShowModal(OpenDialog) != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    OpenFile(OpenDialog->selectedFiles().constFirst());
}

bool TNotesForm::SaveDocument(const QString &fileName)
{
    if (SaveNoteFile(*DBRichViewEdit->document(), fileName))
        return true;
    MessageDlg(tr("Cannot save file!"), tr("Save"), TMsgDlgType::mtError, mbOK);
    return false;
}

void TNotesForm::SaveActionExecute()
{
    // Offers the last name opened or saved.
    SaveDialog->selectFile(FileName);
    if (ShowModal(SaveDialog) != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return;
    const int filterIndex = int(FileFilters.indexOf(SaveDialog->selectedNameFilter())) + 1;
    // The fitted name is stored before writing, so the next Save offers it whether or not this
    // write succeeds.
    FileName = SaveFileName(SaveDialog->selectedFiles().constFirst(), filterIndex);
    SaveDocument(FileName);
}

void TNotesForm::rvActionBackgroundExecute()
{
    QTextFrameFormat format = DBRichViewEdit->document()->rootFrame()->frameFormat();
    // A root frame with no background brush starts the picker at white.
    QColorDialog dialog(format.background().style() == Qt::NoBrush ? QColor(Qt::white) : format.background().color(),
                        this);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    // The frame change is made between the table's Edit and Post, as OpenFile does for its Memo
    // write.
    DM->NotesTable.Edit();
    format.setBackground(dialog.currentColor());
    DBRichViewEdit->document()->rootFrame()->setFrameFormat(format);
    DM->NotesTable.Post();
}
