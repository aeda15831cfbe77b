/*
 * Shows one tip from the "Tips.txt" file in the program folder at each showing and at each Next
 * Tip. The number of the tip to show is kept as "TipNumber" in the Options section of the
 * session's settings file. ShowNextTip shows the tip at that number, after TipToShow brings it
 * back into range, and stores the next number. showEvent and hideEvent set Session.TipWindowOpen
 * to 1 and 0. OK writes the start-up check box back to the settings only when it changed. HasTips
 * tells whether the file has any non-blank tip.
 */
#include "tools/Tip.h"

#include "app/Session.h"
#include "platform/ini/IniFile.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

// Stays null until the tip window is created and assigned.
TTipForm *TipForm = nullptr;

namespace {
// One section name shared by the read and the write of the counter, so both go to the same key.
const QString Options = QStringLiteral("Options");
// In pixels, as the window was drawn.
constexpr QSize ClientSize(348, 222);
// The white tip area gets this fixed height; the bevel and button row share the rest of the fixed
// window height.
constexpr int PanelHeight = 180;
}

int TipToShow(int storedNumber, int tipsCount)
{
    // The casts to unsigned turn a negative number into a huge one, so one comparison rejects both
    // ends. With 5 tips: 3 gives 3, 5 gives 0, and -1 becomes 4294967295, which gives 0. With no
    // tips every number gives 0.
    return unsigned(storedNumber) < unsigned(tipsCount) ? storedNumber : 0;
}

