/*
 * The contact card: data-aware edits bound by field name to the Contacts table, hand-laid-out tab
 * pages, and controls that are not data-aware (display-name lists, kind lists, birthday date) that
 * write back to the row themselves. The constructor builds actions, background symbols and lists,
 * binds field names, sets fonts and widths, works out the smallest page sizes, connects handlers,
 * registers texts for translation and restores the saved page, in that order. FillFromCurrentRow
 * attaches the data source and fills the other controls with their signals blocked; Clear detaches
 * and empties them. Edits of those controls go to the row through WriteThrough, and a pending edit
 * is posted when focus leaves the card. The destructor drops the focus connection before saving
 * the page.
 */
#include "editors/Contacts.h"

#include "app/ListTexts.h"
#include "editors/RichEditActions.h"
#include "editors/ui_Contacts.h"

#include "app/MainWindowRequests.h"
#include "app/Session.h"
#include "app/TreeView.h"
#include "editors/ContactsReport.h"
#include "editors/Photo.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Application.h"
#include "platform/forms/DateParts.h"
#include "platform/forms/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/shell/Addresses.h"
#include "platform/shell/Shell.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QFocusFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <array>
#include <cmath>

// Set by the constructor to the card being built; other code reaches the card through it.
TContactsForm *ContactsForm = nullptr;

namespace {

// The ini section and key that hold the page shown, as "General", "Personal" or "Work".
const QString ContactsSection = QStringLiteral("ContactsForm");
const QString ActivePageKey = QStringLiteral("ActivePage");

// Left margin of the columns and the gap between them.
constexpr int PageMargin = 8;
// Field labels take this width, so the fields of every panel start in line.
constexpr int LabelWidth = 86;
constexpr int ColumnGap = 18;
// Vertical space below each row of panels, which is also the space above the editor at the bottom
// of a page.
constexpr int PanelGap = 6;
// The smallest editor at the bottom of a page.
constexpr int MemoMinimumHeight = 40;
// The rows of panels as the pages were drawn: the two small panels of the
// general page, the address and information groups, and the phone panels.
constexpr int SmallPanelsRowHeight = 96;
// These are floors only: PanelHeight gives a row more height when a panel's layout asks for more.
constexpr int AddressRowHeight = 147;
constexpr int PhoneRowHeight = 120;
// The photo's bevel.
constexpr QRgb BevelLight = qRgb(0xC8, 0xC8, 0xC8);
// Used as the Light and Dark palette roles of the photo panel in SetUpLooks.
constexpr QRgb BevelDark = qRgb(0x80, 0x80, 0x80);

// Callers dereference the result directly, so every name passed here must be a column of the
// Contacts table.
db::Field *ContactsField(const QString &name)
{
    return DM->ContactsTable.FieldByName(name);
}

// Puts the Contacts row in edit state, lets set change it, and posts; a
// pending edit of the bound controls goes with it.
template <class F> void WriteThrough(F set)
{
    // Each call is a single write: Edit opens the row for change, and Post stores it at once. If
    // set throws, Post is not reached.
    DM->ContactsTable.Edit();
    set();
    DM->ContactsTable.Post();
}

// The column width of a page's two equal columns; never negative on a page
// too narrow for them.
int ColumnWidth(const QWidget *page)
{
    // Example: a page 500 wide gives (500 - 18) / 2 - 8 = 233. PlaceRow then puts the left panel
    // at x 8 and the right at 233 + 18 + 8 = 259, which ends at 492 and leaves the 8-pixel margin
    // on the right.
    return std::max(0, (page->width() - ColumnGap) / 2 - PageMargin);
}

int PanelHeight(const QWidget *panel, int designHeight)
{
    // The design height is a floor, and a panel whose layout needs more gets its size hint
    // instead. Design 120 with a hint of 134 gives 134; a hint of 90 still gives 120.
    return std::max(designHeight, panel->sizeHint().height());
}

// Two panels side by side at top, the columns' width each; returns the y
// below them.
int PlaceRow(QWidget *left, QWidget *right, int top, int width, int designHeight)
{
    // Both panels take the taller of the two heights, so the two sides of a row line up top and
    // bottom.
    const int height = std::max(PanelHeight(left, designHeight), PanelHeight(right, designHeight));
    left->setGeometry(PageMargin, top, width, height);
    right->setGeometry(width + ColumnGap + PageMargin, top, width, height);
    return top + height + PanelGap;
}

// The editor at the bottom of a page takes what is left of it.
void FillBelow(QWidget *editor, const QWidget *page, int top)
{
    // The width is the page less both margins. The height is what is left below top less the
    // bottom margin, but at least 40: on a page 300 high with top 280, 300 - 280 - 8 = 12 becomes
    // 40, and the editor runs past the page's bottom edge.
    editor->setGeometry(PageMargin, top, std::max(0, page->width() - 2 * PageMargin),
                        std::max(MemoMinimumHeight, page->height() - top - PageMargin));
}

// A short date format with a four-digit year, the locale's order kept:
// "M/d/yy" would read a typed 80 as 2080.
QString FourDigitYear(QString format)
{
    // Matches "yy" only where no other 'y' is next to it, so an existing "yyyy" is left as it is
    // while "M/d/yy" becomes "M/d/yyyy". Every such match in the format is replaced.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(shortYear, QStringLiteral("yyyy"));
}

// A text as the user reads it beside a control.
QString ReadableText(const QString &caption)
{
    // Every '&' mnemonic marker is dropped, so "&First name:" reads as "First name:".
    QString text = caption;
    return text.remove(QLatin1Char('&'));
}

// The symbol fonts of the other desktop are not here: each of their codes
// the card uses is drawn as the Unicode symbol closest to it, one glyph per
// code wherever it appears.
enum SymbolFont { Webdings, Wingdings };
// The light grey of the large symbols drawn under each panel's fields.
const QColor BackgroundSymbolColor(0xCC, 0xCC, 0xCC);

// A linear search over the (font, code) pairs of the table below, giving the glyph stored for a
// matching pair.
QChar SymbolGlyph(SymbolFont font, int code)
{
    static const std::array<std::tuple<SymbolFont, int, char16_t>, 6> glyphs{{
        {Webdings, 72, u'\u2302'},   // house
        {Webdings, 89, u'\u2665'},   // heart
        {Webdings, 143, u'\u2692'},  // tools
        {Webdings, 172, u'\u260F'},  // telephone
        {Webdings, 251, u'\u2709'},  // envelope
        {Wingdings, 40, u'\u260E'},  // telephone
    }};
    for (const auto &[each, eachCode, glyph] : glyphs)
        if (each == font && eachCode == code)
            return QChar(glyph);
    // A pair that is not in the table gets an empty box glyph, so its label still shows a symbol.
    return QChar(u'\u25A1');
}

// Gives the tree data of the node selected in the main window, or null when no node is selected.
TTreeNodeInfo *SelectedEntry(const TMainWindowRequests &mainWindow)
{
    const QTreeWidgetItem *node = mainWindow.SelectedNode();
    return node ? TTreeView::Data(node) : nullptr;
}

}  // namespace

// ---- quick commands ----

bool QuickDial(const QString &number)
{
    // An address the shell cannot turn into a valid URL opens nothing and gives false, with no
    // message to the user.
    const QUrl url = Shell::DialAddress(number);
    if (!url.isValid())
        return false;
    Shell::OpenUrl(url);
    return true;
}

// Same as QuickDial, for a mail address: invalid gives false and no message.
bool QuickEmail(const QString &address)
{
    const QUrl url = Shell::MailAddress(address);
    if (!url.isValid())
        return false;
    Shell::OpenUrl(url);
    return true;
}

// Only the conversion to a URL: nothing is opened and no message is shown.
QUrl QuickWebUrl(const QString &address)
{
    return Shell::WebAddress(address);
}

