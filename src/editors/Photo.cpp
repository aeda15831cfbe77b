#include "editors/Photo.h"
#include "app/TreeView.h"

#include "app/MainWindowRequests.h"
#include "app/MessageTexts.h"
#include "editors/Contacts.h"
#include "platform/db/DataSet.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/WindowFrame.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

TPhotoForm *PhotoForm = nullptr;

namespace {

// The open dialog's least size, its places and files panes, and its name
// column in letters.
constexpr QSize OpenDialogLeastSize(820, 500);
constexpr int PlacesPaneWidth = 170;
constexpr int FilesPaneWidth = 650;
constexpr int NameColumnLetters = 20;

QString ErrorCaption()
{
    return MessageString(&TMessageTexts::ErrorString);
}

}  // namespace

// ---- the card's photo panel and dialog ----

QSize PhotoBox(QSize panel)
{
    return panel - QSize(4, 4);
}

void SetUpPhotoOpenDialog(QFileDialog *dialog)
{
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("Graphic files (*.jpg *.jpeg *.bmp)"), QStringLiteral("All files (*)")});
    // Room for the places beside the files and for whole dates.
    dialog->resize(std::max(dialog->width(), OpenDialogLeastSize.width()),
                   std::max(dialog->height(), OpenDialogLeastSize.height()));
    if (auto *places = dialog->findChild<QSplitter *>(QStringLiteral("splitter")))
        places->setSizes({PlacesPaneWidth, FilesPaneWidth});
    if (auto *files = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics = files->fontMetrics();
        files->header()->resizeSection(0, metrics.horizontalAdvance(QStringLiteral("M")) * NameColumnLetters);
        files->header()->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("JPEG Image ")) + 16);
        files->header()->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("12 Dec 2026 17:09:00 ")) + 24);
    }
}

bool AddPhotoWithDialog(QFileDialog *dialog, db::DataSet &contacts)
{
    // Each run starts in the folder of the last one with an empty name box:
    // a name typed now must not be appended to the last full path.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    const int result = ShowModal(dialog);
    // The name box's completer may still show its list over the card.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        if (completer->popup())
            completer->popup()->hide();
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    // The next run starts where this one ended, whatever was typed.
    dialog->setDirectory(QFileInfo(dialog->selectedFiles().constFirst()).absolutePath());
    QString error;
    if (AddPhotoFromFile(contacts, dialog->selectedFiles().constFirst(), &error))
        return true;
    MessageDlg(error, ErrorCaption(), TMsgDlgType::mtError, mbOK);
    return false;
}

// ---- the viewer ----

namespace {

// The viewer's client area: the toolbar, the photo panel below it, and a
// strip for the OK button.
constexpr int ToolbarHeight = 27;
constexpr int ButtonStripHeight = 40;
constexpr int ButtonBottomMargin = 8;
// The panel's bevels take 3 pixels in each direction.
constexpr int PanelExtra = 3;
// Narrow photos still leave room for the toolbar, the OK button and the
// caption, which the window manager shows beside its own buttons.
constexpr int MinimumClientWidth = 120;
constexpr int FrameButtonsWidth = 120;
constexpr QSize OKButtonSize(75, 25);
// Where no screen is known: a small one.
constexpr QRect FallbackScreenArea(0, 0, 1024, 768);

int MinimumWidth(const QWidget *window, const QToolBar *toolbar)
{
    const int caption = QFontMetrics(QApplication::font()).horizontalAdvance(window->windowTitle()) * 3 / 2;
    return std::max({MinimumClientWidth, toolbar->sizeHint().width(), caption + FrameButtonsWidth});
}

db::DataSet &Contacts()
{
    return DM->ContactsTable;
}

QIcon MainImage(const TMainWindowRequests &mainWindow, int index)
{
    const TImageList *images = mainWindow.Images();
    return images ? images->Icon(index) : QIcon();
}

}  // namespace

