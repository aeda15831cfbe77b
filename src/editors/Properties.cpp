#include "editors/Properties.h"

#include "app/Main.h"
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
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

TPropertiesForm *PropertiesForm = nullptr;

namespace {

constexpr int SaveAttachmentImage = 2;
// Files from this size on take long enough to read or write that the wait
// window shows meanwhile.
constexpr qint64 LargeAttachment = qint64(16) << 20;

// Stands in the password boxes for a password that is stored only as a hash.
const QString PasswordPlaceholder(8, QChar(0x2022));

QFileDialog *AttachmentDialog(QWidget *parent, QFileDialog::AcceptMode mode, const char *name)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("All files (*)"));
    return dialog;
}

QLineEdit *PasswordBox(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(accessibleName);
    return edit;
}

}  // namespace

TPropertiesForm::TPropertiesForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , PageControl(new QTabWidget(this))
    , GeneralTabSheet(new QWidget)
    , SecurityTabSheet(new QWidget)
    , AttachmentTabSheet(new QWidget)
    , IconImage(new QLabel(GeneralTabSheet))
    , TitleEdit(new QLineEdit(GeneralTabSheet))
    , CommentDBMemo(new QPlainTextEdit(GeneralTabSheet))
    , CreationDateLabel(new QLabel(QStringLiteral("Date of creation:"), GeneralTabSheet))
    , PasswordLabel(new QLabel(QStringLiteral("Password"), SecurityTabSheet))
    , ConfirmLabel(new QLabel(QStringLiteral("Confirm"), SecurityTabSheet))
    , PasswordEdit(PasswordBox(SecurityTabSheet, "PasswordEdit", QStringLiteral("Password")))
    , ConfirmEdit(PasswordBox(SecurityTabSheet, "ConfirmEdit", QStringLiteral("Confirm")))
    , FileLabel(new QLabel(QStringLiteral("File"), AttachmentTabSheet))
    , FileDBEdit(new QLineEdit(AttachmentTabSheet))
    , TBXToolbar(new QToolBar(AttachmentTabSheet))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , OpenDialog(AttachmentDialog(this, QFileDialog::AcceptOpen, "OpenDialog"))
    , SaveDialog(AttachmentDialog(this, QFileDialog::AcceptSave, "SaveDialog"))
{
    setObjectName(QStringLiteral("PropertiesForm"));
    setWindowTitle(QStringLiteral("Properties"));
    resize(392, 273);

    PageControl->setObjectName(QStringLiteral("PageControl"));
    const std::pair<QWidget *, const char *> pages[] = {
        {GeneralTabSheet, "General"}, {SecurityTabSheet, "Password"}, {AttachmentTabSheet, "Attachment"}};
    for (const auto &[page, caption] : pages)
        PageControl->addTab(page, QString::fromLatin1(caption));
    GeneralTabSheet->setObjectName(QStringLiteral("GeneralTabSheet"));
    SecurityTabSheet->setObjectName(QStringLiteral("SecurityTabSheet"));
    AttachmentTabSheet->setObjectName(QStringLiteral("AttachmentTabSheet"));

    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setFixedSize(20, 20);
    IconImage->setFrameShape(QFrame::Panel);
    IconImage->setFrameShadow(QFrame::Raised);
    IconImage->setAlignment(Qt::AlignCenter);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setMaxLength(255);
    TitleEdit->setAccessibleName(QStringLiteral("Title"));
    CommentDBMemo->setObjectName(QStringLiteral("CommentDBMemo"));
    CommentDBMemo->setAccessibleName(QStringLiteral("Comment"));
    CreationDateLabel->setObjectName(QStringLiteral("CreationDateLabel"));
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(IconImage);
    titleRow->addWidget(TitleEdit, 1);
    auto *general = new QVBoxLayout(GeneralTabSheet);
    general->addLayout(titleRow);
    general->addWidget(CommentDBMemo, 1);
    general->addWidget(CreationDateLabel);

    PasswordLabel->setObjectName(QStringLiteral("PasswordLabel"));
    ConfirmLabel->setObjectName(QStringLiteral("ConfirmLabel"));
    PasswordLabel->setBuddy(PasswordEdit);
    ConfirmLabel->setBuddy(ConfirmEdit);
    auto *security = new QFormLayout(SecurityTabSheet);
    security->addRow(PasswordLabel, PasswordEdit);
    security->addRow(ConfirmLabel, ConfirmEdit);

    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileDBEdit->setObjectName(QStringLiteral("FileDBEdit"));
    FileDBEdit->setReadOnly(true);
    FileLabel->setBuddy(FileDBEdit);
    TBXToolbar->setObjectName(QStringLiteral("TBXToolbar"));
    TBXToolbar->setIconSize(QSize(16, 16));
    const auto makeAction = [this](const char *name, const char *caption, int image) {
        auto *action = TBXToolbar->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        if (MainForm && MainForm->ImageList)
            action->setIcon(MainForm->ImageList->Icon(image));
        return action;
    };
    AddAttachmentAction = makeAction("AddAttachmentAction", "Add Attachment", Img::Add);
    DeleteAttachmentAction = makeAction("DeleteAttachmentAction", "Delete Attachment", Img::Delete);
    SaveAttachmentAction = makeAction("SaveAttachmentAction", "Save Attachment", SaveAttachmentImage);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FileLabel);
    fileRow->addWidget(FileDBEdit, 1);
    auto *attachment = new QVBoxLayout(AttachmentTabSheet);
    attachment->addWidget(TBXToolbar);
    attachment->addLayout(fileRow);
    attachment->addStretch();

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    auto *buttons = ButtonRow({OKButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(); }));
    connect(PasswordEdit, &QLineEdit::textEdited, this, [this] { PasswordEditChange(); });
    connect(ConfirmEdit, &QLineEdit::textEdited, this, [this] { ConfirmEditChange(); });
    connect(AddAttachmentAction, &QAction::triggered, this, Guarded([this] { AddAttachmentActionExecute(); }));
    connect(DeleteAttachmentAction, &QAction::triggered, this, Guarded([this] { DeleteAttachmentActionExecute(); }));
    connect(SaveAttachmentAction, &QAction::triggered, this, Guarded([this] { SaveAttachmentActionExecute(); }));

    for (QWidget *label : {static_cast<QWidget *>(CreationDateLabel), static_cast<QWidget *>(PasswordLabel),
                           static_cast<QWidget *>(ConfirmLabel), static_cast<QWidget *>(FileLabel)})
        Components.RegisterWidget(label, QStringLiteral("TLabel"));
    for (QWidget *page : {GeneralTabSheet, SecurityTabSheet, AttachmentTabSheet}) {
        Components.Register(page->objectName(), QStringLiteral("TTabSheet"), [this, page](const QString &text) {
            PageControl->setTabText(PageControl->indexOf(page), text);
        });
    }
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