bool QuickWeb(const QString &address)
{
    // A blank or all-space address is refused without a message. Only a non-blank address that
    // gives no valid URL shows the error, naming the trimmed address.
    if (address.trimmed().isEmpty())
        return false;
    const QUrl url = QuickWebUrl(address);
    if (!url.isValid()) {
        MessageDlg(MessageString(&TMessageTexts::BadAddressString).arg(address.trimmed()),
                   MessageString(&TMessageTexts::ErrorString), TMsgDlgType::mtError, mbOK);
        return false;
    }
    Shell::OpenUrl(url);
    return true;
}

// ---- creation ----

TContactsForm::TContactsForm(TSession &session, TMainWindowRequests &mainWindow, QWidget *parent)
    : QWidget(parent), Session(session), MainWindow(mainWindow), m_ui(std::make_unique<Ui::TContactsForm>())
{
    // The global is set before the controls are made, and the steps below depend on their order.
    // ConnectHandlers and NameControls use the actions made by CreateActions. SetNarrowestSizes
    // reads size hints only after SetUpLooks has set fonts and widths. RegisterComponents scans
    // the children before the photo dialog exists.
    ContactsForm = this;
    m_ui->setupUi(this);
    CreateActions();
    CreateBackgroundLabels();
    FillLists();
    BindFields();
    NameControls();
    SetUpLooks();
    SetNarrowestSizes();
    ConnectHandlers();
    RegisterComponents();
    // FormCreate runs last, once every control exists. It records the photo panel's design
    // geometry, which layout and ShowPhoto use from then on.
    Guarded([this] { FormCreate(); })();
}

TContactsForm::~TContactsForm()
{
    // The focus moves while the controls go; the card is no longer there
    // to post anything then.
    disconnect(qApp, nullptr, this, nullptr);
    // The page is saved while m_ui and the controls still exist: member objects are destroyed only
    // after this body returns.
    Guarded([this] { FormDestroy(); })();
}

void TContactsForm::CreateActions()
{
    const TImageList *images = MainWindow.Images();
    // Makes a named action with a caption and tooltip. ImageIndex is always kept, but the icon is
    // set only when the main window has an image list and the index is not negative.
    auto action = [this, images](const char *name, const char *caption, const char *hint, int image) {
        auto *created = new TAction(QString::fromLatin1(name), QString::fromUtf8(caption), this);
        created->setToolTip(QString::fromUtf8(hint));
        created->ImageIndex = image;
        if (images && image >= 0)
            created->setIcon(images->Icon(image));
        return created;
    };
    AddPhotoAction = action("AddPhotoAction", "Add Photo", "Add Photo", Img::OpenPhoto);
    DeletePhotoAction = action("DeletePhotoAction", "Delete Photo", "Delete Photo", Img::ClearPhoto);
    ViewPhotoAction = action("ViewPhotoAction", "View Photo", "View Photo", Img::Photo);
    PreviewReportAction = action("PreviewReportAction", "Preview Report", "Preview Report", Img::PrintPreview);
    PrintReportAction = action("PrintReportAction", "Print Report", "Print Report", Img::Print);
    SwitchToPersonAction = action("SwitchToPersonAction", "Person", "Person", Img::Contact);
    // Person starts checked; Company is not checkable.
    SwitchToPersonAction->setCheckable(true);
    SwitchToPersonAction->setChecked(true);
    SwitchToCompanyAction = action("SwitchToCompanyAction", "Company", "Company", Img::Contacts);

    // Eight quick actions, each tied to one speed button. They have empty captions, so their
    // buttons show only the icon.
    const std::array<std::tuple<TAction **, const char *, const char *, int, QToolButton *>, 8> quick{{
        {&PersonalPhoneAction, "PersonalPhoneAction", "Personal Phone", Img::Phone,
         m_ui->SmallPersonalPhoneSpeedButton},
        {&PersonalMobileAction, "PersonalMobileAction", "Personal Mobile", Img::Mobile,
         m_ui->SmallPersonalMobileSpeedButton},
        {&PersonalEmailAction, "PersonalEmailAction", "Personal E-mail", Img::Email,
         m_ui->SmallPersonalEmailSpeedButton},
        {&PersonalWebAction, "PersonalWebAction", "Personal Web", Img::Web, m_ui->SmallPersonalWebSpeedButton},
        {&BusinessPhoneAction, "BusinessPhoneAction", "Business Phone", Img::Phone,
         m_ui->SmallBusinessPhoneSpeedButton},
        {&BusinessMobileAction, "BusinessMobileAction", "Business Mobile", Img::Mobile,
         m_ui->SmallBusinessMobileSpeedButton},
        {&BusinessEmailAction, "BusinessEmailAction", "Business Email", Img::Email,
         m_ui->SpeedButtonSmallBusinessEmail},
        {&BusinessWebAction, "BusinessWebAction", "Business Web", Img::Web, m_ui->SpeedButtonSmallBusinessWeb},
    }};
    for (const auto &[member, name, hint, image, button] : quick) {
        *member = action(name, "", hint, image);
        (*member)->Category = QStringLiteral("Quick");
        // The button now triggers the action and takes the action's icon and tooltip; the next
        // line removes the tooltip again.
        button->setDefaultAction(*member);
        button->setToolTip(QString());  // the speed buttons show no hints
        // When the image list gives no icon, the button shows an ellipsis so it is not blank.
        if ((*member)->icon().isNull())
            button->setText(QStringLiteral("…"));
    }

    // The Person and Company items, and the separator after them, are added and then hidden: every
    // contact is shown as a person. They still exist so that RegisterComponents can register their
    // captions.
    PersonTBXItem = new TMenuItem(QStringLiteral("PersonTBXItem"), SwitchToPersonAction, this);
    CompanyTBXItem = new TMenuItem(QStringLiteral("CompanyTBXItem"), SwitchToCompanyAction, this);
    m_ui->TBXToolbar->setIconSize(QSize(24, 24));
    m_ui->TBXToolbar->setFloatable(false);
    m_ui->TBXToolbar->setMovable(false);
    m_ui->TBXToolbar->addAction(PersonTBXItem);
    m_ui->TBXToolbar->addAction(CompanyTBXItem);
    PersonCompanySeparator = m_ui->TBXToolbar->addSeparator();
    for (QAction *hidden :
         {static_cast<QAction *>(PersonTBXItem), static_cast<QAction *>(CompanyTBXItem), PersonCompanySeparator})
        hidden->setVisible(false);
    // The visible toolbar is View Photo, a separator, then Preview and Print Report.
    m_ui->TBXToolbar->addAction(ViewPhotoAction);
    m_ui->TBXToolbar->addSeparator();
    m_ui->TBXToolbar->addAction(PreviewReportAction);
    m_ui->TBXToolbar->addAction(PrintReportAction);

    // The photo menu uses the same actions as the toolbar, so an action's state and texts are the
    // same in both places.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    OpenMenuItem = new TMenuItem(QStringLiteral("OpenMenuItem"), AddPhotoAction, PopupMenu);
    ClearMenuItem = new TMenuItem(QStringLiteral("ClearMenuItem"), DeletePhotoAction, PopupMenu);
    ViewMenuItem = new TMenuItem(QStringLiteral("ViewMenuItem"), ViewPhotoAction, PopupMenu);
    PopupMenu->addActions({OpenMenuItem, ClearMenuItem, ViewMenuItem});
    m_ui->PhotoPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    // The photo's commands live in its menu: the keyboard reaches it too.
    m_ui->PhotoPanel->setFocusPolicy(Qt::StrongFocus);
    m_ui->PhotoPanel->setAccessibleName(QStringLiteral("Photo"));
    // Parented to the panel's parent so the frame can be drawn around the panel. It is shown only
    // while the panel has focus (PhotoPanelKeyboardEvent).
    PhotoFocusFrame = new QFocusFrame(m_ui->PhotoPanel->parentWidget());
}