TPhotoForm::TPhotoForm(TMainWindowRequests &mainWindow, QWidget *parent)
    : QDialog(parent)
    , TBXDock1(new QWidget(this))
    , TBXToolbar1(new QToolBar(TBXDock1))
    , OpenPhotoAction(new TAction(QStringLiteral("OpenPhotoAction"), QStringLiteral("&Open photo"), this))
    , ClearPhotoAction(new TAction(QStringLiteral("ClearPhotoAction"), QStringLiteral("&Clear photo"), this))
    , OpenPhotoToolButton(new TMenuItem(QStringLiteral("OpenPhotoToolButton"), OpenPhotoAction, this))
    , ClearPhotoButton(new TMenuItem(QStringLiteral("ClearPhotoButton"), ClearPhotoAction, this))
    , PhotoPanel(new QFrame(this))
    , PhotoImage(new QLabel(PhotoPanel))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , MainWindow(mainWindow)
{
    // The viewer made at start-up is the one View Photo shows.
    if (!PhotoForm)
        PhotoForm = this;
    setObjectName(QStringLiteral("PhotoForm"));
    setWindowTitle(QStringLiteral("Photo"));

    TBXDock1->setObjectName(QStringLiteral("TBXDock1"));
    TBXToolbar1->setObjectName(QStringLiteral("TBXToolbar1"));
    TBXToolbar1->setMovable(false);
    TBXToolbar1->setFloatable(false);
    TBXToolbar1->setIconSize(QSize(16, 16));
    OpenPhotoAction->setToolTip(QStringLiteral("Open photo"));
    OpenPhotoAction->ImageIndex = Img::OpenPhoto;
    OpenPhotoAction->setIcon(MainImage(MainWindow, Img::OpenPhoto));
    ClearPhotoAction->setToolTip(QStringLiteral("Clear photo"));
    ClearPhotoAction->ImageIndex = Img::ClearPhoto;
    ClearPhotoAction->setIcon(MainImage(MainWindow, Img::ClearPhoto));
    TBXToolbar1->addAction(OpenPhotoToolButton);
    TBXToolbar1->addAction(ClearPhotoButton);

    PhotoPanel->setObjectName(QStringLiteral("PhotoPanel"));
    PhotoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PhotoPanel->setLineWidth(1);
    PhotoPanel->setAutoFillBackground(true);
    QPalette white = PhotoPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    PhotoPanel->setPalette(white);
    PhotoImage->setObjectName(QStringLiteral("PhotoImage"));
    PhotoImage->setScaledContents(true);
    PhotoImage->setAccessibleName(QStringLiteral("Photo"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setFixedSize(OKButtonSize);
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(); }));
    connect(OpenPhotoAction, &QAction::triggered, this, Guarded([this] { OpenPhotoActionExecute(); }));
    connect(ClearPhotoAction, &QAction::triggered, this, Guarded([this] { ClearPhotoActionExecute(); }));

    // A language file sets a toolbar item's caption and hint alike.
    for (TMenuItem *item : {OpenPhotoToolButton, ClearPhotoButton})
        Components.Register(item->objectName(), QStringLiteral("TTBXItem"), [item](const QString &text) {
            item->SetCaption(text);
            item->setToolTip(text);
        });
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);

    FormCreate();
    FitToPicture(QSize(0, 0));
}

void TPhotoForm::FormCreate()
{
    // Qt paints every widget double-buffered already; nothing to switch on.
}

void TPhotoForm::FormShow()
{
    ResizeAllowed = true;
    PhotoCleared = false;
    QSize fullSize;
    const QImage picture = CurrentPhoto(Contacts(), LargestPicture(), &fullSize);
    ShowPicture(picture, fullSize);
}

void TPhotoForm::FormResize()
{
    PhotoPanel->move(std::max(0, (width() - PhotoPanel->width()) / 2), ToolbarHeight);
    OKButton->move((width() - OKButton->width()) / 2, height() - ButtonBottomMargin - OKButton->height());
    TBXDock1->resize(width(), ToolbarHeight);
    TBXToolbar1->resize(width(), ToolbarHeight);
}

bool TPhotoForm::FormCanResize() const
{
    return ResizeAllowed;
}

void TPhotoForm::FormClose()
{
    // The card shows the row again as it now is, photo included.
    MainWindow.RefreshShownItem();
}

void TPhotoForm::OKButtonClick()
{
    // Only a photo the user cleared is deleted: one that merely failed to
    // decode stays stored.
    if (PhotoCleared && HasPhoto(Contacts()))
        DeletePhoto(Contacts());
    accept();
}

void TPhotoForm::OpenPhotoActionExecute()
{
    // One photo dialog for the card and the viewer.
    if (!OpenDialog && ContactsForm)
        OpenDialog = ContactsForm->OpenDialog();
    if (!OpenDialog) {
        OpenDialog = new QFileDialog(this);
        SetUpPhotoOpenDialog(OpenDialog);
    }
    if (!AddPhotoWithDialog(OpenDialog, Contacts()))
        return;
    PhotoCleared = false;
    QSize fullSize;
    const QImage picture = CurrentPhoto(Contacts(), LargestPicture(), &fullSize);
    ShowPicture(picture, fullSize);
}

