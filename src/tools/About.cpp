#include "tools/About.h"

#include "app/MessageTexts.h"
#include "app/Program.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TYetAnotherAboutForm *YetAnotherAboutForm = nullptr;
TAboutForm *AboutForm = nullptr;

namespace {

// In pixels, as the box was drawn.
constexpr int ClientWidth = 398;
constexpr int ClientHeight = 264;
constexpr int PanelHeight = 218;
constexpr int TextHeight = 11;
// The OK button sits below the 2-pixel line at PanelHeight 218 and ends at 258, inside the
// 264-pixel client height.
constexpr QRect OKButtonPlace(159, 230, 90, 28);

// One centred line of the white panel.
struct TPanelLine {
    // Top and Height place the label across the full client width; TextHeight is the font's pixel
    // size, not the label's.
    int Top;
    int Height;
    int TextHeight;
    QRgb Colour;
};
constexpr QRgb LightBlue = qRgb(117, 163, 255);
constexpr TPanelLine TitleLine{26, 57, 37, qRgb(68, 68, 68)};
constexpr TPanelLine SubtitleLine{78, 57, 48, qRgb(51, 51, 51)};
constexpr TPanelLine VersionLine{132, 15, TextHeight, LightBlue};
constexpr TPanelLine CopyrightLine{147, 15, TextHeight, LightBlue};

QFont TahomaFont(int pixelHeight, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QLabel *PanelLabel(QWidget *panel, const QString &name, const TPanelLine &line)
{
    auto *label = new QLabel(panel);
    label->setObjectName(name);
    label->setGeometry(0, line.Top, ClientWidth, line.Height);
    label->setAlignment(Qt::AlignCenter);
    // Each label replaces the dialog's regular Tahoma with a bold one at the line's pixel size,
    // and sets its text colour through the palette's WindowText role.
    label->setFont(TahomaFont(line.TextHeight, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(line.Colour));
    label->setPalette(palette);
    return label;
}

}  // namespace

TYetAnotherAboutForm::TYetAnotherAboutForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , WhitePanel(new QWidget(this))
    , Bevel4(new QFrame(this))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("YetAnotherAboutForm"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(TahomaFont(TextHeight, false));

    WhitePanel->setObjectName(QStringLiteral("WhitePanel"));
    WhitePanel->setGeometry(0, 0, ClientWidth, PanelHeight);
    // Without auto-fill the palette's white Window colour would not be painted behind the labels.
    WhitePanel->setAutoFillBackground(true);
    QPalette white = WhitePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    WhitePanel->setPalette(white);

    TitleLabel = PanelLabel(WhitePanel, QStringLiteral("TitleLabel"), TitleLine);
    TitleLabel->setText(QStringLiteral("Tandrel"));
    TitleLabel2 = PanelLabel(WhitePanel, QStringLiteral("TitleLabel2"), SubtitleLine);
    // The second line sits under the first, not across it: our fonts are
    // taller than the ones the box was drawn for.
    TitleLabel2->setText(QStringLiteral("for Linux"));
    VersionLabel = PanelLabel(WhitePanel, QStringLiteral("VersionLabel"), VersionLine);
    CopyrightLabel = PanelLabel(WhitePanel, QStringLiteral("CopyrightLabel"), CopyrightLine);

    // The cast holds because Bevel4 was made as a QFrame in the initialiser list.
    auto *line = static_cast<QFrame *>(Bevel4);
    line->setObjectName(QStringLiteral("Bevel4"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, PanelHeight, ClientWidth, 2);

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(OKButtonPlace);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TYetAnotherAboutForm::OKButtonClick);

    for (QLabel *label : {TitleLabel, TitleLabel2, VersionLabel, CopyrightLabel})
        Components.RegisterWidget(label, QStringLiteral("TLabel"));
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

void TYetAnotherAboutForm::FormShow()
{
    // Joins the version word, a space, VersionText, " (", the build word, a space, BuildText and
    // ")". The words come from MessageString, so reading them at show time picks up the current
    // language.
    VersionLabel->setText(MessageString(&TMessageTexts::VersionString) + u' ' + SharedProgram()->VersionText +
                          QStringLiteral(" (") + MessageString(&TMessageTexts::BuildString) + u' ' +
                          SharedProgram()->BuildText + u')');
    CopyrightLabel->setText(SharedProgram()->LegalCopyright);
    OKButton->setFocus();
}

void TYetAnotherAboutForm::OKButtonClick()
{
    accept();
}

void TYetAnotherAboutForm::showEvent(QShowEvent *event)
{
    // The texts are filled before the base class shows the dialog, so it never appears with stale
    // texts.
    FormShow();
    QDialog::showEvent(event);
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}