TPropertiesForm::~TPropertiesForm()
{
    UnregisterTranslatableWindow(this);
}

void TPropertiesForm::ShowFor(QTreeWidgetItem *node)
{
    Node = node;
    ItemID = TTreeView::Data(node)->ID;
    FormShow();
    // Set Password opens on the Password page to type in it at once.
    if (PageControl->currentWidget() == SecurityTabSheet) {
        PasswordEdit->setFocus();
        PasswordEdit->selectAll();
    }
    ShowModal(this);
}

void TPropertiesForm::FormShow()
{
    const TItemProperties item = ReadItemProperties(DM->ItemsTable, ItemID);
    IconImage->setPixmap(MainForm->ImageList->Icon(TTreeView::SelectedIndex(Node)).pixmap(16, 16));
    TitleEdit->setText(item.Title);
    CommentDBMemo->setPlainText(item.Comment);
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
    Node->setText(0, TitleEdit->text());
    WriteItemTitleAndComment(DM->ItemsTable, ItemID, TitleEdit->text(), CommentDBMemo->toPlainText());
    if (PasswordChanged) {
        if (PasswordEdit->text() != ConfirmEdit->text()) {
            MessageDlg(QStringLiteral("The passwords you typed do not match. Type the new password."),
                       MessageString(&TMessageTexts::WarningString), TMsgDlgType::mtWarning, mbOK);
            return;
        }
        if (PasswordEdit->text() != PasswordPlaceholder) {
            WriteItemPassword(DM->ItemsTable, ItemID, PasswordEdit->text());
            TTreeNodeInfo &info = *TTreeView::Data(Node);
            info.HasPassword = !PasswordEdit->text().isEmpty();
            // Set now, so it is not asked for again in this run.
            if (info.HasPassword)
                MainForm->ActivePasswords.Add(TActivePassword{MainForm->PaneKind, info.ID, info.LinkID});
        }
    }
    accept();
}

QString TPropertiesForm::ChooseFile(QFileDialog *dialog) const
{
    dialog->selectFile(FileDBEdit->text());
    return ::ChosenFile(dialog);
}

void TPropertiesForm::AddAttachmentActionExecute()
{
    const QString path = ChooseFile(OpenDialog);
    if (path.isEmpty())
        return;
    std::optional<WaitWindowScope> wait;
    if (QFileInfo(path).size() > LargeAttachment)
        wait.emplace();
    AttachFile(DM->ItemsTable, ItemID, path);
    FileDBEdit->setText(ReadItemProperties(DM->ItemsTable, ItemID).FileName);
}

void TPropertiesForm::DeleteAttachmentActionExecute()
{
    DeleteAttachment(DM->ItemsTable, ItemID);
    FileDBEdit->clear();
}

void TPropertiesForm::SaveAttachmentActionExecute()
{
    const QString path = ChooseFile(SaveDialog);
    if (path.isEmpty())
        return;
    std::optional<WaitWindowScope> wait;
    if (AttachmentSize(DM->ItemsTable, ItemID) > LargeAttachment)
        wait.emplace();
    SaveAttachment(DM->ItemsTable, ItemID, path);
}
