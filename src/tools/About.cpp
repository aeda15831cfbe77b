#include "tools/About.h"

#include "app/MessageTexts.h"
#include "app/Program.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TYetAnotherAboutForm *YetAnotherAboutForm = nullptr;
TAboutForm *AboutForm = nullptr;

namespace {

QFont TahomaFont(int pixelHeight, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QLabel *PanelLabel(QWidget *panel, const QString &name, int top, int height, int textHeight, QColor colour)
{
    auto *label = new QLabel(panel);
    label->setObjectName(name);
    label->setGeometry(0, top, 398, height);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(TahomaFont(textHeight, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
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
    setFixedSize(398, 264);
    setFont(TahomaFont(11, false));

    WhitePanel->setObjectName(QStringLiteral("WhitePanel"));
    WhitePanel->setGeometry(0, 0, 398, 218);
    WhitePanel->setAutoFillBackground(true);
    QPalette white = WhitePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    WhitePanel->setPalette(white);

    TitleLabel = PanelLabel(WhitePanel, QStringLiteral("TitleLabel"), 26, 57, 37, QColor(68, 68, 68));
    TitleLabel->setText(QStringLiteral("Tandrel"));
    TitleLabel2 = PanelLabel(WhitePanel, QStringLiteral("TitleLabel2"), 78, 57, 48, QColor(51, 51, 51));
    // The second line sits under the first, not across it: our fonts are
    // taller than the ones the box was drawn for.
    TitleLabel2->setText(QStringLiteral("for Linux"));
    VersionLabel = PanelLabel(WhitePanel, QStringLiteral("VersionLabel"), 132, 15, 11, QColor(117, 163, 255));
    CopyrightLabel = PanelLabel(WhitePanel, QStringLiteral("CopyrightLabel"), 147, 15, 11, QColor(117, 163, 255));

    auto *line = static_cast<QFrame *>(Bevel4);
    line->setObjectName(QStringLiteral("Bevel4"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 218, 398, 2);

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(159, 230, 90, 28);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TYetAnotherAboutForm::OKButtonClick);

    for (QLabel *label : {TitleLabel, TitleLabel2, VersionLabel, CopyrightLabel})
        Components.RegisterWidget(label, QStringLiteral("TLabel"));
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

void TYetAnotherAboutForm::FormShow()
{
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
    FormShow();
    QDialog::showEvent(event);
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}