QFileDialog *TContactsForm::OpenDialog()
{
    // Made on first use and kept for later calls. It is a child of the card, so it goes with the
    // card, and it is made only after RegisterComponents has scanned the children.
    if (!OpenDialogMade) {
        OpenDialogMade = new QFileDialog(this);
        OpenDialogMade->setObjectName(QStringLiteral("OpenDialog"));
        SetUpPhotoOpenDialog(OpenDialogMade);
    }
    return OpenDialogMade;
}

// Each entry gives the label member, its object name, the panel it sits on, its pixel size, and
// the symbol font and code that SymbolGlyph maps to a glyph.
void TContactsForm::CreateBackgroundLabels()
{
    // A symbol each panel is known by, large and light grey behind its fields.
    const std::array<std::tuple<QLabel **, const char *, QWidget *, int, SymbolFont, int>, 11> labels{{
        {&GeneralPanelBackgroundLabel, "GeneralPanelBackgroundLabel", m_ui->GeneralPanel, 173, Webdings, 251},
        {&SmallPersonalBackgroundLabel, "SmallPersonalBackgroundLabel", m_ui->SmallPersonalPanel, 93, Wingdings, 40},
        {&SmallBusinessBackgroundLabel, "SmallBusinessBackgroundLabel", m_ui->SmallBusinessPanel, 93, Webdings, 172},
        {&PersonalAddressGroupLabel, "PersonalAddressGroupLabel", m_ui->PersonalAddressGroup, 147, Webdings, 72},
        {&PersonalInfoGroupLabel, "PersonalInfoGroupLabel", m_ui->PersonalInfoGroup, 147, Webdings, 89},
        {&PhoneBackgroundLabel, "PhoneBackgroundLabel", m_ui->PhonePanel, 120, Wingdings, 40},
        {&CustomPersonalBackgroundLabel, "CustomPersonalBackgroundLabel", m_ui->CustomPersonalPanel, 120, Wingdings,
         40},
        {&CompanyAddressBackgroundLabel, "CompanyAddressBackgroundLabel", m_ui->CompanyAddressGroup, 147, Webdings,
         251},
        {&BusinessBackgroundLabel, "BusinessBackgroundLabel", m_ui->BusinessPanel, 120, Webdings, 172},
        {&CompanyInfoGroupLabel, "CompanyInfoGroupLabel", m_ui->CompanyInfoGroup, 147, Webdings, 143},
        {&CustomBusinessBackgroundLabel, "CustomBusinessBackgroundLabel", m_ui->CustomBusinessPanel, 120, Webdings,
         172},
    }};
    // Each label is a child of its panel and fills a size-by-size square at the panel's top left,
    // drawn in the background grey.
    for (const auto &[member, name, panel, size, symbolFont, code] : labels) {
        auto *label = new QLabel(QString(SymbolGlyph(symbolFont, code)), panel);
        label->setObjectName(QString::fromLatin1(name));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(size);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, BackgroundSymbolColor);
        label->setPalette(palette);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(0, 0, size, size);
        // Lets clicks through to the fields drawn over the symbol; lower() puts the label beneath
        // the panel's other children.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->lower();
        *member = label;
    }
}

