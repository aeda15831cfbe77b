#include "app/Session.h"
#include "editors/Contacts.h"
#include "editors/Photo.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Components.h"
#include "platform/forms/Dialogs.h"
#include "store/Datamodule.h"
#include "store/Schema.h"
#include "support/ContactPhotoFixture.h"
#include "support/FakeMainWindow.h"
#include "support/Files.h"
#include "support/Pictures.h"

#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The program has the data module while the card is shown.
class PhotoTest : public ContactPhotoFixture {
protected:
    void SetUp() override
    {
        ContactPhotoFixture::SetUp();
        DM = &Module;
    }
    void TearDown() override
    {
        SetModalScript({});
        SetMessageScript({});
        delete PhotoForm;
        PhotoForm = nullptr;
        DM = nullptr;
    }

    // Runs the viewer as View Photo does (or as `start` opens it); `act`
    // plays the user. A file dialog opened meanwhile is answered with
    // ChosenFile (cancelled when empty).
    void View(const std::function<void(TPhotoForm *)> &act, const std::function<void()> &start = {})
    {
        SetModalScript([&](QDialog *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                ShownFileDialog = files;
                if (ChosenFile.isEmpty())
                    return int(QDialog::Rejected);
                files->selectFile(ChosenFile);
                return int(QDialog::Accepted);
            }
            EXPECT_EQ(dialog, PhotoForm);
            dialog->show();
            act(PhotoForm);
            EXPECT_FALSE(dialog->isVisible());
            return dialog->result();
        });
        if (start)
            start();
        else
            ShowPhotoForm(MainWindow);
    }

    TSession Session;
    FakeMainWindow MainWindow;
    QString ChosenFile;
    QFileDialog *ShownFileDialog = nullptr;
    std::vector<TMessageRecord> Messages;
};

void ClickOK(TPhotoForm *form)
{
    form->OKButton->click();
}

}  // namespace

TEST_F(PhotoTest, AddPhotoThroughTheDialog)
{
    QFileDialog dialog;
    SetUpPhotoOpenDialog(&dialog);
    EXPECT_EQ(dialog.nameFilters(), QStringList({"Graphic files (*.jpg *.jpeg *.bmp)", "All files (*)"}));
    SetMessageScript([this](const TMessageRecord &record) {
        Messages.push_back(record);
        return int(mbOK);
    });
    SetModalScript([this](QDialog *shown) {
        if (ChosenFile.isEmpty())
            return int(QDialog::Rejected);
        static_cast<QFileDialog *>(shown)->selectFile(ChosenFile);
        return int(QDialog::Accepted);
    });

    EXPECT_FALSE(AddPhotoWithDialog(&dialog, Contacts()));  // cancelled
    EXPECT_FALSE(HasPhoto(Contacts()));

    ChosenFile = Copy("tiny.jpg", "face.jpg");
    EXPECT_TRUE(AddPhotoWithDialog(&dialog, Contacts()));
    const StoredPhoto stored = Stored();
    EXPECT_EQ(stored.Bytes, FileBytes(ChosenFile));
    EXPECT_TRUE(Messages.empty());

    ChosenFile = Copy("truncated.jpg", "corrupt.jpg");
    EXPECT_FALSE(AddPhotoWithDialog(&dialog, Contacts()));
    EXPECT_TRUE(Stored() == stored);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.contains(QLatin1String("corrupt.jpg")));
    EXPECT_EQ(Messages[0].Caption, "Error");
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtError);
}

TEST_F(PhotoTest, ViewerClearThenOKDeletesThePhoto)
{
    Add(Copy("tiny.jpg", "face.jpg"));
    View([](TPhotoForm *form) {
        EXPECT_EQ(form->Picture().size(), QSize(16, 12));
        form->ClearPhotoAction->trigger();
        EXPECT_TRUE(form->Picture().isNull());
        EXPECT_TRUE(HasPhoto(DM->ContactsTable));  // the row changes only on OK
        ClickOK(form);
    });
    EXPECT_FALSE(HasPhoto(Contacts()));
    EXPECT_TRUE(Stored().Bytes.isEmpty());
    EXPECT_EQ(MainWindow.Refreshes, 1);  // the card shows the row again as it now is
}

TEST_F(PhotoTest, ViewerKeepsThePhotoUnlessClearedAndConfirmed)
{
    Add(Copy("tiny.bmp", "face.bmp"));
    const StoredPhoto stored = Stored();
    const std::pair<const char *, std::function<void(TPhotoForm *)>> ways[] = {
        {"clear, then the close box",
         [](TPhotoForm *form) {
             form->ClearPhotoAction->trigger();
             form->close();
         }},
        {"clear, then Esc",
         [](TPhotoForm *form) {
             form->ClearPhotoAction->trigger();
             form->reject();
         }},
        {"OK alone", ClickOK},
    };
    for (const auto &[name, act] : ways) {
        View(act);
        EXPECT_TRUE(Stored() == stored) << name;
    }
    // A stored photo that cannot be decoded shows empty; OK leaves it stored.
    Contacts().Edit();
    Contacts().FieldByName(QStringLiteral("Photo"))->SetAsBytes("damaged");
    Contacts().Post();
    View(ClickOK);
    EXPECT_EQ(Stored().Bytes, QByteArray("damaged"));
}

