/*
 * The properties dialog of one tree item. ShowFor records the node and its ID, FormShow fills the
 * General, Security and Attachment pages from the item's stored row, and the dialog then runs
 * modally. OK writes the title and comment, and writes the password only when a password box was
 * edited and both boxes agree. The attachment commands change the stored row at once, whether or
 * not OK follows.
 */
#include "editors/Properties.h"
#include "editors/ui_Properties.h"

#include "app/MainWindowRequests.h"
#include "app/Session.h"
#include "app/TreeView.h"
#include "platform/core/FormatSettings.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"
#include "store/ItemProperties.h"
#include "tools/Wait.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <optional>

TPropertiesForm *PropertiesForm = nullptr;

namespace {

// Index into the main window's image list for the Save attachment icon.
constexpr int SaveAttachmentImage = 2;
// Files from this size on take long enough to read or write that the wait
// window shows meanwhile.
constexpr qint64 LargeAttachment = qint64(16) << 20;

// Stands in the password boxes for a password that is stored only as a hash.
const QString PasswordPlaceholder(8, QChar(0x2022));

// The dialog is owned by parent. An open dialog accepts only an existing file, a save dialog any
// name, and both list every file.
QFileDialog *AttachmentDialog(QWidget *parent, QFileDialog::AcceptMode mode, const char *name)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("All files (*)"));
    return dialog;
}

}  // namespace

// The widgets come from the generated form; copying them into members lets the rest of the class
// use the form's names.
TPropertiesForm::TPropertiesForm(TSession &session, TMainWindowRequests &mainWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Session(session)
    , MainWindow(mainWindow)
    , m_ui(std::make_unique<Ui::TPropertiesForm>())
{
    m_ui->setupUi(this);
    PageControl = m_ui->PageControl;
    GeneralTabSheet = m_ui->GeneralTabSheet;
    SecurityTabSheet = m_ui->SecurityTabSheet;
    AttachmentTabSheet = m_ui->AttachmentTabSheet;
    IconImage = m_ui->IconImage;
    TitleEdit = m_ui->TitleEdit;
    CommentDBMemo = m_ui->CommentDBMemo;
    CreationDateLabel = m_ui->CreationDateLabel;
    PasswordLabel = m_ui->PasswordLabel;
    ConfirmLabel = m_ui->ConfirmLabel;
    PasswordEdit = m_ui->PasswordEdit;
    ConfirmEdit = m_ui->ConfirmEdit;
    FileLabel = m_ui->FileLabel;
    FileDBEdit = m_ui->FileDBEdit;
    TBXToolbar = m_ui->TBXToolbar;
    AddAttachmentAction = m_ui->AddAttachmentAction;
    DeleteAttachmentAction = m_ui->DeleteAttachmentAction;
    SaveAttachmentAction = m_ui->SaveAttachmentAction;
    OKButton = m_ui->OKButton;
    OpenDialog = AttachmentDialog(this, QFileDialog::AcceptOpen, "OpenDialog");
    SaveDialog = AttachmentDialog(this, QFileDialog::AcceptSave, "SaveDialog");

    // Without an image list the actions keep no icons, and the dialog still works.
    if (const TImageList *images = MainWindow.Images()) {
        const std::pair<QAction *, int> icons[] = {{AddAttachmentAction, Img::Add},
                                                   {DeleteAttachmentAction, Img::Delete},
                                                   {SaveAttachmentAction, SaveAttachmentImage}};
        for (const auto &[action, image] : icons)
            action->setIcon(images->Icon(image));
    }

    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(); }));
    // textEdited fires only for the user's typing, not for setText, so FillPasswordBoxes filling
    // the boxes leaves PasswordChanged false.
    connect(PasswordEdit, &QLineEdit::textEdited, this, [this] { PasswordEditChange(); });
    connect(ConfirmEdit, &QLineEdit::textEdited, this, [this] { ConfirmEditChange(); });
    connect(AddAttachmentAction, &QAction::triggered, this, Guarded([this] { AddAttachmentActionExecute(); }));
    connect(DeleteAttachmentAction, &QAction::triggered, this, Guarded([this] { DeleteAttachmentActionExecute(); }));
    connect(SaveAttachmentAction, &QAction::triggered, this, Guarded([this] { SaveAttachmentActionExecute(); }));

    for (QWidget *label : {static_cast<QWidget *>(CreationDateLabel), static_cast<QWidget *>(PasswordLabel),
                           static_cast<QWidget *>(ConfirmLabel), static_cast<QWidget *>(FileLabel)})
        Components.RegisterWidget(label, QStringLiteral("TLabel"));
    for (QWidget *page : {GeneralTabSheet, SecurityTabSheet, AttachmentTabSheet}) {
        // A tab has no caption widget of its own, so translated text goes to whatever index the
        // page holds when the language is applied.
        Components.Register(page->objectName(), QStringLiteral("TTabSheet"), [this, page](const QString &text) {
            PageControl->setTabText(PageControl->indexOf(page), text);
        });
    }
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

TPropertiesForm::~TPropertiesForm() = default;