void TContactsForm::FillLists()
{
    // Salutation and kind texts are list items, and their positions are the integers stored in the
    // table (ListComboBoxChange, FillFromCurrentRow).
    m_ui->SalutationComboBox->addItems(SalutationTexts(false));
    for (QComboBox *list : KindLists()) {
        list->addItems(FieldKindTexts(false));
        // The list and its field share the row; the list always shows the
        // longest kind's name in full.
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    // The kind, salutation and display-name lists can be typed into, but typed text is never added
    // as a new item.
    for (QComboBox *list : TypedLists()) {
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        // What the user types is what is stored and shown: no completion
        // turns "Lee" into "Lee Ann" behind the user's back.
        list->setCompleter(nullptr);
    }
    for (QComboBox *names : {m_ui->DisplayAsComboBox, m_ui->DisplayAsCompanyComboBox})
        names->lineEdit()->setMaxLength(255);  // Items.Title is text(255)
    // The locale's short format with a four-digit year, reset on each locale change in
    // changeEvent.
    m_ui->BirthdayDateTimePicker->setDisplayFormat(FourDigitYear(locale().dateFormat(QLocale::ShortFormat)));
    // Lowers the editor's smallest date so birthdays far in the past can be entered.
    m_ui->BirthdayDateTimePicker->setMinimumDate(QDate(100, 1, 1));
    SelectDatePartOnClick(m_ui->BirthdayDateTimePicker);
}

// Ten kind lists: four personal, four business and the two custom lists of the company page.
QList<QComboBox *> TContactsForm::KindLists() const
{
    return {m_ui->Personal01ComboBox, m_ui->Personal02ComboBox, m_ui->Personal03ComboBox, m_ui->Personal04ComboBox,
            m_ui->Business01ComboBox, m_ui->Business02ComboBox, m_ui->Business03ComboBox, m_ui->Business04ComboBox,
            m_ui->CustomComboBox,     m_ui->Custom2ComboBox};
}

QList<QComboBox *> TContactsForm::TypedLists() const
{
    // The kind lists plus the salutation and both display-name lists: every list the user may type
    // into.
    return KindLists() << m_ui->SalutationComboBox << m_ui->DisplayAsComboBox << m_ui->DisplayAsCompanyComboBox;
}

// Several controls share one column: both note editors use Memo, and the company page's second set
// of fields repeats the business columns.
void TContactsForm::BindFields()
{
    const std::initializer_list<std::pair<QWidget *, const char *>> bindings{
        {m_ui->FirstNameDBEdit, "FirstName"},
        {m_ui->LastNameDBEdit, "LastName"},
        {m_ui->MiddleNameDBEdit, "MiddleName"},
        {m_ui->NicknameDBEdit, "Nickname"},
        {m_ui->BirthdayDBCheckBox, "BirthdayFlag"},
        {m_ui->SmallPersonalPhoneDBEdit, "PersonalPhone"},
        {m_ui->SmallPersonalMobileDBEdit, "PersonalMobile"},
        {m_ui->SmallPersonalEmailDBEdit, "PersonalEmail"},
        {m_ui->SmallPersonalWebDBEdit, "PersonalWeb"},
        {m_ui->SmallBusinessPhoneDBEdit, "BusinessPhone"},
        {m_ui->SmallBusinessMobileDBEdit, "BusinessMobile"},
        {m_ui->SmallBusinessEmailDBEdit, "BusinessEmail"},
        {m_ui->SmallBusinessWebDBEdit, "BusinessWeb"},
        {m_ui->GeneralDBRichViewEdit, "Memo"},
        {m_ui->DBRichViewEdit, "Memo"},
        {m_ui->PersonalAddressDBMemo, "PersonalAddress"},
        {m_ui->PersonalCityDBEdit, "PersonalCity"},
        {m_ui->PersonalStateDBEdit, "PersonalState"},
        {m_ui->PersonalZIPDBEdit, "PersonalZIP"},
        {m_ui->PersonalCountryDBEdit, "PersonalCountry"},
        {m_ui->PersonalPhoneDBEdit, "PersonalPhone"},
        {m_ui->PersonalMobileDBEdit, "PersonalMobile"},
        {m_ui->PersonalICQDBEdit, "PersonalICQ"},
        {m_ui->PersonalEmailDBEdit, "PersonalEmail"},
        {m_ui->PersonalWebDBEdit, "PersonalWeb"},
        {m_ui->FamilyDBMemo, "Family"},
        {m_ui->SpouseDBEdit, "Spouse"},
        {m_ui->ChildrenDBEdit, "Children"},
        {m_ui->Personal01DBEdit, "Personal01"},
        {m_ui->Personal02DBEdit, "Personal02"},
        {m_ui->Personal03DBEdit, "Personal03"},
        {m_ui->Personal04DBEdit, "Personal04"},
        {m_ui->PersonalDBMemo, "PersonalMemo"},
        {m_ui->BusinessAddressDBMemo, "BusinessAddress"},
        {m_ui->BusinessCityDBEdit, "BusinessCity"},
        {m_ui->BusinessStateDBEdit, "BusinessState"},
        {m_ui->BusinessZIPDBEdit, "BusinessZIP"},
        {m_ui->BusinessCountryDBEdit, "BusinessCountry"},
        {m_ui->BusinessPhoneDBEdit, "BusinessPhone"},
        {m_ui->BusinessMobileDBEdit, "BusinessMobile"},
        {m_ui->BusinessFaxDBEdit, "BusinessFax"},
        {m_ui->BusinessEmailDBEdit, "BusinessEmail"},
        {m_ui->BusinessWebDBEdit, "BusinessWeb"},
        {m_ui->CompanyDBMemo, "Company"},
        {m_ui->DepartmentDBEdit, "Department"},
        {m_ui->PositionDBEdit, "Position"},
        {m_ui->Business01DBEdit, "Business01"},
        {m_ui->Business02DBEdit, "Business02"},
        {m_ui->Business03DBEdit, "Business03"},
        {m_ui->Business04DBEdit, "Business04"},
        {m_ui->BusinessDBMemo, "BusinessMemo"},
        {m_ui->Company2DBMemo, "Company"},
        {m_ui->Address2DBMemo, "BusinessAddress"},
        {m_ui->City2DBEdit, "BusinessCity"},
        {m_ui->State2DBEdit, "BusinessState"},
        {m_ui->Zip2DBEdit, "BusinessZIP"},
        {m_ui->Country2DBEdit, "BusinessCountry"},
        {m_ui->Phone2DBEdit, "BusinessPhone"},
        {m_ui->Mobile2DBEdit, "BusinessMobile"},
        {m_ui->Fax2DBEdit, "BusinessFax"},
        {m_ui->Email2DBEdit, "BusinessEmail"},
        {m_ui->Web2DBEdit, "BusinessWeb"},
        {m_ui->CustomDBEdit, "Business01"},
        {m_ui->Custom2DBEdit, "Business02"},
    };
    // The fields only: the rows come once a contact is shown (Attach).
    for (const auto &[widget, field] : bindings) {
        // The control's class picks the setter. A widget of none of the four classes is skipped
        // and left unbound.
        if (auto *edit = qobject_cast<TDBEdit *>(widget))
            edit->SetDataField(QString::fromLatin1(field));
        else if (auto *memo = qobject_cast<TDBMemo *>(widget))
            memo->SetDataField(QString::fromLatin1(field));
        else if (auto *check = qobject_cast<TDBCheckBox *>(widget))
            check->SetDataField(QString::fromLatin1(field));
        else if (auto *rich = qobject_cast<TDBRichEdit *>(widget))
            rich->SetDataField(QString::fromLatin1(field));
    }
}

void TContactsForm::Attach(db::DataSource *source)
{
    // Every data-aware child gets the same source; null detaches all of them. Attached records
    // which of the two the card is in.
    for (TDBEdit *edit : findChildren<TDBEdit *>())
        edit->SetDataSource(source);
    for (TDBMemo *memo : findChildren<TDBMemo *>())
        memo->SetDataSource(source);
    for (TDBCheckBox *check : findChildren<TDBCheckBox *>())
        check->SetDataSource(source);
    for (TDBRichEdit *rich : findChildren<TDBRichEdit *>())
        rich->SetDataSource(source);
    Attached = source != nullptr;
}

void TContactsForm::Clear()
{
    // Detaching first leaves the bound fields empty. The signal blockers below keep the
    // programmatic changes away from the handlers; for the date, dateChanged would otherwise store
    // a birthday.
    Attach(nullptr);
    for (QComboBox *names : {m_ui->DisplayAsComboBox, m_ui->DisplayAsCompanyComboBox}) {
        const QSignalBlocker blocker(names);
        names->clear();
        names->setEditText(QString());
    }
    QList<QComboBox *> lists = KindLists();
    lists.append(m_ui->SalutationComboBox);
    for (QComboBox *list : lists) {
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(-1);
    }
    m_ui->PhotoImage->clear();
    const QSignalBlocker blocker(m_ui->BirthdayDateTimePicker);
    m_ui->BirthdayDateTimePicker->setEnabled(false);
    // With no contact shown, the date shows today and cannot be edited.
    m_ui->BirthdayDateTimePicker->setDate(DateTime::ToDate(DateTime::Now()));
}

// Every panel's fields start in line, after the longest label of the
// language shown.
void TContactsForm::FitFieldLabels()
{
    // Only labels with a buddy count as field labels.
    QList<QLabel *> fieldLabels;
    for (QLabel *label : findChildren<QLabel *>())
        if (label->buddy())
            fieldLabels << label;
    // Starts at 86 and grows to the widest label's hint: if the widest label needs 102, every
    // field label gets a minimum of 102, so all fields start at the same x.
    int labelWidth = LabelWidth;
    for (const QLabel *label : fieldLabels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel *label : fieldLabels)
        label->setMinimumWidth(labelWidth);
}

void TContactsForm::SetUpLooks()
{
    // Bolding comes before FitFieldLabels because bold text is wider and the fit must measure it.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (!label->buddy())
            continue;
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    FitFieldLabels();
    // A field shows a telephone number in full.
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("+49 30 1234567")) + 8;
    // Line edits inside combo boxes and spin boxes are left out; their parents size them.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(edit->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->setMinimumWidth(fieldWidth);
    // The date shows its four-digit year beside the reminder box.
    m_ui->BirthdayDateTimePicker->setMinimumWidth(m_ui->BirthdayDateTimePicker->sizeHint().width());
    // Rows keep their height; a taller panel leaves its room below them.
    for (QGridLayout *grid : findChildren<QGridLayout *>())
        grid->setRowStretch(grid->rowCount(), 1);
    // The two columns of the custom panels share the width equally.
    for (QGridLayout *grid : {m_ui->CustomPersonalPanelLayout, m_ui->CustomBusinessPanelLayout}) {
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    // Memos inside the panels show three whole lines and scroll beyond them.
    for (TDBMemo *memo : {m_ui->PersonalAddressDBMemo, m_ui->FamilyDBMemo, m_ui->BusinessAddressDBMemo,
                          m_ui->CompanyDBMemo, m_ui->Company2DBMemo, m_ui->Address2DBMemo})
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 2 * memo->frameWidth() +
                             2 * int(std::ceil(memo->document()->documentMargin())) + 2);
    // White inside a bevel that shows on all four sides, against the page
    // and against the white.
    QPalette photo = m_ui->PhotoPanel->palette();
    photo.setColor(QPalette::Window, Qt::white);
    photo.setColor(QPalette::Light, QColor(BevelLight));
    photo.setColor(QPalette::Dark, QColor(BevelDark));
    m_ui->PhotoPanel->setPalette(photo);
    // The note's command bars: two rows above the editor.
    m_ui->RichViewDockLayout->setDirection(QBoxLayout::TopToBottom);
    // Builds the formatting commands for the comment page's note into the two toolbars above it;
    // the general page's note gets only a default font.
    RichViewActions =
        new TRichEditActions(m_ui->DBRichViewEdit, m_ui->CommentTabSheet, m_ui->MainToolbar, m_ui->SecondToolbar);
    m_ui->GeneralDBRichViewEdit->document()->setDefaultFont(NormalTextFont());
}

