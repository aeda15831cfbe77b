/*
 * Edits the list of database files. Each time the window is shown, its list view is rebuilt from
 * the session's database list, one row per stored name with a size text. New and Add choose a file
 * through one of two file dialogs made here, turn it into the stored name relative to the settings
 * folder, and select or append its row. Delete drops the current row only. OK writes the rows to
 * the settings file and replaces the session list and active database. reject deletes files New
 * created that the session list does not name. Most methods dereference MainForm without checking
 * it; only the constructor allows it to be absent.
 */
#include "app/DatabaseManager.h"
#include "app/ui_DatabaseManager.h"

#include "app/Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogFolder.h"
#include "platform/ini/IniFile.h"
#include "platform/theme/ImageList.h"
#include "store/Database.h"
#include "store/DatabaseList.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

TDatabaseManagerForm *DatabaseManagerForm = nullptr;

namespace {

// Image index in the main window's image list, given to every row as its icon.
constexpr int DatabaseImage = 100;
// The size column; the name column takes the rest.
constexpr int SizeColumnWidth = 68;
const QString FileFilter = QStringLiteral("Quillmate base (*.mdb)");

// An open dialog accepts only an existing file and a save dialog any name. Both filter to .mdb and
// add the mdb suffix to a name typed without one.
QFileDialog *DatabaseFileDialog(QWidget *parent, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(FileFilter);
    dialog->setDefaultSuffix(QStringLiteral("mdb"));
    // New refuses an existing file itself, so the dialog asks nothing.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return dialog;
}

}  // namespace

TDatabaseManagerForm::TDatabaseManagerForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::TDatabaseManagerForm>())
{
    m_ui->setupUi(this);
    Toolbar = m_ui->Toolbar;
    ListView = m_ui->ListView;
    OKButton = m_ui->OKButton;
    CancelButton = m_ui->CancelButton;
    OpenDialog = DatabaseFileDialog(this, QFileDialog::AcceptOpen);
    SaveDialog = DatabaseFileDialog(this, QFileDialog::AcceptSave);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));

    // Without a main window the toolbar stays empty and no command texts are registered.
    if (MainForm) {
        Toolbar->addAction(MainForm->Commands.NewDatabaseAction);
        Toolbar->addSeparator();
        Toolbar->addAction(MainForm->Commands.AddDatabaseAction);
        Toolbar->addAction(MainForm->Commands.DeleteDatabaseAction);
    }

    // Column 0 holds the stored name and stretches. Column 1 holds the size text at a fixed 68
    // pixels.
    ListView->setColumnCount(2);
    ListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    ListView->header()->resizeSection(1, SizeColumnWidth);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    // The toolbar's buttons show the main window's commands: a text sets the
    // command's caption and hint, as the toolbar's items do.
    if (MainForm) {
        const std::pair<const char *, QAction *> buttons[] = {
            {"NewDatabaseToolButton", MainForm->Commands.NewDatabaseAction},
            {"AddDatabaseToolButton", MainForm->Commands.AddDatabaseAction},
            {"DeleteDatabaseToolButton", MainForm->Commands.DeleteDatabaseAction}};
        for (const auto &button : buttons) {
            QAction *command = button.second;  // clang before 16 captures no structured binding
            // The setter changes the main window's own QAction, so a translated text also changes
            // that command wherever else it is shown.
            Components.Register(QString::fromLatin1(button.first), QStringLiteral("TTBXItem"),
                                [command](const QString &text) {
                                    command->setText(text);
                                    command->setToolTip(text);
                                });
        }
    }
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    Components.RegisterWidget(CancelButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

TDatabaseManagerForm::~TDatabaseManagerForm() = default;

void TDatabaseManagerForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TDatabaseManagerForm::FormShow()
{
    CreatedFiles.clear();
    // Rebuilt from the session list on every showing, so rows added or deleted in a cancelled
    // showing do not come back.
    ListView->clear();
    SGLList<TQuillmateDatabase> &list = MainForm->Session.DatabaseList;
    if (list.Count() == 0)
        return;
    for (uint32_t i = 0; i < list.Count(); ++i)
        AddRow(list.Get(i).Path);
    // topLevelItem returns null for an index outside the rows, so an out-of-range active index
    // selects nothing.
    if (QTreeWidgetItem *active = ListView->topLevelItem(MainForm->Session.ActiveDatabaseIndex))
        ListView->setCurrentItem(active);
    ListView->setFocus();
}

void TDatabaseManagerForm::AddRow(const QString &name)
{
    // The size comes from the file resolved against the settings folder, while the row keeps the
    // stored name as given, so relative names stay relative in the list.
    auto *row = new QTreeWidgetItem(
        ListView,
        {name, DatabaseSizeText(DatabaseFileLength(DatabaseFullPath(MainForm->Session.Program.SettingsDir, name)),
                                QLocale().decimalPoint().front())});
    row->setIcon(0, MainForm->ImageList->Icon(DatabaseImage));
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

void TDatabaseManagerForm::ShowRow(const QString &name)
{
    // The match is exact and case-sensitive, so a name differing only in case gets its own row. A
    // new row is appended last, which is why the last top-level item is selected then.
    const QList<QTreeWidgetItem *> found = ListView->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 0);
    if (found.isEmpty())
        AddRow(name);
    ListView->setCurrentItem(found.isEmpty() ? ListView->topLevelItem(ListView->topLevelItemCount() - 1)
                                             : found.first());
    ListView->setFocus();
}

QString TDatabaseManagerForm::ChooseFile(QFileDialog *dialog) const
{
    // Database files live in the settings folder unless the user goes
    // elsewhere.
    dialog->setDirectory(MainForm->Session.Program.SettingsDir);
    KeepOwnFolder(dialog);
    const QString chosen = ::ChosenFile(dialog);
    return chosen.isEmpty() ? chosen : StoredDatabaseName(MainForm->Session.Program.SettingsDir, chosen);
}

void TDatabaseManagerForm::NewDatabase()
{
    const QString name = ChooseFile(SaveDialog);
    if (name.isEmpty())
        return;
    // Refuses an existing file before touching it; the error is shown.
    const QString path = DatabaseFullPath(MainForm->Session.Program.SettingsDir, name);
    MainForm->CreateDatabaseFile(path);
    CreatedFiles.append(path);
    ShowRow(name);
}

void TDatabaseManagerForm::AddDatabase()
{
    const QString name = ChooseFile(OpenDialog);
    // A name whose file does not exist at its resolved path is ignored without a message.
    if (name.isEmpty() || !QFileInfo::exists(DatabaseFullPath(MainForm->Session.Program.SettingsDir, name)))
        return;
    ShowRow(name);
}

void TDatabaseManagerForm::DeleteDatabase()
{
    // Only the row goes; the file stays on disk. With no current row this deletes null and does
    // nothing.
    delete ListView->currentItem();
}

QStringList TDatabaseManagerForm::RowPaths() const
{
    QStringList paths;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i)
        paths.append(ListView->topLevelItem(i)->text(0));
    return paths;
}

