#pragma once

#include "platform/forms/Components.h"
#include "platform/image/ImageDecoder.h"
#include "platform/image/PhotoFit.h"
#include "platform/image/PhotoRow.h"

#include <QDialog>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QString>
#include <cstdint>

namespace db {
class DataSet;
}
class QFileDialog;
class QFrame;
class QLabel;
class QPushButton;
class QToolBar;
class TAction;
class TMainWindowRequests;
class TMenuItem;

// The card's photo panel as created; a photo is fitted into PhotoBox of it,
// the panel less its bevels.
constexpr QSize CardPhotoPanelSize(138, 170);
QSize PhotoBox(QSize panel);

// The photo file dialog: gives an existing dialog the photo filter.
void SetUpPhotoOpenDialog(QFileDialog *dialog);
// Add Photo: runs the dialog modally and stores the chosen file as the
// current row's photo. Returns false when the dialog was cancelled or the
// file was refused; a refusal is shown in an error box.
bool AddPhotoWithDialog(QFileDialog *dialog, db::DataSet &contacts);

class TPhotoForm;
extern TPhotoForm *PhotoForm;

// The photo viewer: a small modal window sized to the current contact's
// photo, scaled down only when the photo does not fit the screen.
class TPhotoForm : public QDialog {
    Q_OBJECT
public:
    explicit TPhotoForm(TMainWindowRequests &mainWindow, QWidget *parent = nullptr);

    QWidget *TBXDock1;
    QToolBar *TBXToolbar1;
    TAction *OpenPhotoAction;
    TAction *ClearPhotoAction;
    TMenuItem *OpenPhotoToolButton;
    TMenuItem *ClearPhotoButton;
    QFrame *PhotoPanel;
    QLabel *PhotoImage;
    QPushButton *OKButton;

    // The card's photo dialog; while it is unset the viewer uses one of its own.
    QPointer<QFileDialog> OpenDialog;

    // The picture shown; null when the contact has none or it was cleared.
    const QImage &Picture() const { return ShownPicture; }
    // The viewer takes a new size only while this is set: from the start of
    // each showing until a photo is shown.
    bool ResizeAllowed = false;

    void FormCreate();
    void FormShow();
    void FormResize();
    bool FormCanResize() const;
    void FormClose();
    void OKButtonClick();
    void OpenPhotoActionExecute();
    void ClearPhotoActionExecute();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowPicture(const QImage &picture, QSize fullSize);
    void FitToPicture(QSize pictureSize);
    void ApplyResizeRule();
    QRect AvailableArea() const;
    QMargins FrameMargins() const;
    QRect FittedFrame() const;
    QSize LargestPicture() const;  // the most the screen leaves for a photo
    void WaitForFrame(int triesLeft);

    TMainWindowRequests &MainWindow;

    static constexpr int FrameWaits = 40;
    static constexpr int FrameWaitInterval = 25;  // milliseconds
    QMargins KnownFrame;
    QSize FittedSize;

    QImage ShownPicture;
    bool PhotoCleared = false;
    TComponents Components;
    TWindowRegistration Registration{this, PhotoForm};
};

// View Photo: shows the viewer modally for the current contact, creating it
// at first use. openDialog, when given, is the card's photo dialog, which
// the viewer's Open photo then shares.
void ShowPhotoForm(TMainWindowRequests &mainWindow, QFileDialog *openDialog = nullptr);
