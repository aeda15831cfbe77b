/*
 * Builds a fixed-size, always-on-top appointment dialog. It holds a white sunken panel with a
 * clock picture, bold time and date labels and a memo, plus an OK button that closes the dialog.
 * Each constructor stores itself in the global ShowAlarmsForm. PlaceCascaded offsets a form from
 * the screen centre by the count of other visible alarm forms, so stacked reminders stay apart.
 * DeleteAll deletes every top-level alarm form.
 */
#include "app/ShowAlarms.h"

#include "app/Main.h"
#include "platform/forms/Application.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

// Each constructor sets this, so it points at the form built most recently.
TShowAlarmsForm *ShowAlarmsForm = nullptr;

namespace {
constexpr int ClientWidth = 412;
constexpr int ClientHeight = 223;
constexpr int ClockSize = 70;
// The form's places, in pixels as the form was drawn.
constexpr QRect PanelPlace(8, 8, 396, 170);
// These label places are relative to LeftPanel, not to the form, because the labels are the
// panel's children.
constexpr QRect TimeLabelPlace(90, 12, 296, 26);
constexpr QRect DateLabelPlace(90, 42, 296, 26);
constexpr QRect MemoPlace(9, 82, 378, 80);
constexpr QSize ButtonSize(75, 27);
// The time and the date stand out from the memo below them.
constexpr qreal HeadingScale = 1.5;

// Without a main window, the path has no folder in front. A file that fails to load gives a null
// pixmap, which is returned unscaled and leaves the label empty. Otherwise the picture is fitted
// into 64 by 64 pixels inside the 70-pixel label, keeping its aspect.
QPixmap ClockPicture()
{
    const QString path =
        (MainForm ? MainForm->Session.Program.ExeDir : QString()) + QStringLiteral("icons/64/clock.png");
    const QPixmap picture(path);
    return picture.isNull()
               ? picture
               : picture.scaled(ClockSize - 6, ClockSize - 6, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

TShowAlarmsForm::TShowAlarmsForm(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , LeftPanel(new QFrame(this))
    , ClockImage(new QLabel(LeftPanel))
    , TimeLabel(new QLabel(LeftPanel))
    , DateLabel(new QLabel(LeftPanel))
    , Memo(new QPlainTextEdit(LeftPanel))
{
    ShowAlarmsForm = this;
    setObjectName(QStringLiteral("ShowAlarmsForm"));
    setWindowTitle(QStringLiteral("Appointment"));
    setFixedSize(ClientWidth, ClientHeight);
    // Centres the form on the primary screen. Without a screen, the form keeps its default place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // LeftPanel was created as a QFrame in the initializer list, which makes this static_cast
    // valid.
    auto *panel = static_cast<QFrame *>(LeftPanel);
    panel->setObjectName(QStringLiteral("LeftPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    // Base is set white as well as Window, so the panel's children that inherit this palette also
    // draw on white.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    panel->setPalette(white);
    panel->setGeometry(PanelPlace);

    ClockImage->setObjectName(QStringLiteral("ClockImage"));
    ClockImage->setGeometry(6, 6, ClockSize, ClockSize);
    ClockImage->setAlignment(Qt::AlignCenter);
    ClockImage->setPixmap(ClockPicture());
    QFont bold = font();
    bold.setBold(true);
    // The heading font is 1.5 times the form's font. For example, 9 points becomes 13.5.
    bold.setPointSizeF(bold.pointSizeF() * HeadingScale);
    for (QLabel *label : {TimeLabel, DateLabel}) {
        label->setFont(bold);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    TimeLabel->setGeometry(TimeLabelPlace);
    DateLabel->setObjectName(QStringLiteral("DateLabel"));
    DateLabel->setGeometry(DateLabelPlace);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setGeometry(MemoPlace);
    Memo->setAccessibleName(QStringLiteral("Appointment"));

    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->resize(ButtonSize);
    // Centres the button along the bottom edge. That gives x = (412 − 75) / 2 = 168 and y = 223 −
    // 27 − 10 = 186.
    OKButton->move((ClientWidth - OKButton->width()) / 2, ClientHeight - OKButton->height() - 10);
    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(OKButton); }));

    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

void TShowAlarmsForm::OKButtonClick(QObject *)
{
    close();
}

void TShowAlarmsForm::PlaceCascaded()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    constexpr int Step = 28;
    int shown = 0;
    // Only other alarm forms that are visible count, so hidden ones free their slot.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && qobject_cast<TShowAlarmsForm *>(window) && window->isVisible())
            ++shown;
    const QRect area = screen->availableGeometry();
    const QPoint start = area.center() - rect().center();
    // The room is whichever of the right and bottom gaps is smaller after placing the form at
    // start. Take a 1920 by 1040 area at 0,0: start is (959 − 205, 519 − 111) = (754, 408). The
    // right gap is 1919 − 754 − 412 = 753 and the bottom gap is 1039 − 408 − 223 = 408, so room is
    // 408 and steps is 408 / 28 + 1 = 15.
    const int room = std::min(area.right() - start.x() - width(), area.bottom() - start.y() - height());
    // With a screen smaller than the form, room is negative and steps becomes 1, so every form
    // goes at start.
    const int steps = std::max(room / Step, 0) + 1;
    // The offset wraps through shown % steps. With 16 other forms and 15 steps, the new form sits
    // one step, 28 pixels, down and right of centre.
    move(start + QPoint(Step, Step) * (shown % steps));
}

void TShowAlarmsForm::DeleteAll()
{
    // topLevelWidgets returns a copy of the list, so deleting during the loop is allowed. Every
    // alarm form goes, visible or not.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (qobject_cast<TShowAlarmsForm *>(window))
            delete window;
}
