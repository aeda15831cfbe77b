#pragma once

#include "platform/forms/Components.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

class QComboBox;
class QFileDialog;
class QFocusFrame;
class QLabel;
class QMenu;
class QUrl;
namespace db {
class DataSource;
}
class TAction;
class TMainWindowRequests;
class TMenuItem;
class TRichEditActions;
class QAction;
struct TSession;

namespace Ui {
class TContactsForm;
}

class TContactsForm;
extern TContactsForm *ContactsForm;

// The contact card: the editor page of contacts. Its bound controls edit the
// data module's current Contacts row directly; its unbound lists and the
// birthday date write through at once. The main window fills the unbound
// controls on every selection (FillFromCurrentRow).
class TContactsForm : public QWidget {
    Q_OBJECT
public:
    TContactsForm(TSession &session, TMainWindowRequests &mainWindow, QWidget *parent = nullptr);
    ~TContactsForm() override;

    // The card's controls, under the names they have in the form
    // (ui().FirstNameDBEdit); include "editors/ui_Contacts.h" to reach them.
    Ui::TContactsForm &ui() const { return *m_ui; }

    // Fills the unbound controls from the current Contacts row: the display
    // name lists (with the tree node's caption), the salutation and field-kind
    // lists, the photo and the birthday. Writes nothing.
    // The bound controls follow the Contacts rows from here on.
    void FillFromCurrentRow(const QString &caption);
    // Empties the card and lets go of the rows: until the next fill it holds
    // nothing of any contact, however the table moves.
    void Clear();
    // Shows the current row's photo, fitted into the photo panel.
    void ShowPhoto();

    // Life cycle.
    void FormCreate();
    void FormDestroy();
    // Posts the pending edit of the Contacts row when the card loses activation.
    void FormDeactivate();

    // Handlers.
    void DisplayAsComboBoxDropDown();
    void DisplayAsComboBoxChange();
    void DisplayAsCompanyComboBoxDropDown();
    void DisplayAsCompanyComboBoxChange();
    // Every fixed list (salutation and field kinds) writes its index through.
    void ListComboBoxChange(QObject *sender);
    void BirthdayDBCheckBoxClick(QObject *sender);
    void BirthdayDateTimePickerChange(QObject *sender);
    void GeneralTabSheetResize();
    void PersonalTabSheetResize();
    void BusinessTabSheetResize();
    void QuickActionExecute(QObject *sender);
    void SwitchToPersonActionExecute(QObject *sender);
    void SwitchToCompanyActionExecute(QObject *sender);
    void AddPhotoActionExecute(QObject *sender);
    void DeletePhotoActionExecute(QObject *sender);
    void ViewPhotoActionExecute(QObject *sender);
    void PreviewReportActionExecute(QObject *sender);
    void PrintReportActionExecute(QObject *sender);
    void PhotoImageDblClick(QObject *sender);

    // Actions.
    TAction *AddPhotoAction, *DeletePhotoAction, *ViewPhotoAction, *PreviewReportAction, *PrintReportAction;
    TAction *SwitchToPersonAction, *SwitchToCompanyAction;
    TAction *PersonalPhoneAction, *PersonalMobileAction, *PersonalEmailAction, *PersonalWebAction;
    TAction *BusinessPhoneAction, *BusinessMobileAction, *BusinessEmailAction, *BusinessWebAction;
    TMenuItem *PersonTBXItem, *CompanyTBXItem;
    QAction *PersonCompanySeparator;
    QMenu *PopupMenu;
    // Marks the photo while it has the keyboard focus.
    QFocusFrame *PhotoFocusFrame = nullptr;
    TMenuItem *OpenMenuItem, *ClearMenuItem, *ViewMenuItem;
    // The photo dialog, made when first wanted: a file dialog is among the
    // costliest widgets to build, and the card is made at every start.
    QFileDialog *OpenDialog();
    // The Note page's rich-text commands, font boxes and pop-up menu.
    TRichEditActions *RichViewActions;

    // The large symbols drawn behind the panels' fields.
    QLabel *GeneralPanelBackgroundLabel, *SmallPersonalBackgroundLabel, *SmallBusinessBackgroundLabel;
    QLabel *PersonalAddressGroupLabel, *PersonalInfoGroupLabel, *PhoneBackgroundLabel, *CustomPersonalBackgroundLabel;
    QLabel *CompanyAddressBackgroundLabel, *BusinessBackgroundLabel, *CompanyInfoGroupLabel;
    QLabel *CustomBusinessBackgroundLabel;

    // The photo panel's bounds as created; the photo is fitted to its size.
    QRect PhotoPanelBounds;

    TComponents Components;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The photo's menu by the menu key or Shift+F10, and its focus mark.
    bool PhotoPanelKeyboardEvent(QEvent *event);

private:
    TSession &Session;
    TMainWindowRequests &MainWindow;
    QFileDialog *OpenDialogMade = nullptr;
    std::unique_ptr<Ui::TContactsForm> m_ui;

    void CreateActions();
    void CreateBackgroundLabels();
    void ConnectHandlers();
    void BindFields();
    void Attach(db::DataSource *source);
    bool Attached = false;
    void FillLists();
    void NameControls();
    void SetUpLooks();
    void FitFieldLabels();
    void SetNarrowestSizes();
    QList<QComboBox *> KindLists() const;   // the ten custom-field kind lists
    QList<QComboBox *> TypedLists() const;  // every list that takes typed text
    void RegisterComponents();
    void WriteDisplayName(const QString &title);
    void StoreBirthday();
    void FocusChanged(QWidget *old, QWidget *now);

    TWindowRegistration Registration{this, ContactsForm};
};

// The quick commands of a contact, shared with the main window's. An empty
// text does nothing; each returns whether a request was made.
bool QuickDial(const QString &number);
bool QuickEmail(const QString &address);
// Opens http, https and ftp addresses only (a bare host name counts as
// http); a local path or any other scheme is refused.
bool QuickWeb(const QString &address);
// The address QuickWeb would open; an invalid URL when it is refused.
QUrl QuickWebUrl(const QString &address);
