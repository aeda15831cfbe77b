#include "app/Birthday.h"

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
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TBirthdayForm *BirthdayForm = nullptr;

namespace {
constexpr int ClientWidth = 436;
constexpr int ClientHeight = 223;
constexpr int Margin = 8;
const QSize PhotoPanelSize(138, 170);
constexpr int GeneralLeft = Margin + 138 + Margin;
constexpr int GeneralWidth = ClientWidth - GeneralLeft - Margin;
}  // namespace

TBirthdayForm::TBirthdayForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , PhotoPanel(new QFrame(this))
    , PhotoImage(new QLabel(PhotoPanel))
    , GeneralPanel(new QWidget(this))
    , FirstNameLabel(new QLabel(QStringLiteral("First Name"), GeneralPanel))
    , LastNameLabel(new QLabel(QStringLiteral("Last Name"), GeneralPanel))
    , FirstNameDBEdit(new TDBEdit(GeneralPanel))
    , LastNameDBEdit(new TDBEdit(GeneralPanel))
    , GeneralDBRichViewEdit(new TDBRichEdit(this))
    , BirthdayDateTimePicker(new QDateEdit(this))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
{
    BirthdayForm = this;
    setObjectName(QStringLiteral("BirthdayForm"));
    setWindowTitle(QStringLiteral("Happy Birthday!"));
    setFixedSize(ClientWidth, ClientHeight);

    PhotoPanel->setObjectName(QStringLiteral("PhotoPanel"));
    PhotoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PhotoPanel->setLineWidth(2);
    PhotoPanel->setAutoFillBackground(true);
    QPalette white = PhotoPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    PhotoPanel->setPalette(white);
    PhotoPanel->setGeometry(QRect(QPoint(Margin, Margin), PhotoPanelSize));
    PhotoImage->setObjectName(QStringLiteral("PhotoImage"));
    PhotoImage->setScaledContents(true);
    PhotoImage->setAccessibleName(QStringLiteral("Photo"));

    BirthdayDateTimePicker->setObjectName(QStringLiteral("BirthdayDateTimePicker"));
    BirthdayDateTimePicker->setCalendarPopup(true);
    BirthdayDateTimePicker->setAccessibleName(QStringLiteral("Birthday"));
    BirthdayDateTimePicker->setGeometry(Margin, Margin + PhotoPanelSize.height() + 6, PhotoPanelSize.width(), 26);

    GeneralPanel->setObjectName(QStringLiteral("GeneralPanel"));
    GeneralPanel->setGeometry(GeneralLeft, Margin, GeneralWidth, 61);
    auto *names = new QGridLayout(GeneralPanel);
    names->setContentsMargins(0, 0, 0, 0);
    names->setVerticalSpacing(4);
    const std::pair<QLabel *, TDBEdit *> rows[] = {{FirstNameLabel, FirstNameDBEdit}, {LastNameLabel, LastNameDBEdit}};
    int row = 0;
    for (const auto &[label, edit] : rows) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
        names->addWidget(label, row, 0);
        names->addWidget(edit, row++, 1);
    }
    FirstNameLabel->setObjectName(QStringLiteral("FirstNameLabel"));
    LastNameLabel->setObjectName(QStringLiteral("LastNameLabel"));
    FirstNameDBEdit->setObjectName(QStringLiteral("FirstNameDBEdit"));
    LastNameDBEdit->setObjectName(QStringLiteral("LastNameDBEdit"));
    FirstNameDBEdit->SetDataField(QStringLiteral("FirstName"));
    LastNameDBEdit->SetDataField(QStringLiteral("LastName"));

    GeneralDBRichViewEdit->setObjectName(QStringLiteral("GeneralDBRichViewEdit"));
    GeneralDBRichViewEdit->setAccessibleName(QStringLiteral("Note"));
    GeneralDBRichViewEdit->SetDataField(QStringLiteral("Memo"));
    GeneralDBRichViewEdit->setGeometry(GeneralLeft, Margin + 61 + 6, GeneralWidth, 97);

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->resize(75, 27);
    OKButton->move(ClientWidth - Margin - OKButton->width(), ClientHeight - Margin - OKButton->height());
    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(OKButton); }));

    Components.RegisterWidget(FirstNameLabel, QStringLiteral("TLabel"));
    Components.RegisterWidget(LastNameLabel, QStringLiteral("TLabel"));
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

TBirthdayForm::~TBirthdayForm()
{
    UnregisterTranslatableWindow(this);
    if (BirthdayForm == this)
        BirthdayForm = nullptr;
}

void TBirthdayForm::Bind(bool bound)
{
    // Bound only while shown: a hidden window has no reason to follow the
    // contacts table and load every note it passes.
    db::DataSource *source = bound ? &DM->Contacts : nullptr;
    FirstNameDBEdit->SetDataSource(source);
    LastNameDBEdit->SetDataSource(source);
    GeneralDBRichViewEdit->SetDataSource(bound && !Locked ? source : nullptr);
}

void TBirthdayForm::ShowFor(bool locked)
{
    Locked = locked;
    Bind(true);
    struct Unbind {
        TBirthdayForm *Form;
        ~Unbind() { Form->Bind(false); }
    } unbind{this};
    FormShow(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ShowModal(this);
}

void TBirthdayForm::FormShow(QObject *)
{
    db::Table &contacts = DM->ContactsTable;
    BirthdayDateTimePicker->setDisplayFormat(FormatSettings().ShortDateFormat);
    BirthdayDateTimePicker->setDate(DateTime::ToDate(contacts.FieldByName(QStringLiteral("Birthday"))->AsDateTime()));
    for (TDBEdit *edit : {FirstNameDBEdit, LastNameDBEdit})
        edit->setReadOnly(Locked);
    GeneralDBRichViewEdit->setVisible(!Locked);

    // A photo that cannot be decoded shows an empty panel, as no photo does.
    PhotoImage->clear();
    PhotoImage->hide();
    if (Locked)
        return;
    const QSize box = PhotoBox(PhotoPanel->size());
    QSize fullSize;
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
        if (DM && DM->ContactsTable.Active() && DM->ContactsTable.State() == db::DataSetState::Edit)
            DM->ContactsTable.Post();
    })();
    QDialog::done(result);
}