void TPhotoForm::ClearPhotoActionExecute()
{
    ShownPicture = QImage();
    PhotoImage->clear();
    PhotoCleared = true;
}

void TPhotoForm::done(int result)
{
    QDialog::done(result);
    Guarded([this] { FormClose(); })();
}

void TPhotoForm::showEvent(QShowEvent *event)
{
    Guarded([this] { FormShow(); })();
    QDialog::showEvent(event);
    WaitForFrame(FrameWaits);
}

// The window manager frames the window only after it is mapped; once the
// frame is known, the window is fitted again if it does not fit with it.
void TPhotoForm::WaitForFrame(int triesLeft)
{
    QTimer::singleShot(FrameWaitInterval, this, [this, triesLeft] {
        if (!isVisible())
            return;
        const QMargins frame = WindowFrameMargins(this);
        if (frame.isNull() && triesLeft > 0)
            return WaitForFrame(triesLeft - 1);
        KnownFrame = frame;
        if (WindowFrameGeometry(this) != FittedFrame())
            FitToPicture(FittedSize);
    });
}

void TPhotoForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

QMargins TPhotoForm::FrameMargins() const
{
    // Before the manager has framed this window, the main window's frame,
    // drawn by the same manager, is the best guess.
    if (isVisible()) {
        if (const QMargins frame = WindowFrameMargins(this); !frame.isNull())
            return frame;
    }
    if (!KnownFrame.isNull())
        return KnownFrame;
    if (const QWidget *main = MainWindow.Widget(); main && main->isVisible())
        return WindowFrameMargins(main);
    return {};
}

// Where the frame belongs: the window centred in the available area.
QRect TPhotoForm::FittedFrame() const
{
    const QRect area = AvailableArea();
    const QSize outer = size().grownBy(FrameMargins());
    return {QPoint(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2),
            outer};
}

QSize TPhotoForm::LargestPicture() const
{
    const QMargins frame = FrameMargins();
    const QSize chrome(frame.left() + frame.right() + PanelExtra,
                       frame.top() + frame.bottom() + ToolbarHeight + ButtonStripHeight + PanelExtra);
    return (AvailableArea().size() - chrome).expandedTo(QSize(1, 1));
}

QRect TPhotoForm::AvailableArea() const
{
    return screen() ? screen()->availableGeometry() : FallbackScreenArea;
}

void TPhotoForm::ShowPicture(const QImage &picture, QSize fullSize)
{
    ShownPicture = picture;
    if (picture.isNull()) {
        PhotoImage->clear();
    } else {
        PhotoImage->setPixmap(QPixmap::fromImage(picture));
        ResizeAllowed = false;
    }
    FitToPicture(picture.isNull() ? QSize(0, 0) : fullSize);
}

void TPhotoForm::FitToPicture(QSize pictureSize)
{
    FittedSize = pictureSize;
    // A photo larger than the screen leaves is scaled down, aspect kept, so
    // the whole window fits the screen's available area.
    const QSize largest = LargestPicture();
    QSize shown = pictureSize;
    if (shown.width() > largest.width() || shown.height() > largest.height())
        shown.scale(largest, Qt::KeepAspectRatio);
    const QSize panel = shown + QSize(PanelExtra, PanelExtra);

    // Sizing the window to its photo is ours, not the user's: the resize rule
    // applies again afterwards.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    PhotoPanel->resize(panel);
    PhotoImage->setGeometry(1, 1, shown.width(), shown.height());
    resize(std::max(panel.width(), MinimumWidth(this, TBXToolbar1)),
           ToolbarHeight + panel.height() + ButtonStripHeight);
    // The window's own place, not its frame's: move() would take the frame
    // from the widget's copy of it, which can be empty on a framed window.
    setGeometry(FittedFrame().marginsRemoved(FrameMargins()));
    FormResize();
    ApplyResizeRule();
}

void TPhotoForm::ApplyResizeRule()
{
    if (FormCanResize()) {
        setMinimumSize(MinimumWidth(this, TBXToolbar1), ToolbarHeight + ButtonStripHeight + PanelExtra);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

void ShowPhotoForm(TMainWindowRequests &mainWindow, QFileDialog *openDialog)
{
    if (!PhotoForm)
        PhotoForm = new TPhotoForm(mainWindow);
    if (openDialog)
        PhotoForm->OpenDialog = openDialog;
    ShowModal(PhotoForm);
}