// Accessible names are what the user reads beside each control.
void TContactsForm::NameControls()
{
    // Each buddied control is named by its label's text with the '&' removed.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->buddy())
            label->buddy()->setAccessibleName(ReadableText(label->text()));
    m_ui->BirthdayDBCheckBox->setAccessibleName(QStringLiteral("Birthday reminder"));
    const std::array<std::pair<QComboBox *, QLineEdit *>, 10> customRows{{
        {m_ui->Personal01ComboBox, m_ui->Personal01DBEdit},
        {m_ui->Personal02ComboBox, m_ui->Personal02DBEdit},
        {m_ui->Personal03ComboBox, m_ui->Personal03DBEdit},
        {m_ui->Personal04ComboBox, m_ui->Personal04DBEdit},
        {m_ui->Business01ComboBox, m_ui->Business01DBEdit},
        {m_ui->Business02ComboBox, m_ui->Business02DBEdit},
        {m_ui->Business03ComboBox, m_ui->Business03DBEdit},
        {m_ui->Business04ComboBox, m_ui->Business04DBEdit},
        {m_ui->CustomComboBox, m_ui->CustomDBEdit},
        {m_ui->Custom2ComboBox, m_ui->Custom2DBEdit},
    }};
    // The number repeats every four rows: rows 0 to 3 and 4 to 7 are named "Custom field 1" to
    // "4", and rows 8 and 9 are "1" and "2". The list gets the same name with " kind" added.
    for (size_t i = 0; i < customRows.size(); ++i) {
        const QString name = QStringLiteral("Custom field %1").arg(i % 4 + 1);
        customRows[i].first->setAccessibleName(name + QStringLiteral(" kind"));
        customRows[i].second->setAccessibleName(name);
    }
    for (QToolButton *button :
         {m_ui->SmallPersonalPhoneSpeedButton, m_ui->SmallPersonalMobileSpeedButton,
          m_ui->SmallPersonalEmailSpeedButton, m_ui->SmallPersonalWebSpeedButton, m_ui->SmallBusinessPhoneSpeedButton,
          m_ui->SmallBusinessMobileSpeedButton, m_ui->SpeedButtonSmallBusinessEmail, m_ui->SpeedButtonSmallBusinessWeb})
        button->setAccessibleName(button->defaultAction()->toolTip());
    m_ui->PhotoImage->setAccessibleName(QStringLiteral("Photo"));
    m_ui->GeneralDBRichViewEdit->setAccessibleName(QStringLiteral("Note"));
    m_ui->DBRichViewEdit->setAccessibleName(QStringLiteral("Note"));
    m_ui->PersonalDBMemo->setAccessibleName(QStringLiteral("Home notes"));
    m_ui->BusinessDBMemo->setAccessibleName(QStringLiteral("Work notes"));
}

void TContactsForm::ConnectHandlers()
{
    // DropDown fills the suggestions. Typing (textEdited) and picking (activated) write the title.
    // Neither fires on programmatic setEditText, so FillFromCurrentRow writes nothing back.
    connect(m_ui->DisplayAsComboBox, &TComboBox::DropDown, this, Guarded([this] { DisplayAsComboBoxDropDown(); }));
    connect(m_ui->DisplayAsComboBox->lineEdit(), &QLineEdit::textEdited, this,
            Guarded([this] { DisplayAsComboBoxChange(); }));
    connect(m_ui->DisplayAsComboBox, &QComboBox::activated, this, Guarded([this] { DisplayAsComboBoxChange(); }));
    connect(m_ui->DisplayAsCompanyComboBox, &TComboBox::DropDown, this,
            Guarded([this] { DisplayAsCompanyComboBoxDropDown(); }));
    connect(m_ui->DisplayAsCompanyComboBox->lineEdit(), &QLineEdit::textEdited, this,
            Guarded([this] { DisplayAsCompanyComboBoxChange(); }));
    connect(m_ui->DisplayAsCompanyComboBox, &QComboBox::activated, this,
            Guarded([this] { DisplayAsCompanyComboBoxChange(); }));
    QList<QComboBox *> writtenLists = KindLists();
    writtenLists << m_ui->SalutationComboBox;
    // The kind lists and the salutation write their index when the user picks an entry or types.
    for (QComboBox *list : writtenLists) {
        connect(list, &QComboBox::activated, this, Guarded([this, list] { ListComboBoxChange(list); }));
        connect(list->lineEdit(), &QLineEdit::textEdited, this, Guarded([this, list] { ListComboBoxChange(list); }));
    }
    // clicked fires only on a user click, not when the bound field sets the box.
    connect(m_ui->BirthdayDBCheckBox, &QCheckBox::clicked, this,
            Guarded([this] { BirthdayDBCheckBoxClick(m_ui->BirthdayDBCheckBox); }));
    // dateChanged also fires on programmatic setDate, which is why Clear and FillFromCurrentRow
    // block it.
    connect(m_ui->BirthdayDateTimePicker, &QDateEdit::dateChanged, this,
            Guarded([this] { BirthdayDateTimePickerChange(m_ui->BirthdayDateTimePicker); }));
    // Only these three pages are laid out by hand on resize; the company and comment pages are not
    // watched.
    for (QWidget *page : {m_ui->GeneralTabSheet, m_ui->PersonalTabSheet, m_ui->BusinessTabSheet})
        page->installEventFilter(this);
    for (TAction *quick : {PersonalPhoneAction, PersonalMobileAction, PersonalEmailAction, PersonalWebAction,
                           BusinessPhoneAction, BusinessMobileAction, BusinessEmailAction, BusinessWebAction})
        connect(quick, &QAction::triggered, this, Guarded([this, quick] { QuickActionExecute(quick); }));
    connect(SwitchToPersonAction, &QAction::triggered, this,
            Guarded([this] { SwitchToPersonActionExecute(SwitchToPersonAction); }));
    connect(SwitchToCompanyAction, &QAction::triggered, this,
            Guarded([this] { SwitchToCompanyActionExecute(SwitchToCompanyAction); }));
    connect(AddPhotoAction, &QAction::triggered, this, Guarded([this] { AddPhotoActionExecute(AddPhotoAction); }));
    connect(DeletePhotoAction, &QAction::triggered, this,
            Guarded([this] { DeletePhotoActionExecute(DeletePhotoAction); }));
    connect(ViewPhotoAction, &QAction::triggered, this, Guarded([this] { ViewPhotoActionExecute(ViewPhotoAction); }));
    connect(PreviewReportAction, &QAction::triggered, this,
            Guarded([this] { PreviewReportActionExecute(PreviewReportAction); }));
    connect(PrintReportAction, &QAction::triggered, this,
            Guarded([this] { PrintReportActionExecute(PrintReportAction); }));
    // The whole panel answers, also when it holds no photo to click on.
    m_ui->PhotoImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ui->PhotoPanel->installEventFilter(this);
    connect(m_ui->PhotoPanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { PopupMenu->popup(m_ui->PhotoPanel->mapToGlobal(position)); });
    // Application-wide focus changes, used to post the card's edit when focus leaves it. The
    // destructor breaks this connection.
    connect(qApp, &QApplication::focusChanged, this,
            Guarded([this](QWidget *old, QWidget *now) { FocusChanged(old, now); }));
}

