/*
 * Builds the small frameless, always-on-top "Please wait..." window at fixed pixel places and
 * holds the scopes that show it. WaitWindowScope centres the window on the primary screen, shows
 * it, forces it to be drawn and closes it when the scope ends. Its Cursor member is built before
 * the scope's constructor runs and destroyed after its destructor. The wait cursor therefore comes
 * before the window shows and goes after the window closes. WaitCursorScope pairs one override of
 * the cursor with one restore.
 */
#include "tools/Wait.h"

#include "app/Program.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>

// Stays null until the window is created; until then the window scope shows only the cursor.
TWaitForm *WaitForm = nullptr;

namespace {
// In pixels, as the window was drawn.
constexpr QSize ClientSize(292, 86);
// Insets the bevel 2 pixels inside the white panel.
constexpr QRect BevelPlace(2, 2, 289, 83);
constexpr QRect ImagePlace(10, 10, 64, 64);
constexpr QPoint LabelPosition(110, 27);
constexpr int TextHeight = 11;
constexpr int LabelTextHeight = 21;
constexpr QRgb LabelColour = qRgb(117, 163, 255);
}  // namespace

// Tool and WindowDoesNotAcceptFocus keep the focus in the window doing the work.
TWaitForm::TWaitForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , WhitePanel(new QWidget(this))
    , WaitBevel(new QFrame(WhitePanel))
    , WaitImage(new QLabel(WhitePanel))
    , WaitLabel(new QLabel(QStringLiteral("Please wait..."), WhitePanel))
{
    setObjectName(QStringLiteral("WaitForm"));
    setWindowTitle(QStringLiteral("Please wait..."));
    // Showing the window does not activate it or take activation from the working window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(ClientSize);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(TextHeight);
    setFont(tahoma);

    WhitePanel->setObjectName(QStringLiteral("WhitePanel"));
    // rect() is read after setFixedSize, so the panel covers the whole window.
    WhitePanel->setGeometry(rect());
    WhitePanel->setAutoFillBackground(true);
    QPalette white = WhitePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    WhitePanel->setPalette(white);

    WaitBevel->setObjectName(QStringLiteral("WaitBevel"));
    WaitBevel->setFrameShape(QFrame::Box);
    WaitBevel->setFrameShadow(QFrame::Sunken);
    WaitBevel->setGeometry(BevelPlace);

    WaitImage->setObjectName(QStringLiteral("WaitImage"));
    WaitImage->setGeometry(ImagePlace);
    // Without a shared program the path is empty, the pixmap is null and the image shows blank.
    WaitImage->setPixmap(
        QPixmap(SharedProgram() ? SharedProgram()->ExeDir + QStringLiteral("icons/64/wait.png") : QString()));

    WaitLabel->setObjectName(QStringLiteral("WaitLabel"));
    QFont big = tahoma;
    big.setPixelSize(LabelTextHeight);
    big.setBold(true);
    WaitLabel->setFont(big);
    QPalette blue = WaitLabel->palette();
    blue.setColor(QPalette::WindowText, QColor(LabelColour));
    WaitLabel->setPalette(blue);
    WaitLabel->move(LabelPosition);
    // Sized after the bold 21-pixel font is set, so the label fits its text.
    WaitLabel->adjustSize();

    Components.RegisterWidget(WaitLabel, QStringLiteral("TLabel"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

WaitWindowScope::WaitWindowScope()
{
    if (!WaitForm)
        return;
    // Subtracting the window's own centre from the screen's centre puts the two centres together.
    // Without a primary screen the window stays where it was.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        WaitForm->move(screen->availableGeometry().center() - WaitForm->rect().center());
    // Sized again at each showing, because the label text may have been translated since
    // construction.
    WaitForm->WaitLabel->adjustSize();
    WaitForm->show();
    // Drawn before the work starts: the window is not redrawn while it runs.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // repaint draws at once rather than scheduling a later paint.
    WaitForm->repaint();
}

WaitWindowScope::~WaitWindowScope()
{
    // The cursor is restored after this body, when the Cursor member is destroyed.
    if (WaitForm)
        WaitForm->close();
}

WaitCursorScope::WaitCursorScope()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursorScope::~WaitCursorScope()
{
    // Each restore undoes one override, so nested scopes unwind in order.
    QApplication::restoreOverrideCursor();
}
