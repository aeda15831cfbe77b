/*
 * Lets the user view and change the program settings held in MainForm->Session.Settings. Every
 * show, FormShow copies the settings into the controls and the window is sized to its translated
 * texts. OK checks the birthday days, then compares each control with its setting and writes back
 * only what differs: to the settings file, to the desktop's autostart list for the startup option,
 * and to the tray or the theme where those apply. The tree font and background buttons skip OK:
 * they change, apply and store their setting at once, so Cancel does not undo them.
 */
#include "tools/Options.h"
#include "tools/ui_Options.h"

#include "app/Main.h"
#include "app/TrayComp.h"
#include "app/TreeView.h"
#include "platform/core/Exception.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/theme/Theme.h"
#include "platform/theme/TreeFont.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TOptionsForm *OptionsForm = nullptr;

namespace {

// The autostart list's key, and the name the program's entry has under it.
const QString RunKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString RunValue = QStringLiteral("Quillmate");
// The size the window was drawn at; a language with longer texts widens it.
constexpr QSize LeastSize(392, 273);

// Stores a changed check box in its setting and the settings file; true when
// it changed.
bool StoreChanged(const QCheckBox *box, bool TProgramSettings::*flag)
{
    // The member pointer picks the same flag both in the comparison and in Write.
    TProgramSettings &settings = MainForm->Session.Settings;
    // No write when unchanged, and false, so callers skip side effects such as the tray update.
    if (box->isChecked() == settings.*flag)
        return false;
    settings.*flag = box->isChecked();
    settings.Write(*MainForm->Session.Program.IniFile, flag);
    return true;
}

}  // namespace

TOptionsForm::TOptionsForm(QWidget *parent)
    // No minimise button: a modal window minimised on its own would leave the
    // main window blocked with nothing on the screen to bring it back.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui::TOptionsForm>())
{
    m_ui->setupUi(this);
    PageControl = m_ui->PageControl;
    GeneralTabSheet = m_ui->GeneralTabSheet;
    LayoutTabSheet = m_ui->LayoutTabSheet;
    StartupWithWindowsCheckBox = m_ui->StartupWithWindowsCheckBox;
    RunMinimizedCheckBox = m_ui->RunMinimizedCheckBox;
    MinimizeToTrayCheckBox = m_ui->MinimizeToTrayCheckBox;
    XMinimizeCheckBox = m_ui->XMinimizeCheckBox;
    ShowTipsOnStartupCheckBox = m_ui->ShowTipsOnStartupCheckBox;
    RemindBirthdayLabel = m_ui->RemindBirthdayLabel;
    RemindBirthdayEdit = m_ui->RemindBirthdayEdit;
    TreeFontButton = m_ui->TreeFontButton;
    TreeBackgroundButton = m_ui->TreeBackgroundButton;
    ThemeLabel = m_ui->ThemeLabel;
    ThemeComboBox = m_ui->ThemeComboBox;
    OKButton = m_ui->OKButton;
    CancelButton = m_ui->CancelButton;

    // Both dialogs are created once, owned by the form, and reused on every click.
    FontDialog = new QFontDialog(this);
    FontDialog->setObjectName(QStringLiteral("FontDialog"));
    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));

    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(); }));
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(TreeFontButton, &QPushButton::clicked, this, Guarded([this] { TreeFontButtonClick(); }));
    connect(TreeBackgroundButton, &QPushButton::clicked, this, Guarded([this] { TreeBackgroundButtonClick(); }));

    for (QCheckBox *box : {StartupWithWindowsCheckBox, RunMinimizedCheckBox, MinimizeToTrayCheckBox, XMinimizeCheckBox,
                           ShowTipsOnStartupCheckBox})
        Components.RegisterWidget(box, QStringLiteral("TCheckBox"));
    Components.RegisterWidget(RemindBirthdayLabel, QStringLiteral("TLabel"));
    Components.RegisterWidget(TreeFontButton, QStringLiteral("TButton"));
    Components.RegisterWidget(TreeBackgroundButton, QStringLiteral("TButton"));
    Components.RegisterWidget(ThemeLabel, QStringLiteral("TLabel"));
    // A tab page has no caption of its own: the translated text goes to the tab, and indexOf is
    // looked up when the text arrives, not at registration.
    for (QWidget *page : {GeneralTabSheet, LayoutTabSheet}) {
        Components.Register(page->objectName(), QStringLiteral("TTabSheet"), [this, page](const QString &text) {
            PageControl->setTabText(PageControl->indexOf(page), text);
        });
    }
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    Components.RegisterWidget(CancelButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
    // Run after registration; the theme list is filled once for the form's life.
    FormCreate();
}

TOptionsForm::~TOptionsForm() = default;

void TOptionsForm::FormCreate()
{
    ThemeComboBox->addItems(ThemeNames());
}

void TOptionsForm::showEvent(QShowEvent *event)
{
    // The controls are filled before the size is taken and before the base class shows the window,
    // so the first frame already holds the current settings.
    FormShow();
    // A fixed size, as large as the texts of the language in use need.
    setFixedSize(LeastSize.expandedTo(sizeHint()));
    QDialog::showEvent(event);
    OKButton->setFocus();
}