void TContactsForm::RegisterComponents()
{
    // The photo dialog is not made yet: every label and button found here is
    // the card's own.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->buddy())
            Components.RegisterWidget(label, QStringLiteral("TLabel"));
    // Each page is registered under its object name, with a setter that finds the page's current
    // tab index and sets that tab's text.
    for (QWidget *page : {m_ui->GeneralTabSheet, m_ui->PersonalTabSheet, m_ui->BusinessTabSheet, m_ui->CompanyTabSheet,
                          m_ui->CommentTabSheet})
        Components.Register(page->objectName(), QStringLiteral("TTabSheet"), [this, page](const QString &text) {
            m_ui->PageControl->setTabText(m_ui->PageControl->indexOf(page), text);
        });
    // The card's speed buttons are named and run a card action; the buttons
    // tool bars and tab bars make for themselves are not both.
    for (QToolButton *button : findChildren<QToolButton *>())
        if (button->defaultAction() && !button->objectName().isEmpty())
            Components.RegisterWidget(button, QStringLiteral("TSpeedButton"));
    // The hidden toolbar items take a translated text as both caption and tooltip; the photo menu
    // items below take it as caption only.
    for (TMenuItem *item : {PersonTBXItem, CompanyTBXItem})
        Components.Register(item->objectName(), QStringLiteral("TTBXItem"), [item](const QString &text) {
            item->SetCaption(text);
            item->setToolTip(text);
        });
    for (TMenuItem *item : {OpenMenuItem, ClearMenuItem, ViewMenuItem})
        Components.Register(item->objectName(), QStringLiteral("TMenuItem"),
                            [item](const QString &text) { item->SetCaption(text); });
    RegisterTranslatableWindow(QStringLiteral("ContactsForm"), this, &Components);
}

void TContactsForm::FormCreate()
{
    // With no ini file, or with a value other than "Personal" or "Work", the General page is
    // shown.
    const QString page = Session.Program.IniFile ? Session.Program.IniFile->ReadString(ContactsSection, ActivePageKey,
                                                                                       QStringLiteral("General"))
                                                 : QStringLiteral("General");
    if (page == QLatin1String("Personal"))
        m_ui->PageControl->setCurrentWidget(m_ui->PersonalTabSheet);
    else if (page == QLatin1String("Work"))
        m_ui->PageControl->setCurrentWidget(m_ui->BusinessTabSheet);
    else
        m_ui->PageControl->setCurrentWidget(m_ui->GeneralTabSheet);
    // The design geometry is recorded before any resize moves the panel. GeneralTabSheetResize and
    // ShowPhoto use its size, not the panel's current one.
    PhotoPanelBounds = m_ui->PhotoPanel->geometry();
    // The company page is both hidden and disabled.
    m_ui->PageControl->setTabVisible(m_ui->PageControl->indexOf(m_ui->CompanyTabSheet), false);
    m_ui->CompanyTabSheet->setEnabled(false);
}

void TContactsForm::FormDestroy()
{
    // Without an ini file nothing is saved.
    if (!Session.Program.IniFile)
        return;
    // Stays empty when the comment page is current; FormCreate reads an empty value back as
    // General.
    QString page;
    if (m_ui->PageControl->currentWidget() == m_ui->GeneralTabSheet)
        page = QStringLiteral("General");
    else if (m_ui->PageControl->currentWidget() == m_ui->PersonalTabSheet)
        page = QStringLiteral("Personal");
    else if (m_ui->PageControl->currentWidget() == m_ui->BusinessTabSheet)
        page = QStringLiteral("Work");
    MainWindow.WriteSettingsAtExit([&] { Session.Program.IniFile->WriteString(ContactsSection, ActivePageKey, page); });
}

// Called from FocusChanged; the DM check covers the data module no longer existing.
void TContactsForm::FormDeactivate()
{
    // An insert is not the card's to finish; only its own pending edit goes.
    if (DM && DM->ContactsTable.State() == db::DataSetState::Edit)
        DM->ContactsTable.CheckBrowseMode();
}

void TContactsForm::FocusChanged(QWidget *old, QWidget *now)
{
    // Only a move from inside the card to outside it, or to no widget, counts. From FirstName to
    // LastName nothing happens; from a card field to the main tree, the pending edit is posted.
    if (old && isAncestorOf(old) && !(now && isAncestorOf(now)))
        FormDeactivate();
}

void TContactsForm::changeEvent(QEvent *event)
{
    // The birthday is shown in the order and with the month names of the
    // language chosen, also when it is chosen while the card is open; the
    // labels, in the language's own words by then, keep their whole text.
    if (event->type() == QEvent::LocaleChange) {
        m_ui->BirthdayDateTimePicker->setDisplayFormat(FourDigitYear(locale().dateFormat(QLocale::ShortFormat)));
        FitFieldLabels();
    }
    // Every event, locale change or not, goes on to the base class.
    QWidget::changeEvent(event);
}

bool TContactsForm::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of one of the three watched pages re-lays-out that page's panels and bottom editor.
    if (event->type() == QEvent::Resize) {
        if (watched == m_ui->GeneralTabSheet)
            Guarded([this] { GeneralTabSheetResize(); })();
        else if (watched == m_ui->PersonalTabSheet)
            Guarded([this] { PersonalTabSheetResize(); })();
        else if (watched == m_ui->BusinessTabSheet)
            Guarded([this] { BusinessTabSheetResize(); })();
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == m_ui->PhotoPanel) {
        // The double-click is consumed so the panel does nothing more with it.
        Guarded([this] { PhotoImageDblClick(m_ui->PhotoImage); })();
        return true;
    } else if (watched == m_ui->PhotoPanel) {
        // Every other event on the photo panel goes to the keyboard handler, whose answer is
        // returned as it is.
        return PhotoPanelKeyboardEvent(event);
    }
    return QWidget::eventFilter(watched, event);
}

bool TContactsForm::PhotoPanelKeyboardEvent(QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The focus frame follows the panel's focus. Returning false lets the panel handle the
        // focus event too.
        PhotoFocusFrame->setWidget(event->type() == QEvent::FocusIn ? m_ui->PhotoPanel : nullptr);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const QKeyCombination key = static_cast<QKeyEvent *>(event)->keyCombination();
    // Only the Menu key and Shift+F10 open the photo menu, centred on the panel; every other key
    // passes through.
    if (key != QKeyCombination(Qt::Key_Menu) && key != QKeyCombination(Qt::ShiftModifier, Qt::Key_F10))
        return false;
    PopupMenu->popup(m_ui->PhotoPanel->mapToGlobal(m_ui->PhotoPanel->rect().center()));
    return true;
}

// ---- filling from the row ----

void TContactsForm::FillFromCurrentRow(const QString &caption)
{
    // Binds every data-aware control to the Contacts row before the other controls are filled.
    Attach(&DM->Contacts);
    db::Table &contacts = DM->ContactsTable;
    // ContactType 0 is a person and any other value a company. Both handlers are empty, so the
    // card looks the same either way.
    if (contacts.FieldByName(QStringLiteral("ContactType"))->AsInteger() == 0)
        SwitchToPersonActionExecute(this);
    else
        SwitchToCompanyActionExecute(this);

    // Each display-name list gets the caption as its only item and as its text, with signals
    // blocked so nothing is written back.
    for (QComboBox *names : {m_ui->DisplayAsComboBox, m_ui->DisplayAsCompanyComboBox}) {
        const QSignalBlocker blocker(names);
        names->clear();
        names->addItem(caption);
        names->setEditText(caption);
    }

    // The company page's custom lists read the same columns as the first two business lists.
    const std::array<std::pair<QComboBox *, const char *>, 11> lists{{
        {m_ui->SalutationComboBox, "Saluation"},
        {m_ui->CustomComboBox, "Business01Type"},
        {m_ui->Custom2ComboBox, "Business02Type"},
        {m_ui->Business01ComboBox, "Business01Type"},
        {m_ui->Business02ComboBox, "Business02Type"},
        {m_ui->Business03ComboBox, "Business03Type"},
        {m_ui->Business04ComboBox, "Business04Type"},
        {m_ui->Personal01ComboBox, "Personal01Type"},
        {m_ui->Personal02ComboBox, "Personal02Type"},
        {m_ui->Personal03ComboBox, "Personal03Type"},
        {m_ui->Personal04ComboBox, "Personal04Type"},
    }};
    // An index outside the list shows no entry: a stored -1 from typed text, or 12 in a list of
    // 10, both show empty.
    for (const auto &[list, column] : lists) {
        const int index = ContactsField(QString::fromLatin1(column))->AsInteger();
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    }

    ShowPhoto();

    // Blocked so showing the stored date does not write it back through
    // BirthdayDateTimePickerChange.
    const QSignalBlocker blocker(m_ui->BirthdayDateTimePicker);
    const bool birthday = ContactsField(QStringLiteral("BirthdayFlag"))->AsBoolean();
    m_ui->BirthdayDateTimePicker->setEnabled(birthday);
    const db::Field *date = ContactsField(QStringLiteral("Birthday"));
    // The stored date is shown only when the reminder is on and a date is stored; otherwise today
    // is shown.
    m_ui->BirthdayDateTimePicker->setDate(birthday && !date->IsNull() ? DateTime::ToDate(date->AsDateTime())
                                                                      : DateTime::ToDate(DateTime::Now()));
}