void TPropertiesForm::ShowFor(QTreeWidgetItem *node)
{
    // Node and ItemID must be set before FormShow, which reads both.
    Node = node;
    ItemID = TTreeView::Data(node)->ID;
    FormShow();
    // Set Password opens on the Password page to type in it at once.
    if (PageControl->currentWidget() == SecurityTabSheet) {
        PasswordEdit->setFocus();
        // Selecting the placeholder lets the first key typed replace it.
        PasswordEdit->selectAll();
    }
    ShowModal(this);
}

void TPropertiesForm::FormShow()
{
    const TItemProperties item = ReadItemProperties(DM->ItemsTable, ItemID);
    IconImage->setPixmap(MainWindow.Images()->Icon(TTreeView::SelectedIndex(Node)).pixmap(16, 16));
    TitleEdit->setText(item.Title);
    CommentDBMemo->setPlainText(item.Comment);
    // The label reads the caption, a colon, the short date, a space and the long time, each in the
    // current format settings.
    const QDateTime created = DateTime::ToDateTime(item.CreationDate);
    CreationDateLabel->setText(MessageString(&TMessageTexts::DateOfCreationString) + QStringLiteral(": ") +
                               created.toString(FormatSettings().ShortDateFormat) + u' ' +
                               created.toString(FormatSettings().LongTimeFormat));
    FillPasswordBoxes(item.HasPassword);
    FileDBEdit->setText(item.FileName);
}

void TPropertiesForm::FillPasswordBoxes(bool hasPassword)
{
    PasswordChanged = false;
    PasswordEdit->setText(hasPassword ? PasswordPlaceholder : QString());
    // Both boxes hold the same text, so an untouched pair always matches on OK.
    ConfirmEdit->setText(PasswordEdit->text());
}

void TPropertiesForm::PasswordEditChange()
{
    PasswordChanged = true;
}

void TPropertiesForm::ConfirmEditChange()
{
    PasswordChanged = true;
}

void TPropertiesForm::OKButtonClick()
{
    // Title and comment are stored before the password check, so a mismatch keeps them saved while
    // the dialog stays open for retyping.
    Node->setText(0, TitleEdit->text());
    WriteItemTitleAndComment(DM->ItemsTable, ItemID, TitleEdit->text(), CommentDBMemo->toPlainText());
    if (PasswordChanged) {
        if (PasswordEdit->text() != ConfirmEdit->text()) {
            MessageDlg(QStringLiteral("The passwords you typed do not match. Type the new password."),
                       MessageString(&TMessageTexts::WarningString), TMsgDlgType::mtWarning, mbOK);
            return;
        }
        // Boxes that still hold the placeholder keep the stored password. Two empty boxes write an
        // empty password, and the item then counts as having none.
        if (PasswordEdit->text() != PasswordPlaceholder) {
            WriteItemPassword(DM->ItemsTable, ItemID, PasswordEdit->text());
            TTreeNodeInfo &info = *TTreeView::Data(Node);
            // The node's flag follows the new password, so the tree knows at once whether to ask
            // for it.
            info.HasPassword = !PasswordEdit->text().isEmpty();
            // Set now, so it is not asked for again in this run.
            if (info.HasPassword)
                Session.ActivePasswords.Add(TActivePassword{MainWindow.ShownKind(), info.ID, info.LinkID});
        }
    }
    accept();
}

QString TPropertiesForm::ChooseFile(QFileDialog *dialog) const
{
    // Preselecting the stored file name lets Save propose the attachment's own name.
    dialog->selectFile(FileDBEdit->text());
    return ::ChosenFile(dialog);
}

void TPropertiesForm::AddAttachmentActionExecute()
{
    const QString path = ChooseFile(OpenDialog);
    // An empty path means no file was chosen, and nothing changes.
    if (path.isEmpty())
        return;
    // The wait window lives until the method returns, and only for files over LargeAttachment: a
    // file of exactly 16 MiB (16,777,216 bytes) shows none.
    std::optional<WaitWindowScope> wait;
    if (QFileInfo(path).size() > LargeAttachment)
        wait.emplace();
    AttachFile(DM->ItemsTable, ItemID, path);
    // The box is filled from the stored row again, so it shows the name as stored rather than the
    // full path that was chosen.
    FileDBEdit->setText(ReadItemProperties(DM->ItemsTable, ItemID).FileName);
}

void TPropertiesForm::DeleteAttachmentActionExecute()
{
    // The attachment is deleted at once, not when OK is pressed.
    DeleteAttachment(DM->ItemsTable, ItemID);
    FileDBEdit->clear();
}

void TPropertiesForm::SaveAttachmentActionExecute()
{
    const QString path = ChooseFile(SaveDialog);
    if (path.isEmpty())
        return;
    std::optional<WaitWindowScope> wait;
    // The size is taken from the stored attachment, because the target file does not yet hold it.
    if (AttachmentSize(DM->ItemsTable, ItemID) > LargeAttachment)
        wait.emplace();
    SaveAttachment(DM->ItemsTable, ItemID, path);
}
