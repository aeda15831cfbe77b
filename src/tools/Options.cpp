#include "tools/Options.h"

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
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TOptionsForm *OptionsForm = nullptr;

namespace {

const QString Options = QStringLiteral("Options");
const QString RunKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString RunValue = QStringLiteral("Quillmate");

QCheckBox *OptionBox(QWidget *page, const char *name, const char *caption)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), page);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Stores a changed check box in its member and its key; true when it changed.
bool StoreChanged(const QCheckBox *box, bool &member, const char *key)
{
    if (box->isChecked() == member)
        return false;
    member = box->isChecked();
    MainForm->IniFile->WriteBool(Options, QString::fromLatin1(key), member);
    return true;
}

}  // namespace

TOptionsForm::TOptionsForm(QWidget *parent)
    // No minimise button: a modal window minimised on its own would leave the
    // main window blocked with nothing on the screen to bring it back.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , PageControl(new QTabWidget(this))
    , GeneralTabSheet(new QWidget)
    , LayoutTabSheet(new QWidget)
    , StartupWithWindowsCheckBox(OptionBox(GeneralTabSheet, "StartupWithWindowsCheckBox", "Startup with Windows"))
    , RunMinimizedCheckBox(OptionBox(GeneralTabSheet, "RunMinimizedCheckBox", "Run minimized"))
    , MinimizeToTrayCheckBox(OptionBox(GeneralTabSheet, "MinimizeToTrayCheckBox", "Minimize to tray"))
    , XMinimizeCheckBox(OptionBox(GeneralTabSheet, "XMinimizeCheckBox", "Minimize instead of close when X is pressed"))
    , ShowTipsOnStartupCheckBox(OptionBox(GeneralTabSheet, "ShowTipsOnStartupCheckBox", "Show Tips on Start-up"))
    , RemindBirthdayLabel(new QLabel(QStringLiteral("Remind about Contact Birthday before [days]:"), GeneralTabSheet))
    , RemindBirthdayEdit(new QLineEdit(QStringLiteral("2"), GeneralTabSheet))
    , TreeFontButton(new QPushButton(QStringLiteral("Set Tree Font"), LayoutTabSheet))
    , TreeBackgroundButton(new QPushButton(QStringLiteral("Set Tree Background Color"), LayoutTabSheet))
    , ThemeLabel(new QLabel(QStringLiteral("Application Theme"), LayoutTabSheet))
    , ThemeComboBox(new QComboBox(LayoutTabSheet))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
    , FontDialog(new QFontDialog(this))
    , ColorDialog(new QColorDialog(this))
{
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));

    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(GeneralTabSheet, QStringLiteral("General"));
    PageControl->addTab(LayoutTabSheet, QStringLiteral("View"));
    GeneralTabSheet->setObjectName(QStringLiteral("GeneralTabSheet"));
    LayoutTabSheet->setObjectName(QStringLiteral("LayoutTabSheet"));

    RemindBirthdayLabel->setObjectName(QStringLiteral("RemindBirthdayLabel"));
    QFont bold = RemindBirthdayLabel->font();
    bold.setBold(true);
    RemindBirthdayLabel->setFont(bold);
    QPalette red = RemindBirthdayLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    RemindBirthdayLabel->setPalette(red);
    RemindBirthdayLabel->setBuddy(RemindBirthdayEdit);
    RemindBirthdayEdit->setObjectName(QStringLiteral("RemindBirthdayEdit"));
    RemindBirthdayEdit->setMaximumWidth(80);
    auto *general = new QVBoxLayout(GeneralTabSheet);
    for (QCheckBox *box : {StartupWithWindowsCheckBox, RunMinimizedCheckBox, MinimizeToTrayCheckBox, XMinimizeCheckBox,
                           ShowTipsOnStartupCheckBox})
        general->addWidget(box);
    general->addSpacing(8);
    general->addWidget(RemindBirthdayLabel);
    general->addWidget(RemindBirthdayEdit);
    general->addStretch();

    TreeFontButton->setObjectName(QStringLiteral("TreeFontButton"));
    TreeBackgroundButton->setObjectName(QStringLiteral("TreeBackgroundButton"));
    ThemeLabel->setObjectName(QStringLiteral("ThemeLabel"));
    ThemeLabel->setBuddy(ThemeComboBox);
    ThemeComboBox->setObjectName(QStringLiteral("ThemeComboBox"));
    ThemeComboBox->setEditable(true);
    ThemeComboBox->setInsertPolicy(QComboBox::NoInsert);
    auto *layout = new QVBoxLayout(LayoutTabSheet);
    layout->addWidget(TreeFontButton);
    layout->addWidget(TreeBackgroundButton);
    layout->addSpacing(8);
    layout->addWidget(ThemeLabel);
    layout->addWidget(ThemeComboBox);
    layout->addStretch();

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    FontDialog->setObjectName(QStringLiteral("FontDialog"));
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
    auto *buttons = ButtonRow({OKButton, CancelButton});
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl, 1);
    main->addLayout(buttons);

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
    for (QWidget *page : {GeneralTabSheet, LayoutTabSheet}) {
        Components.Register(page->objectName(), QStringLiteral("TTabSheet"), [this, page](const QString &text) {
            PageControl->setTabText(PageControl->indexOf(page), text);
        });
    }
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    Components.RegisterWidget(CancelButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
    FormCreate();
}