TTipForm::TTipForm(TSession &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , WhitePanel(new QWidget(this))
    , WebBrowser(new QTextBrowser(WhitePanel))
    , LumbraImage(new QLabel(WhitePanel))
    , ShowTipsOnStartupCheckBox(new QCheckBox(QStringLiteral("Show Tips on Start-up"), this))
    , NextTipButton(new QPushButton(QStringLiteral("Next Tip"), this))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , Session(session)
{
    setObjectName(QStringLiteral("TipForm"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    // setFixedSize keeps the window from being resized.
    setFixedSize(ClientSize);

    WhitePanel->setObjectName(QStringLiteral("WhitePanel"));
    // Without auto-fill, the palette's white Window colour would not be painted behind the panel.
    WhitePanel->setAutoFillBackground(true);
    QPalette white = WhitePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    WhitePanel->setPalette(white);
    WhitePanel->setFixedHeight(PanelHeight);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    WebBrowser->setFrameShape(QFrame::NoFrame);
    // Clicking a link in a tip leaves the tip showing instead of navigating inside the browser.
    WebBrowser->setOpenLinks(false);
    WebBrowser->setAccessibleName(QStringLiteral("Tip"));
    LumbraImage->setObjectName(QStringLiteral("LumbraImage"));
    // The image is hidden and never placed in a layout.
    LumbraImage->hide();
    auto *panelLayout = new QVBoxLayout(WhitePanel);
    panelLayout->setContentsMargins(16, 16, 16, 8);
    panelLayout->addWidget(WebBrowser);

    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    ShowTipsOnStartupCheckBox->setObjectName(QStringLiteral("ShowTipsOnStartupCheckBox"));
    NextTipButton->setObjectName(QStringLiteral("NextTipButton"));
    // Keeps Enter going to OK, the default button, even when Next Tip has the focus.
    NextTipButton->setAutoDefault(false);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 8);
    buttons->addWidget(ShowTipsOnStartupCheckBox);
    buttons->addStretch();
    buttons->addWidget(NextTipButton);
    buttons->addWidget(OKButton);
    auto *layout = new QVBoxLayout(this);
    // With no margins, the white panel reaches the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WhitePanel);
    layout->addWidget(bevel);
    layout->addLayout(buttons);

    connect(NextTipButton, &QPushButton::clicked, this, [this] { NextTipButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });

    for (QWidget *widget : {static_cast<QWidget *>(ShowTipsOnStartupCheckBox), static_cast<QWidget *>(NextTipButton),
                            static_cast<QWidget *>(OKButton)})
        Components.RegisterWidget(widget, widget == ShowTipsOnStartupCheckBox ? QStringLiteral("TCheckBox")
                                                                              : QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
    // Clears TipWindowOpen before the first showing.
    FormCreate();
}

void TTipForm::FormCreate()
{
    Session.TipWindowOpen = 0;
}

void TTipForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TTipForm::hideEvent(QHideEvent *event)
{
    FormClose();
    QDialog::hideEvent(event);
}

void TTipForm::FormShow()
{
    // The check box is reloaded from the settings at each showing, so a change left by closing
    // without OK does not carry over. Each showing also advances the counter.
    Session.TipWindowOpen = 1;
    LumbraImage->hide();
    ShowTipsOnStartupCheckBox->setChecked(Session.Settings.ShowTipsOnStartup);
    ShowNextTip();
}

void TTipForm::FormClose()
{
    Session.TipWindowOpen = 0;
}

void TTipForm::NextTipButtonClick()
{
    ShowNextTip();
}

void TTipForm::OKButtonClick()
{
    // Closing by Escape or the title bar rejects the dialog and writes nothing. Only OK with a
    // changed box writes.
    if (ShowTipsOnStartupCheckBox->isChecked() != Session.Settings.ShowTipsOnStartup) {
        Session.Settings.ShowTipsOnStartup = ShowTipsOnStartupCheckBox->isChecked();
        // The member pointer names the one setting that is written to the settings file.
        Session.Settings.Write(*Session.Program.IniFile, &TProgramSettings::ShowTipsOnStartup);
    }
    accept();
}

namespace {
// The count the file states, but never more than the tips it holds: a
// damaged count would otherwise have every number up to it looked up.
int TipsCount(const TIniFile &tips)
{
    // A missing count reads as 0, so no tips are used.
    const int stated = tips.ReadInteger(QStringLiteral("General"), QStringLiteral("TipsCount"), 0);
    // Example: a stated count of 1000 over a Tips section with 12 keys gives 12.
    return int(std::min<qsizetype>(stated, tips.ReadSection(QStringLiteral("Tips")).size()));
}
}  // namespace

bool TTipForm::HasTips() const
{
    // The file is read afresh at each call, so edits to it take effect without a restart.
    const TIniFile tips(Session.Program.ExeDir + QStringLiteral("Tips.txt"));
    const int count = TipsCount(tips);
    // Blank tips are skipped; the first non-blank one answers true.
    for (int number = 0; number < count; ++number)
        if (!tips.ReadString(QStringLiteral("Tips"), QStringLiteral("Tip%1").arg(number), QString())
                 .trimmed()
                 .isEmpty())
            return true;
    return false;
}

void TTipForm::ShowNextTip()
{
    const TIniFile tips(Session.Program.ExeDir + QStringLiteral("Tips.txt"));
    const int count = TipsCount(tips);
    const int number = TipToShow(Session.Program.IniFile->ReadInteger(Options, QStringLiteral("TipNumber"), 0), count);
    // A missing key gives an empty string, and the page shows empty.
    const QString tip = tips.ReadString(QStringLiteral("Tips"), QStringLiteral("Tip%1").arg(number), QString());
    // The tip text is put in as markup, so any tags it holds take effect.
    WebBrowser->setHtml(QStringLiteral("<html><body bgcolor=white leftmargin=0 topmargin=0 rightmargin=0 "
                                       "bottommargin=0><font face=\"verdana, tahoma\" size=2 color=#0091FF><p>") +
                        tip + QStringLiteral("</p></font></body></html>"));
    // Stores the following number. With 3 tips the window shows 0, 1, 2, then stores 3, which
    // TipToShow turns back into 0.
    Session.Program.IniFile->WriteInteger(Options, QStringLiteral("TipNumber"), number + 1);
}