void TDatabaseManagerForm::OKButtonClick()
{
    // The selected row, however it was selected: a screen reader selects
    // without moving the current row.
    const QList<QTreeWidgetItem *> selection = ListView->selectedItems();
    const int active = selection.isEmpty() ? 0 : ListView->indexOfTopLevelItem(selection.constFirst());
    const QStringList paths = RowPaths();
    // The settings file is written first, then the session list is rebuilt from the same paths, so
    // both agree. Each entry gets an empty first field.
    WriteDatabaseList(*MainForm->Session.Program.IniFile, paths, active);
    MainForm->Session.DatabaseList.Clear();
    for (const QString &path : paths)
        MainForm->Session.DatabaseList.Add(TQuillmateDatabase{QString(), path});
    MainForm->Session.ActiveDatabaseIndex = active;
    MainForm->Session.ActiveDatabasePath = paths.isEmpty() ? QString() : paths[active];
    // Files New made are now named by the kept list, so nothing is left for a later reject to
    // delete.
    CreatedFiles.clear();
    accept();
}

void TDatabaseManagerForm::CancelButtonClick()
{
    reject();
}

void TDatabaseManagerForm::reject()
{
    // Both sides are made absolute, so a relative stored name and the full path New recorded match
    // when they name the same file.
    QStringList listed;
    for (uint32_t i = 0; i < MainForm->Session.DatabaseList.Count(); ++i)
        listed.append(QFileInfo(DatabaseFullPath(MainForm->Session.Program.SettingsDir,
                                                 MainForm->Session.DatabaseList.Get(i).Path))
                          .absoluteFilePath());
    // A file New made is removed only if the session list does not name it. For example, New makes
    // a.mdb and Cancel follows: the kept list lacks a.mdb, so it is deleted. A name already in the
    // list keeps its file.
    for (const QString &path : std::as_const(CreatedFiles)) {
        if (!listed.contains(QFileInfo(path).absoluteFilePath()))
            QFile::remove(path);
    }
    CreatedFiles.clear();
    QDialog::reject();
}
