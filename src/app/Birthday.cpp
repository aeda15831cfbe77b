/*
 * Runs the birthday dialog. The constructor attaches the generated layout's controls to the public
 * pointers, binds the name and note editors to the FirstName, LastName and Memo fields, and
 * registers labels and the button for translation. ShowFor records whether the contact is locked
 * and binds the editors to the contacts source only while the modal loop runs. It fills the window
 * through FormShow, centres it and shows it modally. Every way of closing goes through done, which
 * posts a pending contacts edit before the dialog ends.
 */
#include "app/Birthday.h"
#include "app/ui_Birthday.h"

#include "editors/Photo.h"
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/image/PhotoFit.h"
#include "store/Datamodule.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

// Each new window's constructor sets this to itself.
TBirthdayForm *BirthdayForm = nullptr;

TBirthdayForm::TBirthdayForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_ui(std::make_unique<Ui::TBirthdayForm>())
{
    BirthdayForm = this;
    m_ui->setupUi(this);
    PhotoPanel = m_ui->PhotoPanel;
    PhotoImage = m_ui->PhotoImage;
    GeneralPanel = m_ui->GeneralPanel;
    FirstNameLabel = m_ui->FirstNameLabel;
    LastNameLabel = m_ui->LastNameLabel;
    FirstNameDBEdit = m_ui->FirstNameDBEdit;
    LastNameDBEdit = m_ui->LastNameDBEdit;
    GeneralDBRichViewEdit = m_ui->GeneralDBRichViewEdit;
    BirthdayDateTimePicker = m_ui->BirthdayDateTimePicker;
    OKButton = m_ui->OKButton;

    FirstNameDBEdit->SetDataField(QStringLiteral("FirstName"));
    LastNameDBEdit->SetDataField(QStringLiteral("LastName"));
    GeneralDBRichViewEdit->SetDataField(QStringLiteral("Memo"));
    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(OKButton); }));

    Components.RegisterWidget(FirstNameLabel, QStringLiteral("TLabel"));
    Components.RegisterWidget(LastNameLabel, QStringLiteral("TLabel"));
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

TBirthdayForm::~TBirthdayForm() = default;

void TBirthdayForm::Bind(bool bound)
{
    // Bound only while shown: a hidden window has no reason to follow the
    // contacts table and load every note it passes.
    // A locked contact's row is never bound at all.
    db::DataSource *source = bound && !Locked ? &DM->Contacts : nullptr;
    FirstNameDBEdit->SetDataSource(source);
    LastNameDBEdit->SetDataSource(source);
    GeneralDBRichViewEdit->SetDataSource(source);
}

void TBirthdayForm::ShowFor(bool locked, const QString &title)
{
    Locked = locked;
    LockedTitle = locked ? title : QString();
    Bind(true);
    // The guard's destructor unbinds on every way out of ShowFor, including an exception from
    // FormShow or ShowModal, so the editors never stay bound to Contacts once the window is gone.
    struct Unbind {
        TBirthdayForm *Form;
        ~Unbind() { Form->Bind(false); }
    } unbind{this};
    // FormShow runs before the centring and before the modal loop, so the fields, photo and row
    // visibility are set by the time the window appears.
    FormShow(this);
    // With no primary screen the window is not moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ShowModal(this);
}

void TBirthdayForm::FormShow(QObject *)
{
    db::Table &contacts = DM->ContactsTable;
    BirthdayDateTimePicker->setDisplayFormat(FormatSettings().ShortDateFormat);
    // A locked contact gets the picker's minimum date instead of its Birthday field, so nothing
    // from its row is read, even though the picker is hidden as well.
    BirthdayDateTimePicker->setDate(
        Locked ? BirthdayDateTimePicker->minimumDate()
               : DateTime::ToDate(contacts.FieldByName(QStringLiteral("Birthday"))->AsDateTime()));
    for (TDBEdit *edit : {FirstNameDBEdit, LastNameDBEdit})
        edit->setReadOnly(Locked);
    // Bind gave the editors no data source for a locked contact, so this edit shows only the
    // item's title.
    if (Locked) {
        FirstNameDBEdit->setText(LockedTitle);
        LastNameDBEdit->clear();
    }
    for (QWidget *rowPart :
         std::initializer_list<QWidget *>{LastNameLabel, LastNameDBEdit, BirthdayDateTimePicker, GeneralDBRichViewEdit})
        rowPart->setVisible(!Locked);

    // A photo that cannot be decoded shows an empty panel, as no photo does.
    PhotoImage->clear();
    // Cleared and hidden first, so a previous contact's photo cannot remain when this one is
    // locked or has no usable photo.
    PhotoImage->hide();
    if (Locked)
        return;
    const QSize box = PhotoBox(PhotoPanel->size());
    QSize fullSize;
    // CurrentPhoto returns the image fitted to box and reports the original size in fullSize. Both
    // must be valid before PlacePhoto positions the label inside the panel.
    const QImage photo = CurrentPhoto(contacts, box, &fullSize);
    if (photo.isNull() || !fullSize.isValid())
        return;
    PhotoImage->setGeometry(PlacePhoto(fullSize, box, PhotoPanel->size()));
    PhotoImage->setPixmap(QPixmap::fromImage(photo));
    PhotoImage->show();
}

void TBirthdayForm::OKButtonClick(QObject *)
{
    accept();
}

void TBirthdayForm::done(int result)
{
    // What was typed is kept however the window goes, also when the end of
    // the session closes it before the file is closed.
    Guarded([] {
        // DM may already be gone when the window closes late; the post is then skipped.
        if (DM)
            DM->ContactsTable.PostPendingEdit();
    })();
    QDialog::done(result);
}