void TOptionsForm::FormShow()
{
    StartupWithWindowsCheckBox->setChecked(MainForm->Session.Settings.StartupWithWindows);
    MinimizeToTrayCheckBox->setChecked(MainForm->Session.Settings.MinimizeToTray);
    XMinimizeCheckBox->setChecked(MainForm->Session.Settings.XMinimize);
    RunMinimizedCheckBox->setChecked(MainForm->Session.Settings.RunMinimized);
    ShowTipsOnStartupCheckBox->setChecked(MainForm->Session.Settings.ShowTipsOnStartup);
    ThemeComboBox->setEditText(MainForm->Session.Settings.Theme);
    RemindBirthdayEdit->setText(QString::number(MainForm->Session.Settings.RemindBirthday));
}

bool TOptionsForm::SetStartupWithWindows(bool on)
{
    try {
        TRegistry &registry = *MainForm->Session.Program.Registry;
        // Failures are thrown so that the one catch below reports them all alike.
        if (!registry.OpenKey(RunKey, true))
            throw Exception(QStringLiteral("Cannot open the list of programs started with the desktop"));
        if (on)
            registry.WriteString(RunValue, QCoreApplication::applicationFilePath());
        else
            registry.DeleteValue(RunValue);
        // Read back to confirm: after writing the value must exist, after deleting it must not.
        if (registry.ValueExists(RunValue) != on)
            throw Exception(QStringLiteral("Cannot change the list of programs started with the desktop"));
    } catch (...) {
        TApplication::ShowException(std::current_exception());
        return false;
    }
    return true;
}

void TOptionsForm::OKButtonClick()
{
    // Checked first, so a wrong number applies nothing.
    bool isNumber = false;
    // Trimmed, so " 7 " is taken as 7, while "7d" or an empty edit leaves isNumber false.
    const int birthdayDays = RemindBirthdayEdit->text().trimmed().toInt(&isNumber);
    if (!isNumber)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(RemindBirthdayEdit->text()));

    TMainForm &main = *MainForm;
    // The autostart entry is changed before the setting is stored, and only when the setting
    // differs. If the change fails the setting keeps its old value, so the box shows that value
    // again on the next show.
    if (StartupWithWindowsCheckBox->isChecked() != main.Session.Settings.StartupWithWindows &&
        SetStartupWithWindows(StartupWithWindowsCheckBox->isChecked()))
        StoreChanged(StartupWithWindowsCheckBox, &TProgramSettings::StartupWithWindows);
    StoreChanged(RunMinimizedCheckBox, &TProgramSettings::RunMinimized);
    // The tray learns of the change only when the setting actually changed.
    if (StoreChanged(MinimizeToTrayCheckBox, &TProgramSettings::MinimizeToTray))
        main.TrayComp->SetHide(main.Session.Settings.MinimizeToTray);
    StoreChanged(XMinimizeCheckBox, &TProgramSettings::XMinimize);
    StoreChanged(ShowTipsOnStartupCheckBox, &TProgramSettings::ShowTipsOnStartup);
    // The theme is compared as text, stored, and applied at once to the running program.
    if (ThemeComboBox->currentText() != main.Session.Settings.Theme) {
        main.Session.Settings.Theme = ThemeComboBox->currentText();
        main.Session.Settings.WriteTheme(*main.Session.Program.IniFile);
        ApplyTheme(main.Session.Settings.Theme);
    }
    if (birthdayDays != main.Session.Settings.RemindBirthday) {
        main.Session.Settings.RemindBirthday = birthdayDays;
        main.Session.Settings.WriteRemindBirthday(*main.Session.Program.IniFile);
    }
    // Reached only when nothing above threw; every changed setting is stored by now.
    accept();
}

void TOptionsForm::CancelButtonClick()
{
    reject();
}

void TOptionsForm::TreeFontButtonClick()
{
    // The dialog opens on the current tree font; anything but Accepted leaves the setting
    // untouched.
    FontDialog->setCurrentFont(ToQFont(MainForm->Session.Settings.TreeFont));
    if (ShowModal(FontDialog) != QDialog::Accepted)
        return;
    MainForm->Session.Settings.TreeFont =
        TreeFontFromQFont(FontDialog->currentFont(), MainForm->Session.Settings.TreeFont);
    // Applied and stored at once rather than on OK, so Cancel on this window does not undo it.
    MainForm->ApplyAndStoreTreeFont();
}

void TOptionsForm::TreeBackgroundButtonClick()
{
    ColorDialog->setCurrentColor(ColorFromVcl(MainForm->Session.Settings.TreeBackgroundColor, palette()));
    if (ShowModal(ColorDialog) != QDialog::Accepted)
        return;
    // Applied in place: the page the pane shows stays shown.
    MainForm->Session.Settings.TreeBackgroundColor = ColorToVcl(ColorDialog->currentColor());
    // The colour is applied and stored by the same call as the font, without waiting for OK.
    MainForm->ApplyAndStoreTreeFont();
}