TEST_F(PhotoTest, ViewerSizesItselfToThePhotoWithinTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // No photo: an empty panel and a window the user may resize.
    View([](TPhotoForm *form) {
        EXPECT_TRUE(form->Picture().isNull());
        EXPECT_TRUE(form->ResizeAllowed);
        EXPECT_NE(form->minimumSize(), form->maximumSize());
        ClickOK(form);
    });
    // A small photo at its own size, the window fixed around it.
    Add(Copy("tiny.jpg", "face.jpg"));
    View([&](TPhotoForm *form) {
        EXPECT_FALSE(form->ResizeAllowed);
        EXPECT_EQ(form->minimumSize(), form->maximumSize());
        EXPECT_EQ(form->PhotoImage->size(), QSize(16, 12));
        EXPECT_EQ(form->PhotoPanel->size(), QSize(19, 15));
        EXPECT_TRUE(area.contains(form->frameGeometry()));
        ClickOK(form);
    });
    // A photo larger than the screen: scaled down, aspect kept, the whole
    // window on the screen and the OK button inside it.
    Add(Write("wide.jpg", JpegOfSize(QSize(area.width() * 2, area.width()))));
    View([&](TPhotoForm *form) {
        const QSize shown = form->PhotoImage->size();
        EXPECT_LT(shown.width(), area.width());
        EXPECT_NEAR(shown.width(), 2 * shown.height(), 2);
        EXPECT_TRUE(area.contains(form->frameGeometry()));
        EXPECT_TRUE(form->rect().contains(form->OKButton->geometry()));
        EXPECT_EQ(form->OKButton->x(), (form->width() - form->OKButton->width()) / 2);
        ClickOK(form);
    });
}

TEST_F(PhotoTest, ViewerOpenPhotoStoresAndShowsTheNewPhoto)
{
    Add(Copy("tiny.bmp", "face.bmp"));
    ChosenFile = Copy("tiny.jpg", "new.jpg");
    TContactsForm card(Session, MainWindow);          // the viewer is opened by the card's own View Photo
    card.FillFromCurrentRow(QStringLiteral("Face"));  // as the main window shows the contact
    View(
        [](TPhotoForm *form) {
            form->ClearPhotoAction->trigger();
            form->OpenPhotoAction->trigger();
            EXPECT_EQ(form->Picture().size(), QSize(16, 12));
            EXPECT_EQ(form->PhotoImage->size(), QSize(16, 12));
            ClickOK(form);  // the cleared photo was replaced: nothing is deleted
        },
        [&card] { card.ViewPhotoAction->trigger(); });
    EXPECT_EQ(ShownFileDialog, card.OpenDialog());  // the card and the viewer share one dialog
    EXPECT_EQ(Stored(), (StoredPhoto{QVariant(int(ptJpeg)), FileBytes(ChosenFile)}));
}

TEST_F(PhotoTest, ViewPhotoShowsTheViewerMadeAtStartUpWithItsTranslation)
{
    auto *madeAtStartUp = new TPhotoForm(MainWindow);         // as the entry point makes it, unkept
    madeAtStartUp->OKButton->setText(QStringLiteral("Gut"));  // what a language file did to it
    View([madeAtStartUp](TPhotoForm *form) {
        EXPECT_EQ(form, madeAtStartUp);
        EXPECT_EQ(form->OKButton->text(), "Gut");
        ClickOK(form);
    });
}

TEST_F(PhotoTest, ViewerIsTranslatableByComponentName)
{
    PhotoForm = new TPhotoForm(MainWindow);
    const auto &windows = TranslatableWindows();
    const auto window = std::find_if(windows.begin(), windows.end(),
                                     [](const TTranslatableWindow &w) { return w.Window == PhotoForm; });
    ASSERT_NE(window, windows.end());
    EXPECT_EQ(window->Name, "PhotoForm");
    const TComponents &components = *window->Components;
    ASSERT_TRUE(components.Find(QStringLiteral("OpenPhotoToolButton")));
    ASSERT_TRUE(components.Find(QStringLiteral("ClearPhotoButton")));
    ASSERT_TRUE(components.Find(QStringLiteral("OKButton")));
    components.Find(QStringLiteral("ClearPhotoButton"))->Apply(QStringLiteral("Foto löschen"));
    components.Find(QStringLiteral("OKButton"))->Apply(QStringLiteral("Gut"));
    EXPECT_EQ(PhotoForm->ClearPhotoButton->text(), "Foto löschen");
    EXPECT_EQ(PhotoForm->ClearPhotoButton->toolTip(), "Foto löschen");
    EXPECT_EQ(PhotoForm->OKButton->text(), "Gut");
}