void TContactsForm::ShowPhoto()
{
    // The box is worked out from the panel's design size. A row with no photo gives a null image,
    // and the label is emptied.
    const QSize box = PhotoBox(PhotoPanelBounds.size());
    QSize fullSize;
    const QImage photo = CurrentPhoto(DM->ContactsTable, box, &fullSize);
    if (photo.isNull()) {
        m_ui->PhotoImage->clear();
        return;
    }
    // The label is sized and placed within the panel from the photo's full size and the box, then
    // given the scaled image.
    m_ui->PhotoImage->setGeometry(PlacePhoto(fullSize, box, m_ui->PhotoPanel->size()));
    m_ui->PhotoImage->setPixmap(QPixmap::fromImage(photo));
}

// ---- display name ----

void TContactsForm::DisplayAsComboBoxDropDown()
{
    // Suggestions are built from the three name fields, with the current text first. With first F,
    // middle M and last L the list is: current, "L F", "F L", "F M L", "L F M", "F", "L". The
    // middle name is used only when first and last are both present, and duplicates are kept.
    const QString current = m_ui->DisplayAsComboBox->currentText();
    const QString first = m_ui->FirstNameDBEdit->text();
    const QString middle = m_ui->MiddleNameDBEdit->text();
    const QString last = m_ui->LastNameDBEdit->text();
    QStringList names{current};
    if (!first.isEmpty() && !last.isEmpty()) {
        names << last + QLatin1Char(' ') + first << first + QLatin1Char(' ') + last;
        if (!middle.isEmpty())
            names << first + QLatin1Char(' ') + middle + QLatin1Char(' ') + last
                  << last + QLatin1Char(' ') + first + QLatin1Char(' ') + middle;
    }
    if (!first.isEmpty())
        names << first;
    if (!last.isEmpty())
        names << last;
    const QSignalBlocker blocker(m_ui->DisplayAsComboBox);
    m_ui->DisplayAsComboBox->clear();
    m_ui->DisplayAsComboBox->addItems(names);
    // Index 0 puts the current text back, with signals blocked so the refill writes nothing.
    m_ui->DisplayAsComboBox->setCurrentIndex(0);
}

void TContactsForm::DisplayAsComboBoxChange()
{
    WriteDisplayName(m_ui->DisplayAsComboBox->currentText());
}

void TContactsForm::DisplayAsCompanyComboBoxDropDown()
{
    const QString current = m_ui->DisplayAsCompanyComboBox->currentText();
    const QSignalBlocker blocker(m_ui->DisplayAsCompanyComboBox);
    m_ui->DisplayAsCompanyComboBox->clear();
    // Two suggestions: the person's display name and the company text. The text in the edit before
    // the drop-down is put back afterwards.
    m_ui->DisplayAsCompanyComboBox->addItems(
        {m_ui->DisplayAsComboBox->currentText(), m_ui->Company2DBMemo->toPlainText()});
    m_ui->DisplayAsCompanyComboBox->setEditText(current);
}

void TContactsForm::DisplayAsCompanyComboBoxChange()
{
    WriteDisplayName(m_ui->DisplayAsCompanyComboBox->currentText());
}

// The selected item's title: its Items row, found by its ID (whatever row
// the table is on), its entry, its node and the window caption.
void TContactsForm::WriteDisplayName(const QString &title)
{
    // With no tree node selected, nothing is written, and the caller gets no message.
    TTreeNodeInfo *entry = SelectedEntry(MainWindow);
    if (!entry)
        return;
    db::Table &items = DM->ItemsTable;
    // Locate moves the Items table to the entry's row. A missing ID raises an error with the
    // record-absent message, before anything is changed.
    if (!items.Locate(QStringLiteral("ID"), entry->ID))
        throw Exception(MessageString(&TMessageTexts::RecordAbsentString));
    items.Edit();
    items.FieldByName(QStringLiteral("Title"))->SetAsString(title);
    items.Post();
    // After the post, the in-memory entry, the tree node's first column and the window caption all
    // get the same title.
    entry->Title = title;
    if (entry->Node)
        entry->Node->setText(0, title);
    MainWindow.ShowItemTitle(title);
}

// ---- fixed lists and birthday ----

void TContactsForm::ListComboBoxChange(QObject *sender)
{
    static const std::array<std::pair<const char *, const char *>, 11> columns{{
        {"SalutationComboBox", "Saluation"},
        {"Personal01ComboBox", "Personal01Type"},
        {"Personal02ComboBox", "Personal02Type"},
        {"Personal03ComboBox", "Personal03Type"},
        {"Personal04ComboBox", "Personal04Type"},
        {"Business01ComboBox", "Business01Type"},
        {"Business02ComboBox", "Business02Type"},
        {"Business03ComboBox", "Business03Type"},
        {"Business04ComboBox", "Business04Type"},
        {"CustomComboBox", "Business01Type"},
        {"Custom2ComboBox", "Business02Type"},
    }};
    // A sender that is not a combo box writes nothing.
    auto *list = qobject_cast<QComboBox *>(sender);
    if (!list)
        return;
    // A text typed by hand that names no entry stores -1.
    const int index = list->findText(list->currentText());
    // The list is matched by object name to its column. A name not in the table writes nothing;
    // choosing the third entry of Personal02ComboBox stores 2 in Personal02Type.
    for (const auto &[name, column] : columns)
        if (list->objectName() == QLatin1String(name)) {
            const QString field = QString::fromLatin1(column);  // clang before 16 captures no structured binding
            WriteThrough([&] { ContactsField(field)->SetAsInteger(index); });
        }
}

void TContactsForm::BirthdayDBCheckBoxClick(QObject *)
{
    // Unchecking only disables the date; the stored date is kept.
    const bool on = m_ui->BirthdayDBCheckBox->isChecked();
    m_ui->BirthdayDateTimePicker->setEnabled(on);
    // The reminder is for the date the user sees, not an older stored one.
    if (on)
        StoreBirthday();
}

void TContactsForm::BirthdayDateTimePickerChange(QObject *)
{
    StoreBirthday();
}

void TContactsForm::StoreBirthday()
{
    // Writes nothing while the table is closed.
    if (!DM->ContactsTable.Active())
        return;
    // Each change of the date is posted at once as its own write.
    WriteThrough([this] {
        ContactsField(QStringLiteral("Birthday"))
            ->SetAsDateTime(DateTime::FromDate(m_ui->BirthdayDateTimePicker->date()));
    });
}

// ---- page layout ----

