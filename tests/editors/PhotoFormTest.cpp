#include "editors/Contacts.h"
#include "editors/Photo.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Components.h"
#include "platform/forms/Dialogs.h"
#include "store/Datamodule.h"
#include "store/Schema.h"
#include "support/Files.h"
#include "support/NewDatabase.h"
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

const QString Fixtures = QStringLiteral(TANDREL_FIXTURES "/photos/");

// What the row stores for its photo, to compare before and after.
struct StoredPhoto {
    QVariant Type;
    QByteArray Bytes;
    bool operator==(const StoredPhoto &other) const { return Type == other.Type && Bytes == other.Bytes; }
};

// A real database file with one contact, open in the data module as the
// program has it while the card is shown.
class PhotoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Path, Key);
        Contacts().Open();
        Contacts().Append();
        Contacts().FieldByName(QStringLiteral("FirstName"))->SetAsString(QStringLiteral("Ilse"));
        Contacts().Post();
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

    db::Table &Contacts() { return Module.ContactsTable; }

    // The row as stored in the file, read again after closing the table.
    StoredPhoto Stored()
    {
        const int32_t id = Contacts().FieldByName(QStringLiteral("ID"))->AsInteger();
        Contacts().Close();
        Contacts().Open();
        EXPECT_TRUE(Contacts().Locate(QStringLiteral("ID"), id));
        return {Contacts().FieldByName(QStringLiteral("PhotoType"))->Value(),
                Contacts().FieldByName(QStringLiteral("Photo"))->Value().toByteArray()};
    }

    // A fixture copied under another name, for the extension rule.
    QString Copy(const char *fixture, const char *name)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(Fixtures + QLatin1String(fixture), path));
        return path;
    }

    QString Write(const char *name, const QByteArray &bytes)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    void Add(const QString &path)
    {
        QString error;
        ASSERT_TRUE(AddPhotoFromFile(Contacts(), path, &error)) << error.toStdString();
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
            ShowPhotoForm();
    }

    QTemporaryDir Dir;
    const QString Key = QStringLiteral("photo key");
    QString Path = Dir.filePath(QStringLiteral("photos.mdb"));
    TDM Module;
    QString ChosenFile;
    QFileDialog *ShownFileDialog = nullptr;
    std::vector<TMessageRecord> Messages;
};

void ClickOK(TPhotoForm *form)
{
    form->OKButton->click();
}

}  // namespace

TEST_F(PhotoTest, AddPhotoStoresTheFileUnchangedWithItsType)
{
    const struct {
        const char *Fixture;
        const char *Name;
        TPhotoType Type;
        QSize Size;
    } cases[] = {
        {"tiny.bmp", "face.bmp", ptBitmap, QSize(4, 3)},
        {"tiny.jpg", "face.jpg", ptJpeg, QSize(16, 12)},
        {"tiny.jpg", "Face.JPeG", ptJpeg, QSize(16, 12)},
        {"tiny.bmp", "FACE.BMP", ptBitmap, QSize(4, 3)},
    };
    for (const auto &c : cases) {
        const QString path = Copy(c.Fixture, c.Name);
        Add(path);
        EXPECT_EQ(Contacts().State(), db::DataSetState::Browse) << c.Name;
        EXPECT_EQ(Stored(), (StoredPhoto{QVariant(int(c.Type)), FileBytes(path)})) << c.Name;
        QSize fullSize;
        EXPECT_EQ(CurrentPhoto(Contacts(), QSize(), &fullSize).size(), c.Size) << c.Name;
        EXPECT_EQ(fullSize, c.Size) << c.Name;
    }
}

TEST_F(PhotoTest, RefusedFilesChangeNothingAndSayWhy)
{
    const QString corrupt = Copy("truncated.jpg", "corrupt.jpg");
    const QString bitmapNamedJpeg = Copy("tiny.bmp", "really-a-bitmap.jpg");
    const QString text = Write("notes.txt", "not a picture");
    const QString empty = Write("empty.jpg", QByteArray());
    const QString missing = Dir.filePath(QStringLiteral("missing.jpg"));
    const struct {
        QString Path;
        const char *Reason;
    } refused[] = {
        {corrupt, "ends too early"},
        {missing, "Cannot open file"},
        {bitmapNamedJpeg, "Cannot read the JPEG picture"},
        {text, "Only JPEG"},
        {empty, "Cannot read the JPEG picture"},
    };
    // Once on a contact without a photo, once on one with a photo that must survive.
    for (const char *previous : {"", "tiny.bmp"}) {
        if (*previous)
            Add(Copy(previous, "previous.bmp"));
        const StoredPhoto before = Stored();
        for (const auto &r : refused) {
            QString error;
            EXPECT_FALSE(AddPhotoFromFile(Contacts(), r.Path, &error)) << r.Path.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String(r.Reason))) << error.toStdString();
            EXPECT_EQ(Contacts().State(), db::DataSetState::Browse);
            EXPECT_TRUE(Stored() == before) << r.Path.toStdString();
        }
    }
}

TEST_F(PhotoTest, DeletePhotoClearsTypeAndBytes)
{
    Add(Copy("tiny.jpg", "face.jpg"));
    ASSERT_TRUE(HasPhoto(Contacts()));
    DeletePhoto(Contacts());
    EXPECT_FALSE(HasPhoto(Contacts()));
    EXPECT_TRUE(CurrentPhoto(Contacts()).isNull());
    const StoredPhoto stored = Stored();
    EXPECT_EQ(stored.Type, QVariant(0));
    EXPECT_TRUE(Contacts().FieldByName(QStringLiteral("Photo"))->IsNull());
}

TEST_F(PhotoTest, StoredPhotosThatCannotBeShownAreEmpty)
{
    const QByteArray bitmap = FileBytes(Fixtures + QStringLiteral("tiny.bmp"));
    const struct {
        const char *Name;
        QVariant Type;
        QByteArray Bytes;
        QSize Shown;
    } cases[] = {
        {"new row: no type at all", QVariant(), bitmap, QSize(0, 0)},
        {"type none with bytes left over", QVariant(0), bitmap, QSize(0, 0)},
        {"JPEG type over damaged bytes", QVariant(2), FileBytes(Fixtures + QStringLiteral("truncated.jpg")),
         QSize(0, 0)},
        {"JPEG type without bytes", QVariant(2), QByteArray(), QSize(0, 0)},
        {"unknown type: recognised by content", QVariant(7), bitmap, QSize(4, 3)},
    };
    for (const auto &c : cases) {
        Contacts().Edit();
        Contacts().FieldByName(QStringLiteral("PhotoType"))->SetValue(c.Type);
        Contacts().FieldByName(QStringLiteral("Photo"))->SetAsBytes(c.Bytes);
        Contacts().Post();
        EXPECT_EQ(CurrentPhoto(Contacts()).size(), c.Shown) << c.Name;
    }
}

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
    TContactsForm card;  // the viewer is opened by the card's own View Photo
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
    auto *madeAtStartUp = new TPhotoForm;                     // as the entry point makes it, unkept
    madeAtStartUp->OKButton->setText(QStringLiteral("Gut"));  // what a language file did to it
    View([madeAtStartUp](TPhotoForm *form) {
        EXPECT_EQ(form, madeAtStartUp);
        EXPECT_EQ(form->OKButton->text(), "Gut");
        ClickOK(form);
    });
}

TEST_F(PhotoTest, ViewerIsTranslatableByComponentName)
{
    PhotoForm = new TPhotoForm;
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
