/*
 * Checks that TImageList, given the icon folder and a pixel size, holds a picture at exactly the
 * indexes in UsedIndexes, each drawn at that size. Other indexes, including negative ones, answer
 * a null icon. A folder without pictures gives an empty list rather than failing. The tray list
 * holds only the program icon, and that icon carries four sizes.
 */
#include "platform/theme/ImageList.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// TANDREL_DATA_DIR is a string literal, so the folder path is joined to "/icons" at compile time.
const QString IconDir = QStringLiteral(TANDREL_DATA_DIR "/icons");

// Indexes that stored actions and tree nodes already use, and the ones our
// own commands picked.
const int UsedIndexes[] = {
    Img::Back,
    Img::Forward,
    Img::Stop,
    Img::Refresh,
    Img::Save,
    Img::Print,
    Img::Database,
    Img::Add,
    Img::Delete,
    Img::Search,
    Img::About,
    Img::Home,
    Img::ExternalView,
    Img::Phone,
    Img::Mobile,
    Img::Email,
    Img::Web,
    Img::OpenPhoto,
    Img::ClearPhoto,
    Img::Restore,
    Img::Backup,
    Img::Compress,
    Img::Calculator,
    Img::RecycleBin,
    Img::RecycleBinFull,
    Img::EmptyRecycleBin,
    Img::Note,
    Img::Contact,
    Img::CalendarEntry,
    Img::Bookmark,
    Img::Folder,
    Img::FolderOpen,
    Img::Locked,
    Img::Exit,
    Img::Help,
    Img::Homepage,
    Img::AddFolder,
    Img::AddNote,
    Img::AddContact,
    Img::AddBookmark,
    Img::Rename,
    Img::MoveUp,
    Img::MoveDown,
    Img::CollapseAll,
    Img::ExpandAll,
    Img::Autosort,
    Img::Import,
    Img::Export,
    Img::Options,
    Img::TipOfTheDay,
    Img::Calendar,
    Img::Properties,
    Img::SetPassword,
    Img::Language,
    Img::Date,
    Img::Time,
    Img::Thesaurus,
    Img::Explorer,
    Img::Dialer,
    Img::Notes,
    Img::Contacts,
    Img::Favorites,
    Img::Today,
    Img::Program,
    Img::PrintPreview,
    Img::Photo,
};

}  // namespace

class ImageListSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(ImageListSizeTest, EveryIndexHasAPictureOfTheListSize)
{
    const int size = GetParam();
    const TImageList images(IconDir, size);
    for (int index : UsedIndexes) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(images.Has(index));
        const QIcon icon = images.Icon(index);
        ASSERT_FALSE(icon.isNull());
        // value(0) gives an empty QSize when the icon has no sizes, so such an icon fails this
        // comparison instead of reading past the list.
        EXPECT_EQ(icon.availableSizes().value(0), QSize(size, size));
    }
    // Every used index is present, and the count matches the array's length, so the list holds as
    // many pictures as UsedIndexes has entries.
    EXPECT_EQ(images.Count(), int(std::size(UsedIndexes)));
}

// Runs the size test twice: once at 16 pixels and once at 24.
INSTANTIATE_TEST_SUITE_P(MenuAndToolbar, ImageListSizeTest, ::testing::Values(16, 24));

TEST(ImageListTest, UnusedIndexAnswersANullIcon)
{
    const TImageList images(IconDir, 16);
    // Index 5 is expected to lie outside the used set.
    EXPECT_FALSE(images.Has(5));
    EXPECT_TRUE(images.Icon(5).isNull());
    EXPECT_TRUE(images.Icon(-1).isNull());
}

TEST(ImageListTest, MissingFolderGivesAnEmptyListNotAnError)
{
    QTemporaryDir empty;
    const TImageList images(empty.path(), 16);
    EXPECT_EQ(images.Count(), 0);
    EXPECT_TRUE(images.Icon(Img::Folder).isNull());
    // The static Tray list also comes out empty from a folder without pictures.
    EXPECT_EQ(TImageList::Tray(empty.path()).Count(), 0);
}

TEST(ImageListTest, TrayListHoldsTheProgramIconInEverySize)
{
    const TImageList tray = TImageList::Tray(IconDir);
    ASSERT_EQ(tray.Count(), 1);
    const QList<QSize> sizes = tray.Icon(Img::TrayProgram).availableSizes();
    for (int size : {16, 24, 32, 48})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}