TOptionsForm::~TOptionsForm()
{
    UnregisterTranslatableWindow(this);
}

void TOptionsForm::FormCreate()
{
    ThemeComboBox->addItems(ThemeNames());
}

void TOptionsForm::showEvent(QShowEvent *event)
{
    FormShow();
    // A fixed size, as large as the texts of the language in use need.
    setFixedSize(QSize(392, 273).expandedTo(sizeHint()));
    QDialog::showEvent(event);
    OKButton->setFocus();
}

void TOptionsForm::FormShow()
{
    StartupWithWindowsCheckBox->setChecked(MainForm->StartupWithWindows);
    MinimizeToTrayCheckBox->setChecked(MainForm->MinimizeToTray);
    XMinimizeCheckBox->setChecked(MainForm->XMinimize);
    RunMinimizedCheckBox->setChecked(MainForm->RunMinimized);
    ShowTipsOnStartupCheckBox->setChecked(MainForm->ShowTipsOnStartup);
    ThemeComboBox->setEditText(MainForm->Theme);
    RemindBirthdayEdit->setText(QString::number(MainForm->RemindBirthday));
}

bool TOptionsForm::SetStartupWithWindows(bool on)
{
    try {
        TRegistry &registry = *MainForm->Registry;
        if (!registry.OpenKey(RunKey, true))
            throw Exception(QStringLiteral("Cannot open the list of programs started with the desktop"));
        if (on)
            registry.WriteString(RunValue, QCoreApplication::applicationFilePath());
        else
            registry.DeleteValue(RunValue);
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
    const int birthdayDays = RemindBirthdayEdit->text().trimmed().toInt(&isNumber);
    if (!isNumber)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(RemindBirthdayEdit->text()));

    TMainForm &main = *MainForm;
    if (StartupWithWindowsCheckBox->isChecked() != main.StartupWithWindows &&
        SetStartupWithWindows(StartupWithWindowsCheckBox->isChecked()))
        StoreChanged(StartupWithWindowsCheckBox, main.StartupWithWindows, "StartupWithWindows");
    StoreChanged(RunMinimizedCheckBox, main.RunMinimized, "RunMinimized");
    if (StoreChanged(MinimizeToTrayCheckBox, main.MinimizeToTray, "MinimizeToTray"))
        main.TrayComp->SetHide(main.MinimizeToTray);
    StoreChanged(XMinimizeCheckBox, main.XMinimize, "XMinimize");
    StoreChanged(ShowTipsOnStartupCheckBox, main.ShowTipsOnStartup, "ShowTipsOnStartup");
    if (ThemeComboBox->currentText() != main.Theme) {
        main.Theme = ThemeComboBox->currentText();
        main.IniFile->WriteString(QStringLiteral("General"), QStringLiteral("Theme"), main.Theme);
        ApplyTheme(main.Theme);
    }
    if (birthdayDays != main.RemindBirthday) {
        main.RemindBirthday = birthdayDays;
        main.IniFile->WriteString(Options, QStringLiteral("RemindBirthday"), QString::number(birthdayDays));
    }
    accept();
}

void TOptionsForm::CancelButtonClick()
{
    reject();
}

void TOptionsForm::TreeFontButtonClick()
{
    FontDialog->setCurrentFont(ToQFont(MainForm->TreeFont));
    if (ShowModal(FontDialog) != QDialog::Accepted)
        return;
    MainForm->TreeFont = TreeFontFromQFont(FontDialog->currentFont(), MainForm->TreeFont);
    MainForm->ApplyAndStoreTreeFont();
}

void TOptionsForm::TreeBackgroundButtonClick()
{
    ColorDialog->setCurrentColor(ColorFromVcl(MainForm->TreeBackgroundColor, palette()));
    if (ShowModal(ColorDialog) != QDialog::Accepted)
        return;
    // Applied in place: the page the pane shows stays shown.
    MainForm->TreeBackgroundColor = ColorToVcl(ColorDialog->currentColor());
    MainForm->ApplyAndStoreTreeFont();
}
