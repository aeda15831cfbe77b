// Notes read from and written to files: web pages bring their pictures in
// with their data, and pages written out put theirs in files beside them.
#include "platform/richtext/NoteFile.h"
#include "platform/richtext/RichText.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The pictures a document shows, in order; a null image for a placeholder.
std::vector<QImage> ShownPictures(const QTextDocument &document)
{
    std::vector<QImage> shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                shown.push_back(
                    document
                        .resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name()))
                        .value<QImage>());
    return shown;
}

// Through the stored form and back, as the note keeps the document.
void StoreAndReload(const QTextDocument &document, QTextDocument &stored)
{
    RichText::LoadDocument(stored, RichText::SaveDocument(document));
}

}  // namespace

// The pictures of a web page go into the note with their data, so the note
// still shows them once the files are gone.
TEST(NoteFileTest, PicturesOfAnOpenedWebPageAreStoredWithTheNote)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("page_files")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("page files")));
    QImage red(6, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage green(2, 5, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(red.save(home.filePath(QStringLiteral("page_files/image001.png"))));
    ASSERT_TRUE(green.save(home.filePath(QStringLiteral("page files/green dot.png"))));
    // As a word processor saves a page: upper-case tags, unquoted attributes,
    // names relative to the page and percent-encoded.
    const QByteArray page = "<HTML>\n<BODY>\n<P>Before <IMG SRC=page_files/image001.png WIDTH=6 HEIGHT=3>"
                            " and <IMG SRC=\"page%20files/green%20dot.png\"> after</P>\n"
                            "<P><IMG SRC=page_files/missing.png></P>\n</BODY>\n</HTML>\n";
    const QString path = home.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(WriteFileBytes(path, page));
    QTextDocument loaded;
    QString error;
    ASSERT_TRUE(LoadNoteFile(loaded, path, error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral("page_files"))).removeRecursively());
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral("page files"))).removeRecursively());

    QTextDocument stored;
    StoreAndReload(loaded, stored);
    const std::vector<QImage> shown = ShownPictures(stored);
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_EQ(shown[0].size(), QSize(6, 3));
    EXPECT_EQ(shown[0].pixelColor(1, 1), QColor(Qt::red));
    ASSERT_EQ(shown[1].size(), QSize(2, 5));
    EXPECT_EQ(shown[1].pixelColor(1, 1), QColor(Qt::green));
    EXPECT_TRUE(shown[2].isNull());  // a missing file stays a placeholder
}

// A note saved as a web page and opened again shows the same pictures: each
// picture is written once beside the page however often the note shows it.
TEST(NoteFileTest, AWebPageSavedWithItsPicturesOpensWithThem)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QImage blue(3, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QTextDocument note;
    note.setPlainText(QStringLiteral("Pictures: "));
    note.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), blue);
    QTextCursor end(&note);
    end.movePosition(QTextCursor::End);
    end.insertImage(QStringLiteral("pic"));
    end.insertImage(QStringLiteral("pic"));

    const QString path = home.filePath(QStringLiteral("saved.html"));
    ASSERT_TRUE(SaveNoteFile(note, path));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), (QStringList{"saved.html", "saved.html1.png"}));

    QTextDocument reopened;
    QString error;
    ASSERT_TRUE(LoadNoteFile(reopened, path, error)) << error.toStdString();
    ASSERT_TRUE(QFile::remove(path + QStringLiteral("1.png")));
    QTextDocument stored;
    StoreAndReload(reopened, stored);
    EXPECT_EQ(stored.toPlainText().left(9), QStringLiteral("Pictures:"));
    const std::vector<QImage> shown = ShownPictures(stored);
    ASSERT_EQ(shown.size(), 2u);
    for (const QImage &picture : shown) {
        ASSERT_EQ(picture.size(), QSize(3, 2));
        EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::blue));
    }
}

// Only a regular file of a size a note can hold is opened into a note, and
// it is measured before a byte is read: a pipe is not waited on, a huge file
// not read, and the document is left as it was, with the reason.
TEST(NoteFileTest, WhatANoteCannotHoldIsRefusedUnread)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const PipeInTheWay pipe(home.filePath(QStringLiteral("pipe.rtf")));
    ASSERT_TRUE(pipe.Made());
    const QString huge = home.filePath(QStringLiteral("huge.txt"));
    ASSERT_TRUE(WriteSparseFile(huge, "Some words\n", MaxNoteFileSize + 1));
    const std::pair<QString, const char *> cases[] = {
        {home.filePath(QStringLiteral("pipe.rtf")), "it is not a regular file"},
        {huge, "it is larger than 64 MB"},
        {home.filePath(QStringLiteral("missing.rtf")), "No such file"},
    };
    for (const auto &[path, reason] : cases) {
        SCOPED_TRACE(path.toStdString());
        QTextDocument document;
        document.setPlainText(QStringLiteral("kept"));
        QString error;
        EXPECT_FALSE(LoadNoteFile(document, path, error));
        EXPECT_TRUE(error.startsWith(QLatin1String(reason))) << error.toStdString();
        EXPECT_EQ(document.toPlainText(), QStringLiteral("kept"));
    }
    EXPECT_FALSE(pipe.Stuck());
    EXPECT_TRUE(pipe.StillThere());
}

// A note an editor shows in pieces is written out as the one line it is.
TEST(NoteFileTest, ALongLineShownInPiecesIsSavedAsOneLine)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString line(50000, u'y');
    QTextDocument shown;
    RichText::LoadDocumentShown(shown, line.toUtf8());
    ASSERT_GT(shown.blockCount(), 1);
    for (const char *name : {"line.txt", "line.rtf", "line.html"}) {
        SCOPED_TRACE(name);
        const QString path = home.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(SaveNoteFile(shown, path));
        QTextDocument reopened;
        QString error;
        ASSERT_TRUE(LoadNoteFile(reopened, path, error)) << error.toStdString();
        EXPECT_EQ(reopened.blockCount(), 1);
        EXPECT_TRUE(reopened.toPlainText() == line);
    }
}