// The narrowest and lowest pages on which every label and field shows in
// full; the pane that holds the card is never made smaller.
void TContactsForm::SetNarrowestSizes()
{
    // The widest minimum size hint among the given panels.
    auto widest = [](std::initializer_list<QWidget *> panels) {
        int width = 0;
        for (const QWidget *panel : panels)
            width = std::max(width, panel->minimumSizeHint().width());
        return width;
    };
    // A row's height as PlaceRow makes it, including the gap below it.
    auto rowHeight = [](QWidget *left, QWidget *right, int designHeight) {
        return std::max(PanelHeight(left, designHeight), PanelHeight(right, designHeight)) + PanelGap;
    };
    const int column =
        widest({m_ui->SmallPersonalPanel, m_ui->SmallBusinessPanel, m_ui->PersonalAddressGroup, m_ui->PersonalInfoGroup,
                m_ui->PhonePanel, m_ui->CustomPersonalPanel, m_ui->CompanyAddressGroup, m_ui->CompanyInfoGroup,
                m_ui->BusinessPanel, m_ui->CustomBusinessPanel});
    // Two columns with their margins and the gap. Example: a column of 250 gives 2 × 258 + 18 =
    // 534, and ColumnWidth of 534 gives back (534 - 18) / 2 - 8 = 250.
    const int twoColumns = 2 * (column + PageMargin) + ColumnGap;
    const int photoWidth = m_ui->PhotoPanel->width();
    // The general page must also fit the general panel and the photo side by side, with a margin
    // on the left, between them and on the right.
    const int general = std::max(twoColumns, widest({m_ui->GeneralPanel}) + photoWidth + 3 * PageMargin);
    // Room for the smallest bottom editor plus its margins: 40 + 16 = 56.
    const int bottom = MemoMinimumHeight + 2 * PageMargin;
    const int generalTop =
        std::max(PanelHeight(m_ui->GeneralPanel, m_ui->PhotoPanel->height()), m_ui->PhotoPanel->height()) + PanelGap;
    m_ui->GeneralTabSheet->setMinimumSize(
        general,
        generalTop + rowHeight(m_ui->SmallPersonalPanel, m_ui->SmallBusinessPanel, SmallPanelsRowHeight) + bottom);
    m_ui->PersonalTabSheet->setMinimumSize(
        twoColumns, rowHeight(m_ui->PersonalAddressGroup, m_ui->PersonalInfoGroup, AddressRowHeight) +
                        rowHeight(m_ui->PhonePanel, m_ui->CustomPersonalPanel, PhoneRowHeight) + bottom);
    m_ui->BusinessTabSheet->setMinimumSize(
        twoColumns, rowHeight(m_ui->CompanyAddressGroup, m_ui->CompanyInfoGroup, AddressRowHeight) +
                        rowHeight(m_ui->BusinessPanel, m_ui->CustomBusinessPanel, PhoneRowHeight) + bottom);
}

void TContactsForm::GeneralTabSheetResize()
{
    QWidget *page = m_ui->GeneralTabSheet;
    // The photo sits at the top right. On a page 600 wide with a 120-wide photo it goes to x 472.
    const int photoLeft = page->width() - PhotoPanelBounds.width() - PageMargin;
    m_ui->PhotoPanel->move(photoLeft, PageMargin);
    const int top = PageMargin;
    const int generalHeight =
        std::max(PanelHeight(m_ui->GeneralPanel, PhotoPanelBounds.height()), m_ui->PhotoPanel->height());
    // The general panel fills the space from the left margin to 8 pixels before the photo (456
    // wide in that example), and is at least as tall as the photo.
    m_ui->GeneralPanel->setGeometry(PageMargin, top, std::max(0, photoLeft - 2 * PageMargin), generalHeight);
    const int below = PlaceRow(m_ui->SmallPersonalPanel, m_ui->SmallBusinessPanel, top + generalHeight + PanelGap,
                               ColumnWidth(page), SmallPanelsRowHeight);
    FillBelow(m_ui->GeneralDBRichViewEdit, page, below);
}

void TContactsForm::PersonalTabSheetResize()
{
    // Two rows of two panels, then the home notes editor takes the rest of the page.
    const int width = ColumnWidth(m_ui->PersonalTabSheet);
    int top = PlaceRow(m_ui->PersonalAddressGroup, m_ui->PersonalInfoGroup, PageMargin, width, AddressRowHeight);
    top = PlaceRow(m_ui->PhonePanel, m_ui->CustomPersonalPanel, top, width, PhoneRowHeight);
    FillBelow(m_ui->PersonalDBMemo, m_ui->PersonalTabSheet, top);
}

void TContactsForm::BusinessTabSheetResize()
{
    // The work page follows the same pattern as the personal page, with its own panels and the
    // work notes editor.
    const int width = ColumnWidth(m_ui->BusinessTabSheet);
    int top = PlaceRow(m_ui->CompanyAddressGroup, m_ui->CompanyInfoGroup, PageMargin, width, AddressRowHeight);
    top = PlaceRow(m_ui->BusinessPanel, m_ui->CustomBusinessPanel, top, width, PhoneRowHeight);
    FillBelow(m_ui->BusinessDBMemo, m_ui->BusinessTabSheet, top);
}

// ---- commands ----

void TContactsForm::QuickActionExecute(QObject *sender)
{
    // Each action reads its number or address from the Personal or Work page's edit, which is
    // bound to the same column as the small edit beside the button. The result is ignored; only
    // QuickWeb shows a message.
    if (sender == PersonalPhoneAction)
        QuickDial(m_ui->PersonalPhoneDBEdit->text());
    else if (sender == PersonalMobileAction)
        QuickDial(m_ui->PersonalMobileDBEdit->text());
    else if (sender == PersonalEmailAction)
        QuickEmail(m_ui->PersonalEmailDBEdit->text());
    else if (sender == PersonalWebAction)
        QuickWeb(m_ui->PersonalWebDBEdit->text());
    else if (sender == BusinessPhoneAction)
        QuickDial(m_ui->BusinessPhoneDBEdit->text());
    else if (sender == BusinessMobileAction)
        QuickDial(m_ui->BusinessMobileDBEdit->text());
    else if (sender == BusinessEmailAction)
        QuickEmail(m_ui->BusinessEmailDBEdit->text());
    else if (sender == BusinessWebAction)
        QuickWeb(m_ui->BusinessWebDBEdit->text());
}

// Contacts are all shown as persons; the company page stays hidden.
void TContactsForm::SwitchToPersonActionExecute(QObject *) {}

void TContactsForm::SwitchToCompanyActionExecute(QObject *) {}

void TContactsForm::AddPhotoActionExecute(QObject *)
{
    // The photo is shown again only when the dialog led to a stored photo.
    if (AddPhotoWithDialog(OpenDialog(), DM->ContactsTable))
        ShowPhoto();
}

void TContactsForm::DeletePhotoActionExecute(QObject *)
{
    // The shown image is cleared first, then the stored photo is deleted.
    m_ui->PhotoImage->clear();
    DeletePhoto(DM->ContactsTable);
}

void TContactsForm::ViewPhotoActionExecute(QObject *)
{
    // With no contact shown there is no photo to view.
    if (!Attached)
        return;
    ShowPhotoForm(MainWindow, OpenDialog());
}

void TContactsForm::PreviewReportActionExecute(QObject *)
{
    // Needs a contact attached and an open table. The report's title is the display name in the
    // list, not a stored value.
    if (Attached && DM->ContactsTable.Active())
        ContactsReportForm->Preview(ReadContactReport(DM->ContactsTable, m_ui->DisplayAsComboBox->currentText()));
}

void TContactsForm::PrintReportActionExecute(QObject *)
{
    if (Attached && DM->ContactsTable.Active())
        ContactsReportForm->Print(ReadContactReport(DM->ContactsTable, m_ui->DisplayAsComboBox->currentText()));
}

void TContactsForm::PhotoImageDblClick(QObject *)
{
    // A stored photo opens the viewer. Without one, the add command runs through its action, so it
    // takes the same path as a menu pick.
    if (HasPhoto(DM->ContactsTable))
        ShowPhotoForm(MainWindow, OpenDialog());
    else
        AddPhotoAction->trigger();
}
