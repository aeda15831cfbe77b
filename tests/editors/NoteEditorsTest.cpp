// The two note editors on a real database file: the font boxes both share,
// the card's two views of one note, the notes window's file commands, links
// and the main window's date and time commands.
#include "app/Main.h"
#include "editors/Contacts.h"
#include "editors/Notes.h"
#include "editors/RichEditActions.h"
#include "editors/RichEditDialogs.h"
#include "editors/RichEditFiles.h"
#include "editors/ui_Contacts.h"
#include "platform/forms/Actions.h"
#include "platform/forms/DBControls.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/Rtf.h"
#include "platform/thesaurus/Thesaurus.h"
#include "store/Datamodule.h"
#include "support/Faults.h"
#include "support/Files.h"
#include "support/FixedClock.h"
#include "support/LetteredTable.h"
#include "support/NewDatabase.h"
#include "support/PrivateHome.h"
#include "support/RecordedDesktop.h"
#include "support/Watchdog.h"
#include "tools/Thesaurus.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QInputDialog>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for the note editor tests. Each test gets a new database file in a private home with one
// posted note row and one posted contact row. It builds the main window, the contact card and the
// notes window over that data. TearDown destroys them in the reverse order.
class NoteEditorsTest : public ::testing::Test, protected RecordedDesktop {
protected:
    // The order matters: DM must exist before the file is opened, both tables must be open before
    // rows are appended, and Main must exist before the card, which takes it.
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        // Points the main window's program folder into the temporary home. TearDown clears it
        // again, so no later test starts with the override still set.
        TMainForm::ProgramFolderOverride = Home.filePath(QStringLiteral("program/"));
        DM = new TDM;
        OpenNewDatabase(*DM, Home.filePath(QStringLiteral("notes.mdb")), QStringLiteral("note key"));
        DM->NotesTable.Open();
        DM->ContactsTable.Open();
        // A note holding the plain bytes "stored note" is posted so NotesTable has a current row;
        // the test of refused files expects the editor to still show exactly this text.
        DM->NotesTable.Append();
        DM->NotesTable.FieldByName(QStringLiteral("Memo"))->SetAsBytes("stored note");
        DM->NotesTable.Post();
        // An empty contact row gives the card a current row whose Memo field the card tests type
        // into and post.
        DM->ContactsTable.Append();
        DM->ContactsTable.Post();
        Main = std::make_unique<TMainForm>(Session);
        Card = std::make_unique<TContactsForm>(Session, *Main);
        Card->FillFromCurrentRow(QString());  // as the main window shows the contact
        Notes = std::make_unique<TNotesForm>();
    }

    void TearDown() override
    {
        // Forms go first, while DM still exists for them. DM is then deleted and set back to null,
        // so the next SetUp starts from nothing.
        Notes.reset();
        Card.reset();
        Main.reset();
        delete DM;
        DM = nullptr;
        TMainForm::ProgramFolderOverride.clear();
    }

    // Reads the current note row's Memo field, not the editor. RichText::LoadDocument decodes it,
    // so tests compare plain text whatever format the bytes are stored in.
    QString StoredNote() const
    {
        QTextDocument document;
        RichText::LoadDocument(document, DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes());
        return document.toPlainText();
    }

    // Writes under the private home. A failed write is only a non-fatal expectation, so the path
    // is returned either way and the test goes on.
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = Home.filePath(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    // Every file dialog that comes up chooses this file.
    static void ChooseInFileDialogs(const QString &path)
    {
        // The script is handed each modal dialog and stays in force until another SetModalScript
        // call replaces it. Any dialog that is not a file dialog is rejected.
        SetModalScript([path](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return int(QDialog::Rejected);
            files->selectFile(path);
            return int(QDialog::Accepted);
        });
    }

    PrivateHome Home;
    TSession Session;
    std::unique_ptr<TMainForm> Main;
    std::unique_ptr<TContactsForm> Card;
    std::unique_ptr<TNotesForm> Notes;
};

// Typed values in the font boxes, on the card's Note page and on the notes
// window alike: listed and unlisted whole sizes up to 1638 and listed names
// in any case format the selection; the rest change nothing.
TEST_F(NoteEditorsTest, FontBoxesFormatTheSelectionOnlyWithAcceptedValues)
{
    // The last installed family is used and typed in upper case, so only a case-insensitive name
    // match can format the text. The assertion stops the test on a system with no fonts.
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    const QString family = families.constLast();
    // Size chooses the size box over the name box. An empty ExpectedFamily and an ExpectedSize of
    // 0 both mean the starting format must survive.
    struct Case {
        bool Size;
        QString Typed;
        QString ExpectedFamily;  // empty: unchanged
        int ExpectedSize;        // 0: unchanged
    };
    // 1 and 1638 are the accepted ends of the size range. 0, 1639, the fraction 12.5 and plain
    // letters must all be rejected, as must an unknown family name.
    const Case cases[] = {
        {true, QStringLiteral("13"), {}, 13},
        {true, QStringLiteral("1638"), {}, 1638},
        {true, QStringLiteral("1"), {}, 1},
        {true, QStringLiteral("abc"), {}, 0},
        {true, QStringLiteral("0"), {}, 0},
        {true, QStringLiteral("1639"), {}, 0},
        {true, QStringLiteral("12.5"), {}, 0},
        {false, family.toUpper(), family, 0},
        {false, QStringLiteral("No Such Typeface Anywhere"), {}, 0},
    };
    // Every case runs once on the card and once on the notes window, each through its own
    // TRichEditActions, since both pages share the font boxes.
    const std::pair<const char *, TRichEditActions *> pages[] = {{"card", Card->RichViewActions},
                                                                 {"notes", Notes->RichViewActions}};
    for (const auto &[page, actions] : pages) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(page) + " " + c.Typed.toStdString());
            QTextEdit *editor = actions->Editor;
            // Each case starts over. The whole text gets "Serif Before" at 10 points and stays
            // selected, so a rejected value shows up as that format left untouched.
            editor->setPlainText(QStringLiteral("some words"));
            QTextCharFormat start;
            start.setFontFamilies({QStringLiteral("Serif Before")});
            start.setFontPointSize(10);
            QTextCursor all(editor->document());
            all.select(QTextCursor::Document);
            all.setCharFormat(start);
            editor->setTextCursor(all);
            QComboBox *box = c.Size ? actions->cmbFontSize : actions->cmbFont;
            box->setEditText(c.Typed);
            // The click handler is called directly after setEditText, so the handler has to read
            // the typed edit text rather than a chosen list entry.
            c.Size ? actions->cmbFontSizeClick() : actions->cmbFontClick();
            // Position 3 lies inside "some", within the selection. The size is rounded because
            // point sizes are qreal; for example 13.0 is compared as 13.
            QTextCursor inside(editor->document());
            inside.setPosition(3);
            const QTextCharFormat now = inside.charFormat();
            EXPECT_EQ(now.fontFamilies().toStringList().value(0),
                      c.ExpectedFamily.isEmpty() ? QStringLiteral("Serif Before") : c.ExpectedFamily);
            EXPECT_EQ(qRound(now.fontPointSize()), c.ExpectedSize ? c.ExpectedSize : 10);
        }
    }
}

// Moving the caret into a 14 pt Verdana span fills both boxes. The HTML taken before and after
// shows that updating the boxes wrote no format back into the text.
TEST_F(NoteEditorsTest, CaretFontShowsInTheBoxesWithoutFormatting)
{
    QTextEdit *editor = Notes->DBRichViewEdit;
    editor->setHtml(QStringLiteral("<p><span style=\"font-family:'Verdana'; font-size:14pt\">word</span> tail</p>"));
    const QByteArray before = editor->toHtml().toUtf8();
    QTextCursor caret(editor->document());
    // Position 2 falls between "wo" and "rd", inside the styled span rather than in " tail".
    caret.setPosition(2);
    editor->setTextCursor(caret);
    EXPECT_EQ(Notes->RichViewActions->cmbFont->currentText(), QStringLiteral("Verdana"));
    EXPECT_EQ(Notes->RichViewActions->cmbFontSize->currentText(), QStringLiteral("14"));
    EXPECT_EQ(editor->toHtml().toUtf8(), before);
}

TEST_F(NoteEditorsTest, NoteTypedOnTheGeneralPageShowsOnTheNotePageAndIsStoredOnce)
{
    Ui::TContactsForm &c = Card->ui();
    // The card is shown and the editor focused so QTest's key clicks arrive as real key events.
    Card->show();
    c.GeneralDBRichViewEdit->setFocus();
    QTest::keyClicks(c.GeneralDBRichViewEdit, QStringLiteral("call back"));
    // Post writes the contact row. The stored bytes are decoded and compared as text, so the check
    // does not depend on how the note is encoded.
    DM->ContactsTable.Post();
    QTextDocument stored;
    RichText::LoadDocument(stored, DM->ContactsTable.FieldByName(QStringLiteral("Memo"))->AsBytes());
    EXPECT_EQ(stored.toPlainText(), QStringLiteral("call back"));
    // Showing the Note page must make its own editor take the text that was typed and posted on
    // the General page.
    c.PageControl->setCurrentWidget(c.CommentTabSheet);
    EXPECT_EQ(c.DBRichViewEdit->toPlainText(), QStringLiteral("call back"));
    // Typing on the Note page goes back to the General page the same way.
    QTest::keyClicks(c.DBRichViewEdit, QStringLiteral("!"));
    // After posting the Note page's edit, returning to the General page must show the same text
    // there.
    DM->ContactsTable.Post();
    c.PageControl->setCurrentWidget(c.GeneralTabSheet);
    EXPECT_EQ(c.GeneralDBRichViewEdit->toPlainText(), c.DBRichViewEdit->toPlainText());
}

// A keystroke or a pause leaves the stored note alone: what was typed reaches
// the field when the editor is left or hidden with its page, and whenever the
// row is posted first, and the editor on the other page takes it when its
// page is shown.
TEST_F(NoteEditorsTest, TypedNoteReachesTheFieldOnLeaveHideOrPostAndTheHiddenPageOnShow)
{
    Ui::TContactsForm &c = Card->ui();
    Card->show();
    db::Field *memo = DM->ContactsTable.FieldByName(QStringLiteral("Memo"));
    // Reads the field directly each time it is called, so every check sees what is stored at that
    // moment rather than an earlier copy.
    auto stored = [memo] {
        QTextDocument document;
        RichText::LoadDocument(document, memo->AsBytes());
        return document.toPlainText();
    };
    // Captured before any typing, so any write to the field, even an unchanged one, would show as
    // differing bytes.
    const QByteArray before = memo->AsBytes();

    // Typing puts the row into Edit but must leave Memo as it was.
    QTest::keyClicks(c.GeneralDBRichViewEdit, QStringLiteral("pause"));
    EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Edit);
    EXPECT_EQ(memo->AsBytes(), before);
    // A pause of the user's, events running: a write that must not come can
    // only be waited for a set time.
    QTest::qWait(1000);
    // Still unchanged after the one-second wait with events running, so no timer writes the typing
    // on its own.
    EXPECT_EQ(memo->AsBytes(), before);
    EXPECT_TRUE(c.DBRichViewEdit->toPlainText().isEmpty());  // its page is hidden
    // Showing the Note page hides the General page. That both writes "pause" to the field and
    // loads it into the Note page's editor.
    c.PageControl->setCurrentWidget(c.CommentTabSheet);
    EXPECT_EQ(stored(), QStringLiteral("pause"));
    EXPECT_EQ(c.DBRichViewEdit->toPlainText(), QStringLiteral("pause"));

    // Posted at once, without a pause: nothing typed is lost.
    c.DBRichViewEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(c.DBRichViewEdit, QStringLiteral(" post"));
    // The Post comes straight after the key clicks with no pause or focus change, so only Post
    // itself can carry " post" into the field.
    DM->ContactsTable.Post();
    EXPECT_EQ(stored(), QStringLiteral("pause post"));

    // Moving to another row posts the typing on the row it was typed on.
    c.DBRichViewEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(c.DBRichViewEdit, QStringLiteral(" move"));
    // Append leaves the contact row, so the pending " move" must be written to that row first.
    // Cancel drops the empty new row, and First returns to read what was stored.
    DM->ContactsTable.Append();
    DM->ContactsTable.Cancel();
    DM->ContactsTable.First();
    EXPECT_EQ(stored(), QStringLiteral("pause post move"));

    // Leaving the editor writes it, and a cancel takes the typing back.
    c.DBRichViewEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(c.DBRichViewEdit, QStringLiteral(" leave"));
    // A FocusOut event sent directly stands for leaving the editor without moving real focus
    // between widgets.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(c.DBRichViewEdit, &leave);
    EXPECT_EQ(stored(), QStringLiteral("pause post move leave"));
    // The leave only wrote into the row being edited, not a posted one. Cancel therefore restores
    // the last posted text, and the editor follows it.
    DM->ContactsTable.Cancel();
    EXPECT_EQ(c.DBRichViewEdit->toPlainText(), QStringLiteral("pause post move"));
}

// A text file of one long line, opened into the card's note or put in at
// the caret, goes in at once and is stored as the one line it is.
TEST_F(NoteEditorsTest, AFileOfOneLongLineGoesIntoTheNoteAtOnce)
{
    // One megabyte of 'y' with no line break, so any splitting or wrapping done by the file reader
    // would show as extra blocks.
    const QByteArray line(1024 * 1024, 'y');
    const QString path = WriteFile(QStringLiteral("line.txt"), line);
    ChooseInFileDialogs(path);
    Ui::TContactsForm &c = Card->ui();
    Card->show();
    c.PageControl->setCurrentWidget(c.CommentTabSheet);
    // Opened, the note is the file; put in after it, the line is there twice.
    const std::pair<const char *, qsizetype> steps[] = {{"rvActionOpen", line.size()},
                                                        {"rvActionInsertFile", 2 * line.size()}};
    // Open replaces the note, giving 1,048,576 characters. Insert File then adds the same line at
    // the caret, giving 2,097,152 characters, still in one block.
    for (const auto &[action, length] : steps) {
        SCOPED_TRACE(action);
        {
            // A Watchdog labelled with the action's name and given 30 seconds is held over the
            // trigger, the queued events and the layout call. The inner block exists only to scope
            // it.
            const Watchdog watchdog(action, std::chrono::seconds(30));
            Card->RichViewActions->Action(QString::fromLatin1(action))->trigger();
            QApplication::processEvents();
            // The layout's documentSize is asked for inside the block, so the layout work of the
            // long line falls within the same time span.
            c.DBRichViewEdit->document()->documentLayout()->documentSize();
        }
        // The row is posted after each step and the stored note is decoded, so the length is
        // checked on what was saved, not only on the screen.
        DM->ContactsTable.Post();
        QTextDocument stored;
        RichText::LoadDocument(stored, DM->ContactsTable.FieldByName(QStringLiteral("Memo"))->AsBytes());
        EXPECT_EQ(stored.blockCount(), 1);
        EXPECT_EQ(stored.toPlainText().size(), length);
        // The caret is moved to the end so Insert File puts its copy after the first one rather
        // than at the start.
        c.DBRichViewEdit->moveCursor(QTextCursor::End);
    }
}

// Replacing the note from a file while typing is held back keeps the file:
// the held-back typing must not be written over it by the post.
TEST_F(NoteEditorsTest, OpenWhileTypingIsHeldBackKeepsTheFile)
{
    // The typing is still held back when OpenFile runs. If the later post wrote it, the stored
    // note would read "typed" instead of the file's text.
    QTest::keyClicks(Notes->DBRichViewEdit, QStringLiteral("typed"));
    ASSERT_TRUE(Notes->OpenFile(WriteFile(QStringLiteral("file.txt"), "from the file")));
    EXPECT_EQ(StoredNote(), QStringLiteral("from the file"));
    EXPECT_EQ(Notes->DBRichViewEdit->toPlainText(), QStringLiteral("from the file"));
}

TEST_F(NoteEditorsTest, OpenReadsByExtensionWithoutCaseAndKeepsTheNoteWhenTheFileFails)
{
    // A minimal RTF with a font table and a bold group, whose plain text is "Hello bold".
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold}\\par}";
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("plain.txt"), "line one\nline two"},
        {QStringLiteral("rich.rtf"), rtf},
        {QStringLiteral("RICH.RTF"), rtf},
        {QStringLiteral("page.html"), "<html><body><p>Web <b>page</b></p></body></html>"},
    };
    // Expected plain text, in the same order as the files. The upper-case RICH.RTF must be read as
    // RTF just like rich.rtf.
    const QString expected[] = {QStringLiteral("line one\nline two"), QStringLiteral("Hello bold"),
                                QStringLiteral("Hello bold"), QStringLiteral("Web page")};
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].first.toStdString());
        ASSERT_TRUE(Notes->OpenFile(WriteFile(files[i].first, files[i].second)));
        EXPECT_EQ(StoredNote(), expected[i]);
        EXPECT_EQ(Notes->DBRichViewEdit->toPlainText(), expected[i]);
        // FileName keeps the full path of the last opened file, not just its name.
        EXPECT_EQ(Notes->FileName, Home.filePath(files[i].first));
    }
    EXPECT_TRUE(Messages.empty());

    // Taken before the two failing opens, to show that neither of them touches the stored note.
    const QByteArray memo = DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes();
    EXPECT_FALSE(Notes->OpenFile(Home.path()));  // a folder cannot be read as a file
    EXPECT_FALSE(Notes->OpenFile(Home.filePath(QStringLiteral("missing.rtf"))));
    EXPECT_EQ(DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes(), memo);
    // Each failure adds one message, and the second one names the file that was missing.
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_TRUE(Messages[1].Text.contains(QStringLiteral("missing.rtf")));
}

TEST_F(NoteEditorsTest, OpenJudgesAFileByWhatItHolds)
{
    QByteArray png;
    {
        // A 4×4 PNG built in memory and saved under an .rtf name, so the extension and the content
        // disagree and OpenFile must refuse it.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    const QByteArray memo = DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes();
    EXPECT_FALSE(Notes->OpenFile(WriteFile(QStringLiteral("photo.rtf"), png)));
    EXPECT_EQ(DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes(), memo);
    // The editor still shows the note posted in SetUp, so the refused file did not reach the
    // screen either.
    EXPECT_EQ(Notes->DBRichViewEdit->toPlainText(), QStringLiteral("stored note"));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral("photo.rtf")));

    // list.rtf holds plain lines despite its extension and must keep its line breaks. The other
    // two hold bytes that are not UTF-8, and the page names its charset in a meta tag.
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("list.rtf"), "milk\neggs\n"},
        {QStringLiteral("quote.txt"), "\x93Hi\x94 \x80 3"},
        {QStringLiteral("page.htm"),
         "<html><head><meta charset=windows-1251></head><body><p>\xcf\xf0\xe8\xe2\xe5\xf2</p></body></html>"},
    };
    // The expected strings are the decoded text, not the raw bytes, so each file must be read in
    // its own encoding.
    const QString expected[] = {QStringLiteral("milk\neggs\n"), QString::fromUtf8("“Hi” € 3"),
                                QString::fromUtf8("Привет")};
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].first.toStdString());
        ASSERT_TRUE(Notes->OpenFile(WriteFile(files[i].first, files[i].second)));
        EXPECT_EQ(StoredNote(), expected[i]);
    }
    // Still only the message from the picture, so none of the three files counted as a failure.
    EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(NoteEditorsTest, AnOpenedRtfFileKeepsItsDefaultFontAndSizeWhenSavedAgain)
{
    // The RTF names only a default font and has no size control word. RTF's default size of 24
    // half-points means the text must come out at 12 pt.
    ASSERT_TRUE(Notes->OpenFile(WriteFile(QStringLiteral("serif.rtf"),
                                          "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Serif;}}\\pard Hello\\par}")));
    QTextDocument *shown = Notes->DBRichViewEdit->document();
    QTextCursor caret(shown);
    caret.setPosition(1);
    // Resolving against the document's default font counts values the fragment only inherits,
    // which is where a default font or size would sit.
    const QFont font = caret.charFormat().font().resolve(shown->defaultFont());
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.pointSizeF(), 12);
    // Written back to RTF, the default family must survive and must not be replaced by another
    // serif face. Re-reading the output must still give 12 pt.
    const QByteArray saved = Rtf::Write(*shown);
    EXPECT_TRUE(saved.contains("DejaVu Serif")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("Sans Serif")) << saved.toStdString();
    QTextDocument reread;
    Rtf::Read(reread, saved);
    caret = QTextCursor(&reread);
    caret.setPosition(1);
    EXPECT_EQ(caret.charFormat().font().resolve(reread.defaultFont()).pointSizeF(), 12);
}

TEST_F(NoteEditorsTest, SaveNamesFollowTheChosenFileType)
{
    // The filter numbers, as the cases show: 1 forces .rtf, 2 forces .txt, 3 keeps .htm or .html
    // but otherwise gives .html, and 4 keeps the typed name.
    const struct {
        QString Typed;
        int Filter;
        QString Saved;
    } cases[] = {
        {QStringLiteral("a/note.txt"), 1, QStringLiteral("a/note.rtf")},
        {QStringLiteral("a/note.RTF"), 1, QStringLiteral("a/note.rtf")},
        {QStringLiteral("a/note"), 1, QStringLiteral("a/note.rtf")},
        {QStringLiteral("a/note.rtf"), 2, QStringLiteral("a/note.txt")},
        {QStringLiteral("a/note.htm"), 3, QStringLiteral("a/note.htm")},
        {QStringLiteral("a/note.html"), 3, QStringLiteral("a/note.html")},
        {QStringLiteral("a/note.rtf"), 3, QStringLiteral("a/note.html")},
        {QStringLiteral("a/note.xyz"), 4, QStringLiteral("a/note.xyz")},
        {QStringLiteral("a/v1.2 note.doc"), 2, QStringLiteral("a/v1.2 note.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SaveFileName(c.Typed, c.Filter), c.Saved) << c.Typed.toStdString() << " " << c.Filter;
    // TypeChangedName swaps the extension when the type changes. Filter 4 keeps the dot but leaves
    // the extension empty, and a name with no extension gains ".rtf".
    EXPECT_EQ(TypeChangedName(QStringLiteral("note.rtf"), 2), QStringLiteral("note.txt"));
    EXPECT_EQ(TypeChangedName(QStringLiteral("note.txt"), 3), QStringLiteral("note.html"));
    EXPECT_EQ(TypeChangedName(QStringLiteral("note.txt"), 4), QStringLiteral("note."));
    EXPECT_EQ(TypeChangedName(QStringLiteral("note"), 1), QStringLiteral("note.rtf"));
}

TEST_F(NoteEditorsTest, SaveDocumentWritesByExtensionAndReportsFailure)
{
    QTextEdit *editor = Notes->DBRichViewEdit;
    // Bold text plus a 4×3 red picture registered as the resource "pic" and placed at the end, so
    // each output format has something to drop or carry.
    editor->setHtml(QStringLiteral("<p>Saved <b>text</b></p>"));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    editor->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), picture);
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    end.insertImage(QStringLiteral("pic"));

    // An unknown extension such as .xyz is written as RTF.
    const QString any = Home.filePath(QStringLiteral("note.xyz"));
    ASSERT_TRUE(Notes->SaveDocument(any));
    QFile anyFile(any);
    ASSERT_TRUE(anyFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(anyFile.readAll().startsWith("{\\rtf"));

    // An upper-case .TXT still gives plain text, so the bold is dropped and the file starts with
    // the words.
    const QString upper = Home.filePath(QStringLiteral("NOTE.TXT"));
    ASSERT_TRUE(Notes->SaveDocument(upper));
    QFile text(upper);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().startsWith("Saved text"));

    // HTML output stores the picture beside the page, named after the page file plus "1.png", and
    // the page refers to it by that relative name.
    const QString html = Home.filePath(QStringLiteral("page.htm"));
    ASSERT_TRUE(Notes->SaveDocument(html));
    QFile page(html);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("src=\"page.htm1.png\""))) << written.toStdString();
    EXPECT_EQ(QImage(html + QStringLiteral("1.png")).size(), QSize(4, 3));
    EXPECT_TRUE(Messages.empty());

    // A folder that does not exist makes the save fail and shows exactly one message.
    EXPECT_FALSE(Notes->SaveDocument(Home.filePath(QStringLiteral("no/such/folder/note.rtf"))));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Cannot save file!"));
}

// A disk that fills while the note is written leaves the file that was
// there, whether the write itself fails (a long note) or only the final
// flush before the file is put in place (a short one).
TEST_F(NoteEditorsTest, SaveOnAFullDiskKeepsTheOldFileAndSaysSo)
{
    const QString path = WriteFile(QStringLiteral("note.rtf"), "{\\rtf1 old}");
    // 100000 characters overrun the 64-byte limit during the write itself. 1000 characters are
    // meant to fail only at the final flush, matching the two cases in the comment above.
    for (const int length : {100000, 1000}) {
        SCOPED_TRACE(length);
        Messages.clear();
        Notes->DBRichViewEdit->setPlainText(QString(length, u'x'));
        {
            // The limit is held only within this block, so the checks after it run without it.
            FileSizeLimit full(64);
            EXPECT_FALSE(Notes->SaveDocument(path));
        }
        EXPECT_EQ(FileBytes(path), "{\\rtf1 old}");
        // Only note.rtf matches note.rtf*, so no temporary or partial file is left beside the old
        // one.
        EXPECT_EQ(QDir(Home.path()).entryList({QStringLiteral("note.rtf*")}, QDir::Files), QStringList{"note.rtf"});
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Text, QStringLiteral("Cannot save file!"));
    }
}

TEST_F(NoteEditorsTest, LinksOpenOnlyWebAndMailAddresses)
{
    // Refused: file URLs, absolute, home-relative and relative paths, script links, other network
    // schemes, and a mailto with no address.
    for (const char *refused : {"file:///usr/bin/xterm", "/usr/bin/xterm", "~/run.sh", "javascript:alert(1)",
                                "smb://host/share", "mailto:", "../run.sh"})
        EXPECT_FALSE(FollowNoteLink(QString::fromLatin1(refused))) << refused;
    EXPECT_TRUE(Opened.empty());
    // The four allowed addresses are opened in order, so the mailto is the fourth one recorded.
    for (const char *allowed :
         {"http://example.com/a", "https://example.com/", "ftp://example.com/f", "mailto:a@b.org"})
        EXPECT_TRUE(FollowNoteLink(QString::fromLatin1(allowed))) << allowed;
    ASSERT_EQ(Opened.size(), 4u);
    EXPECT_EQ(Opened[3], QUrl(QStringLiteral("mailto:a@b.org")));

    // In the editor, Ctrl+click follows the link and a plain click does not.
    Opened.clear();
    QTextEdit *editor = Card->ui().DBRichViewEdit;
    // The first link points at a local program and the second at a web page. Only the second may
    // open, and only on Ctrl+click.
    editor->setHtml(QStringLiteral("<p><a href=\"file:///usr/bin/xterm\">run</a> <a "
                                   "href=\"https://example.com/\">site</a></p>"));
    Card->resize(600, 500);
    Card->show();
    Card->ui().PageControl->setCurrentWidget(Card->ui().CommentTabSheet);
    // The window must be exposed so cursorRect gives real on-screen coordinates for the clicks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Card.get()));
    // The caret rectangle sits between characters, so the point is moved 3 pixels right to land on
    // the character after the given position.
    auto pointAt = [editor](int position) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(position);
        return editor->cursorRect(cursor).center() + QPoint(3, 0);
    };
    // "run" spans positions 0–2 and "site" 4–7. A Ctrl+click at 1 hits the refused file link, and
    // a plain click at 5 hits the web link without following it.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(1));
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(5));
    EXPECT_TRUE(Opened.empty());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(5));
    ASSERT_EQ(Opened.size(), 1u);
    EXPECT_EQ(Opened[0], QUrl(QStringLiteral("https://example.com/")));
}

TEST_F(NoteEditorsTest, ObjectPropertiesShowOnlyOnPicturesAndTables)
{
    TRichEditActions *actions = Card->RichViewActions;
    QTextEdit *editor = actions->Editor;
    editor->setPlainText(QStringLiteral("text"));
    // The pop-up handler is called directly to update the menu's items, without opening the menu
    // on screen.
    actions->PopupMenuPopup();
    EXPECT_FALSE(actions->ItemPropertiesMenuItem->isVisible());
    EXPECT_FALSE(actions->Separator20->isVisible());

    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    // insertTable leaves the cursor in the first cell, so the caret handed to the editor is inside
    // the table.
    cursor.insertTable(2, 2);
    editor->setTextCursor(cursor);
    actions->PopupMenuPopup();
    EXPECT_TRUE(actions->ItemPropertiesMenuItem->isVisible());

    editor->setPlainText(QStringLiteral("x"));
    QImage picture(2, 2, QImage::Format_RGB32);
    editor->document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p")), picture);
    QTextCursor start(editor->document());
    start.insertImage(QStringLiteral("p"));
    // insertImage moved the cursor past the picture. Setting it back to 0 puts the caret just
    // before the picture.
    start.setPosition(0);
    editor->setTextCursor(start);
    actions->PopupMenuPopup();
    EXPECT_TRUE(actions->ItemPropertiesMenuItem->isVisible());
    EXPECT_TRUE(actions->Separator20->isVisible());
}

TEST_F(NoteEditorsTest, DateAndTimeGoToTheCaretOfTheShownNote)
{
    QTextEdit *editor = Notes->DBRichViewEdit;
    editor->setPlainText(QStringLiteral("abcd"));
    QTextCursor caret(editor->document());
    caret.setPosition(2);
    editor->setTextCursor(caret);
    Main->Commands.InsertDateAction->trigger();  // the page is hidden: nothing happens
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("abcd"));

    // Just before midnight, so a clock of its own would show another day.
    const QDateTime now(QDate(2031, 5, 17), QTime(23, 59, 59, 900));
    // The FixedClock makes the command read 23:59:59.900. The expected date and time come from the
    // same value, so the test does not depend on the real time.
    FixedClock clock(now);
    Notes->show();
    ASSERT_TRUE(Main->Commands.InsertDateAction->isEnabled());
    Main->Commands.InsertDateAction->trigger();
    // Built with the same locale short format the command is expected to use, so the test passes
    // in any locale.
    const QString date = QLocale().toString(now.date(), QLocale::ShortFormat);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("ab") + date + QStringLiteral("cd"));
    // The caret ends just after the inserted date: 2 plus its length.
    EXPECT_EQ(editor->textCursor().position(), 2 + date.size());

    editor->setPlainText(QStringLiteral("xy"));
    caret = QTextCursor(editor->document());
    caret.setPosition(1);
    editor->setTextCursor(caret);
    // Time goes in at position 1, between "x" and "y", in the locale's short time format.
    Main->Commands.InsertTimeAction->trigger();
    EXPECT_EQ(editor->toPlainText(),
              QStringLiteral("x") + QLocale().toString(now.time(), QLocale::ShortFormat) + QStringLiteral("y"));
}

}  // namespace

namespace {

TEST_F(NoteEditorsTest, InsertedPictureIsKeptInTheStoredNote)
{
    // A 5×4 solid blue picture saved as PNG is what the file dialog script will choose.
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = Home.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(picture.save(path));
    ChooseInFileDialogs(path);
    Notes->RichViewActions->Action(QStringLiteral("rvActionInsertPicture"))->trigger();
    // Posting writes the note, so the picture is checked in the stored bytes rather than only in
    // the editor.
    DM->NotesTable.Post();

    QTextDocument stored;
    RichText::LoadDocument(stored, DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes());
    QImage shown;
    // Walks every fragment of every block and keeps the resource of the last picture found. The
    // size and pixel check prove the image data itself was stored, not just a reference.
    for (QTextBlock block = stored.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                shown =
                    stored
                        .resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name()))
                        .value<QImage>();
    ASSERT_EQ(shown.size(), QSize(5, 4));
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(Qt::blue));
}

}  // namespace

namespace {

TEST_F(NoteEditorsTest, WordWebReplacesTheWordAtTheCaretOfTheShownNote)
{
    // Without an installed thesaurus the command must be disabled, and the rest of the test is
    // skipped.
    if (TThesaurus::FindInstalled().isEmpty()) {
        EXPECT_FALSE(Main->Commands.WordWebAction->isEnabled());
        GTEST_SKIP() << "no thesaurus installed";
    }
    // The term is chosen as the list shows it, "blessed (similar term)" say;
    // the note gets the word alone.
    QString chosen;
    SetModalScript([&chosen](QDialog *dialog) {
        auto *form = qobject_cast<TThesaurusForm *>(dialog);
        if (!form)
            return int(QDialog::Rejected);
        // Rows are tried in order until ChosenSynonym reports one; the chosen row's shown text is
        // kept.
        for (int row = 0; row < form->SynonymsListBox->count() && chosen.isEmpty(); ++row) {
            form->SynonymsListBox->setCurrentRow(row);
            if (!form->ChosenSynonym().isEmpty())
                chosen = form->SynonymsListBox->item(row)->text().trimmed();
        }
        // A label such as "blessed (similar term)" is cut at " (" so only the word is compared
        // with the note.
        chosen = chosen.section(QStringLiteral(" ("), 0, 0);
        return int(QDialog::Accepted);
    });
    QTextEdit *editor = Notes->DBRichViewEdit;
    editor->setPlainText(QStringLiteral("a happy day"));
    QTextCursor caret(editor->document());
    // Position 4 lies inside "happy", so that whole word is the one to be replaced.
    caret.setPosition(4);
    editor->setTextCursor(caret);
    Main->Commands.WordWebAction->trigger();  // the page is hidden: nothing happens
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a happy day"));
    // No dialog came up while the page was hidden, so the script never set chosen.
    EXPECT_TRUE(chosen.isEmpty());

    Notes->show();
    ASSERT_TRUE(Main->Commands.WordWebAction->isEnabled());
    Main->Commands.WordWebAction->trigger();
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a ") + chosen + QStringLiteral(" day"));
}

}  // namespace

namespace {

TEST_F(NoteEditorsTest, FontSizeWithoutSelectionAppliesToTheTextTypedNext)
{
    QTextEdit *editor = Notes->DBRichViewEdit;
    // The caret sits at 2 inside "word" with no selection. The starting size is read at position
    // 0.
    editor->setPlainText(QStringLiteral("word"));
    QTextCursor caret(editor->document());
    caret.setPosition(2);
    editor->setTextCursor(caret);
    const qreal before = QTextCursor(editor->document()).charFormat().font().pointSizeF();
    Notes->RichViewActions->cmbFontSize->setEditText(QStringLiteral("20"));
    Notes->RichViewActions->cmbFontSizeClick();
    editor->insertPlainText(QStringLiteral("X"));
    QTextCursor inWord(editor->document());
    inWord.setPosition(1);
    // Position 1 reads the format of "w", which must keep its old size.
    EXPECT_EQ(inWord.charFormat().font().pointSizeF(), before);
    QTextCursor typed(editor->document());
    // After inserting "X" at 2, position 3 reads the format of X itself, which must be 20 pt.
    typed.setPosition(3);
    EXPECT_EQ(qRound(typed.charFormat().fontPointSize()), 20);
}

}  // namespace

namespace {

// "one", "two" and "three" with the caret's selection running from inside
// the first paragraph into the second.
void SelectFirstTwoOfThreeParagraphs(QTextEdit *editor)
{
    // In "one\ntwo\nthree", position 1 is inside "one", position 3 is the break, and position 5 is
    // inside "two", so the selection touches the first two paragraphs.
    editor->setPlainText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor selection(editor->document());
    selection.setPosition(1);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);
}

TEST_F(NoteEditorsTest, LineSpacingCommandsFormatEverySelectedParagraph)
{
    // Each case starts from fresh text, so every percentage is checked on its own. The third
    // paragraph must never get a line height.
    const std::pair<const char *, int> cases[] = {
        {"rvActionLineSpacing1501", 150}, {"rvActionLineSpacing2001", 200}, {"rvActionLineSpacing1001", 100}};
    QTextEdit *editor = Notes->DBRichViewEdit;
    for (const auto &[name, percent] : cases) {
        SCOPED_TRACE(name);
        SelectFirstTwoOfThreeParagraphs(editor);
        Notes->RichViewActions->Action(QLatin1String(name))->trigger();
        const QTextBlock first = editor->document()->firstBlock();
        for (const QTextBlock &block : {first, first.next()}) {
            // The spacing must be proportional, so 150 means one and a half lines, not 150 units.
            EXPECT_EQ(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
            EXPECT_EQ(qRound(block.blockFormat().lineHeight()), percent);
        }
        EXPECT_FALSE(first.next().next().blockFormat().hasProperty(QTextFormat::LineHeight));
    }
}

TEST_F(NoteEditorsTest, ParagraphDialogFormatsTheSelectedParagraphs)
{
    struct Case {
        int Alignment;
        qreal Left, Right, First, Before, After;
        int Spacing;
        Qt::Alignment ExpectedAlignment;
        int ExpectedPercent;
    };
    // Alignment indices 1, 3 and 2 give center, justify and right. Spacing indices 0, 1 and 2 give
    // 100, 150 and 200 per cent. Negative and zero indents are included.
    const Case cases[] = {
        {1, 20, 10, -12, 6, 3, 1, Qt::AlignHCenter, 150},
        {3, 0, 30, 15, 0, 12, 2, Qt::AlignJustify, 200},
        {2, 5, 0, 0, 1, 0, 0, Qt::AlignRight, 100},
    };
    QTextEdit *editor = Card->ui().DBRichViewEdit;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Alignment);
        SelectFirstTwoOfThreeParagraphs(editor);
        SetModalScript([&c](QDialog *dialog) {
            auto *form = qobject_cast<TParagraphForm *>(dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->cmbAlignment->setCurrentIndex(c.Alignment);
            form->seLeftIndent->setValue(c.Left);
            form->seRightIndent->setValue(c.Right);
            form->seFirstIndent->setValue(c.First);
            form->seSpaceBefore->setValue(c.Before);
            form->seSpaceAfter->setValue(c.After);
            form->cmbLineSpacing->setCurrentIndex(c.Spacing);
            return int(QDialog::Accepted);
        });
        Card->RichViewActions->Action(QStringLiteral("rvActionParagraph"))->trigger();
        const QTextBlock first = editor->document()->firstBlock();
        for (const QTextBlock &block : {first, first.next()}) {
            const QTextBlockFormat format = block.blockFormat();
            // Tested with & because the stored alignment can carry extra flags besides the
            // horizontal one.
            EXPECT_TRUE(format.alignment() & c.ExpectedAlignment);
            EXPECT_EQ(format.leftMargin(), c.Left);
            EXPECT_EQ(format.rightMargin(), c.Right);
            EXPECT_EQ(format.textIndent(), c.First);
            EXPECT_EQ(format.topMargin(), c.Before);
            EXPECT_EQ(format.bottomMargin(), c.After);
            EXPECT_EQ(qRound(format.lineHeight()), c.ExpectedPercent);
        }
        // The unselected third paragraph keeps a left margin of 0.
        EXPECT_EQ(first.next().next().blockFormat().leftMargin(), 0);
    }

    // The form opens on the caret's paragraph, and Cancel changes nothing.
    const QByteArray before = editor->toHtml().toUtf8();
    qreal shownLeft = -1;
    // The form must show the caret paragraph's left indent of 5, left by the last case. Changing
    // it to 99 and then rejecting must leave the HTML as it was.
    SetModalScript([&shownLeft](QDialog *dialog) {
        if (auto *form = qobject_cast<TParagraphForm *>(dialog)) {
            shownLeft = form->seLeftIndent->value();
            form->seLeftIndent->setValue(99);
        }
        return int(QDialog::Rejected);
    });
    Card->RichViewActions->Action(QStringLiteral("rvActionParagraph"))->trigger();
    EXPECT_EQ(shownLeft, 5);
    EXPECT_EQ(editor->toHtml().toUtf8(), before);
}

// Paragraph Borders borders every selected paragraph, makes room for the
// lines, takes a border away again, and the note stores it; Table Grid
// shows and hides the grid without touching the note.
TEST_F(NoteEditorsTest, ParagraphBordersAndTableGridCommands)
{
    using Border = RichText::ParagraphBorder;
    TDBRichEdit *editor = Notes->DBRichViewEdit;
    // Checked for null before the loop, since every case triggers it.
    QAction *paraBorder = Notes->RichViewActions->Action(QStringLiteral("rvActionParaBorder"));
    ASSERT_NE(paraBorder, nullptr);
    struct Case {
        const char *Name;
        bool Top, Bottom, Left, Right;
        int Width;
        Border Expected;
    };
    // All four sides, one side, and two sides, each in red at a different width. The last case
    // unticks every side, which must clear the border whatever width is given.
    const Case cases[] = {
        {"box", true, true, true, true, 2, {Border::Box, 2, QColor(200, 0, 0)}},
        {"below only", false, true, false, false, 4, {Border::Bottom, 4, QColor(200, 0, 0)}},
        {"left and right", false, false, true, true, 1, {Border::Left | Border::Right, 1, QColor(200, 0, 0)}},
        {"none", false, false, false, false, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SelectFirstTwoOfThreeParagraphs(editor);
        SetModalScript([&c](QDialog *dialog) {
            auto *form = qobject_cast<TParagraphBorderForm *>(dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->cbTop->setChecked(c.Top);
            form->cbBottom->setChecked(c.Bottom);
            form->cbLeft->setChecked(c.Left);
            form->cbRight->setChecked(c.Right);
            form->seWidth->setValue(c.Width);
            form->SetColor(QColor(200, 0, 0));
            return int(QDialog::Accepted);
        });
        paraBorder->trigger();
        const QTextBlock first = editor->document()->firstBlock();
        for (const QTextBlock &block : {first, first.next()}) {
            EXPECT_EQ(RichText::BorderOf(block.blockFormat()), c.Expected);
            // A side with a line needs more margin than the border reaches, and a side without one
            // must not get it.
            EXPECT_EQ(block.blockFormat().topMargin() > RichText::BorderReach(c.Expected), c.Top);
            EXPECT_EQ(block.blockFormat().bottomMargin() > RichText::BorderReach(c.Expected), c.Bottom);
            EXPECT_EQ(block.blockFormat().leftMargin() > RichText::BorderReach(c.Expected), c.Left);
        }
        EXPECT_EQ(RichText::BorderOf(first.next().next().blockFormat()), Border());
        // UpdateRecord writes the editor into the Memo field, so the second stored paragraph is
        // checked for the same border.
        editor->UpdateRecord();
        QTextDocument stored;
        RichText::LoadDocument(stored, DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes());
        EXPECT_EQ(RichText::BorderOf(stored.firstBlock().next().blockFormat()), c.Expected);
    }

    // A bordered paragraph offers its own border; Cancel changes nothing.
    SelectFirstTwoOfThreeParagraphs(editor);
    QTextBlockFormat format;
    // A blue top border of width 3 is put on both selected paragraphs, so the dialog has a border
    // to show.
    RichText::SetBorder(format, {Border::Top, 3, QColor(0, 0, 255)});
    editor->textCursor().setBlockFormat(format);
    const QString before = editor->toHtml();
    Border shown;
    SetModalScript([&shown](QDialog *dialog) {
        if (auto *form = qobject_cast<TParagraphBorderForm *>(dialog)) {
            shown = form->ChosenBorder();
            form->cbBottom->setChecked(true);
        }
        return int(QDialog::Rejected);
    });
    paraBorder->trigger();
    // The dialog must open on the paragraph's own border. Ticking Bottom and then rejecting must
    // change nothing.
    EXPECT_EQ(shown, Border({Border::Top, 3, QColor(0, 0, 255)}));
    EXPECT_EQ(editor->toHtml(), before);

    QAction *grid = Notes->RichViewActions->Action(QStringLiteral("rvActionTableGrid"));
    ASSERT_NE(grid, nullptr);
    // The grid starts out shown. The field's bytes are taken after UpdateRecord, so any write
    // caused by the toggles would show as a difference.
    EXPECT_TRUE(grid->isChecked());
    EXPECT_TRUE(editor->TableGridShown());
    editor->UpdateRecord();
    const QByteArray memo = DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes();
    grid->trigger();
    EXPECT_FALSE(editor->TableGridShown());
    grid->trigger();
    EXPECT_TRUE(editor->TableGridShown());
    // Hiding and showing the grid must leave no pending edit, because it only changes the view.
    EXPECT_FALSE(editor->HasPendingEdit());
    EXPECT_EQ(DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes(), memo);
}

TEST_F(NoteEditorsTest, SymbolChosenInTheGridGoesToTheCaret)
{
    QTextEdit *editor = Notes->DBRichViewEdit;
    // Each symbol goes in between "a" and "b" at a caret set to 1.
    for (const QString &symbol : {QStringLiteral("\u00A7"), QStringLiteral("\u03A9"), QStringLiteral("\u2192")}) {
        SCOPED_TRACE(symbol.toStdString());
        editor->setPlainText(QStringLiteral("ab"));
        QTextCursor caret(editor->document());
        caret.setPosition(1);
        editor->setTextCursor(caret);
        QString family;
        bool found = false;
        SetModalScript([&](QDialog *dialog) {
            auto *form = qobject_cast<TSymbolForm *>(dialog);
            if (!form)
                return int(QDialog::Rejected);
            // The family is taken after choosing the font, and SelectSymbol reports whether the
            // grid holds the symbol. Both are checked once the dialog returns.
            form->cmbFont->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
            family = form->ChosenFamily();
            found = form->SelectSymbol(symbol);
            return int(QDialog::Accepted);
        });
        Notes->RichViewActions->Action(QStringLiteral("rvActionInsertSymbol"))->trigger();
        ASSERT_TRUE(found) << family.toStdString();
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("a") + symbol + QStringLiteral("b"));
        EXPECT_EQ(editor->textCursor().position(), 2);
        QTextCursor inserted(editor->document());
        inserted.setPosition(2);
        // Position 2 reads the format of the inserted symbol, which must carry the font chosen in
        // the dialog.
        EXPECT_EQ(inserted.charFormat().fontFamilies().toStringList().value(0), family);
    }
    // A rejected dialog inserts nothing, so the last "ab" plus its symbol stay at three
    // characters.
    SetModalScript([](QDialog *) { return int(QDialog::Rejected); });
    Notes->RichViewActions->Action(QStringLiteral("rvActionInsertSymbol"))->trigger();
    EXPECT_EQ(editor->toPlainText().size(), 3);
}

// A 3x3 table of cells "a0".."c2" between two paragraphs.
QTextTable *InsertTestTable(QTextEdit *editor)
{
    editor->setPlainText(QStringLiteral("before\nafter"));
    // The table goes in at the start of the second paragraph, between "before" and "after".
    return InsertLetteredTable(QTextCursor(editor->document()->firstBlock().next()));
}

TEST_F(NoteEditorsTest, TableCommandsMergeSplitAndDeleteTheSelectedCells)
{
    struct Case {
        const char *Command;
        bool StartMerged;  // "a0 a1" spans 2x2 before the command
        int FromRow, FromColumn, ToRow, ToColumn;
        QString Expected;
    };
    // Merging one cell changes nothing. Deleting the rows of every selected cell can remove the
    // whole table. Deleting a column under a 2×2 span narrows it to 2×1.
    const Case cases[] = {
        {"rvActionTableMergeCells", false, 0, 0, 1, 1, QStringLiteral("a0 a1[2x2] a2/b2/c0 c1 c2")},
        {"rvActionTableMergeCells", false, 1, 1, 1, 1, QStringLiteral("a0 a1 a2/b0 b1 b2/c0 c1 c2")},
        // The cells a merge emptied come back empty.
        {"rvActionTableSplitCells", true, 0, 0, 0, 0, QStringLiteral("a0 a1  a2/  b2/c0 c1 c2")},
        {"rvActionTableDeleteRows", false, 0, 1, 1, 2, QStringLiteral("c0 c1 c2")},
        {"rvActionTableDeleteRows", false, 0, 0, 2, 0, QStringLiteral("none")},
        {"rvActionTableDeleteCols", false, 1, 1, 1, 1, QStringLiteral("a0 a2/b0 b2/c0 c2")},
        {"rvActionTableDeleteCols", true, 2, 0, 2, 0, QStringLiteral("a0 a1[2x1] a2/b2/c1 c2")},
        {"rvActionTableDeleteTable", false, 2, 2, 2, 2, QStringLiteral("none")},
    };
    QTextEdit *editor = Card->ui().DBRichViewEdit;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + c.Expected.toStdString());
        QTextTable *table = InsertTestTable(editor);
        if (c.StartMerged)
            table->mergeCells(0, 0, 2, 2);
        // A single-cell case leaves the caret in that cell with no selection. A range selects from
        // the first cell's start to the last cell's end.
        QTextCursor selection = table->cellAt(c.FromRow, c.FromColumn).firstCursorPosition();
        if (c.FromRow != c.ToRow || c.FromColumn != c.ToColumn)
            selection.setPosition(table->cellAt(c.ToRow, c.ToColumn).lastCursorPosition().position(),
                                  QTextCursor::KeepAnchor);
        editor->setTextCursor(selection);
        Card->RichViewActions->Action(QLatin1String(c.Command))->trigger();
        EXPECT_EQ(DescribeTable(*editor->document()), c.Expected);
        // Whatever a command does to the table, the paragraphs around it must survive.
        EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("before")));
        EXPECT_TRUE(editor->toPlainText().endsWith(QStringLiteral("after")));
    }

    // Outside a table the commands leave the note alone.
    InsertTestTable(editor);
    const QByteArray before = editor->toHtml().toUtf8();
    // The caret goes back to the start, into "before", outside the table.
    editor->moveCursor(QTextCursor::Start);
    for (const char *command : {"rvActionTableMergeCells", "rvActionTableSplitCells", "rvActionTableDeleteRows",
                                "rvActionTableDeleteCols", "rvActionTableDeleteTable", "rvActionTableProperties"})
        Card->RichViewActions->Action(QLatin1String(command))->trigger();
    EXPECT_EQ(editor->toHtml().toUtf8(), before);
}

TEST_F(NoteEditorsTest, TablePropertiesFormatTheTableAtTheCaret)
{
    QTextEdit *editor = Notes->DBRichViewEdit;
    QTextTable *table = InsertTestTable(editor);
    editor->setTextCursor(table->cellAt(1, 1).firstCursorPosition());
    // btnBackground opens a colour dialog in turn, so the script accepts yellow for it and fills
    // the properties form for anything else.
    SetModalScript([](QDialog *dialog) {
        if (auto *colors = qobject_cast<QColorDialog *>(dialog)) {
            colors->setCurrentColor(QColor(Qt::yellow));
            return int(QDialog::Accepted);
        }
        auto *form = qobject_cast<TTablePropertiesForm *>(dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->seBorder->setValue(3);
        form->seCellPadding->setValue(4);
        form->seCellSpacing->setValue(2);
        form->btnBackground->click();
        return int(QDialog::Accepted);
    });
    Notes->RichViewActions->Action(QStringLiteral("rvActionTableProperties"))->trigger();
    QTextTableFormat format = table->format();
    EXPECT_EQ(format.border(), 3);
    EXPECT_EQ(format.cellPadding(), 4);
    EXPECT_EQ(format.cellSpacing(), 2);
    EXPECT_EQ(format.background().color(), QColor(Qt::yellow));

    // Object Properties on a table opens the same form; None clears the
    // background and the form shows the values the table has.
    double shownBorder = -1;
    SetModalScript([&shownBorder](QDialog *dialog) {
        auto *form = qobject_cast<TTablePropertiesForm *>(dialog);
        if (!form)
            return int(QDialog::Rejected);
        shownBorder = form->seBorder->value();
        form->btnNoBackground->click();
        return int(QDialog::Accepted);
    });
    Notes->RichViewActions->Action(QStringLiteral("rvActionItemProperties"))->trigger();
    // The form shows the border of 3 set above. After None, the background is gone while the
    // padding of 4 stays.
    EXPECT_EQ(shownBorder, 3);
    format = table->format();
    EXPECT_EQ(format.background().style(), Qt::NoBrush);
    EXPECT_EQ(format.cellPadding(), 4);
}

TEST_F(NoteEditorsTest, HorizontalLineIsAParagraphOfItsOwnWithProperties)
{
    TRichEditActions *actions = Notes->RichViewActions;
    QTextEdit *editor = actions->Editor;
    // The caret positions are inside, before and after "ab". The rule takes an empty paragraph of
    // its own: block 1, block 0, or block 1 followed by an empty one.
    const struct {
        int Caret;
        QString Expected;
        int RuleBlock;
    } cases[] = {
        {1, QStringLiteral("a\n\nb"), 1},
        {0, QStringLiteral("\nab"), 0},
        {2, QStringLiteral("ab\n\n"), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Caret);
        editor->setPlainText(QStringLiteral("ab"));
        QTextCursor caret(editor->document());
        caret.setPosition(c.Caret);
        editor->setTextCursor(caret);
        actions->Action(QStringLiteral("rvActionInsertHLine"))->trigger();
        EXPECT_EQ(editor->toPlainText(), c.Expected);
        // Exactly one block, the rule's own, may carry the horizontal ruler width.
        for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next())
            EXPECT_EQ(block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth),
                      block.blockNumber() == c.RuleBlock)
                << block.blockNumber();
        // Typing goes on after the line.
        EXPECT_EQ(editor->textCursor().block().blockNumber(), c.RuleBlock + 1);
        // With the caret on the rule's paragraph, the pop-up must offer Object Properties for it.
        editor->setTextCursor(QTextCursor(editor->document()->findBlockByNumber(c.RuleBlock)));
        actions->PopupMenuPopup();
        EXPECT_TRUE(actions->ItemPropertiesMenuItem->isVisible());
    }
}

}  // namespace

namespace {

// Returns the first item that is a TMenuItem whose command has the given object name. Plain
// actions and separators are skipped, and the result is null when nothing matches.
QAction *MenuItemFor(QMenu *menu, const QString &command)
{
    for (QAction *item : menu->actions())
        if (auto *menuItem = qobject_cast<TMenuItem *>(item);
            menuItem && menuItem->Command() && menuItem->Command()->objectName() == command)
            return item;
    return nullptr;
}

// The main window's six note menus carry the note page's commands, and the
// Format menu's Background colours the note and stores it.
TEST_F(NoteEditorsTest, MainMenusCarryTheNotePageCommands)
{
    // The fill step is under test here. Calling it a second time must not duplicate any item.
    Main->FillRichTextMenus();
    // Only some commands of each menu are checked, not every item, so each menu can hold more than
    // these.
    const std::pair<QMenu *, QStringList> menus[] = {
        {Main->Menus.EditMenuItem2, {"rvActionUndo", "rvActionPaste", "rvActionFind", "WordWebAction"}},
        {Main->Menus.FontMenuItem2, {"rvActionFontEx", "rvActionFontBold", "rvActionFontColor"}},
        {Main->Menus.ParagraphMenuItem,
         {"rvActionAlignCenter", "rvActionParaBullets", "rvActionParagraph", "rvActionParaBorder"}},
        {Main->Menus.FormatMenuItem, {"rvActionBackground", "rvActionItemProperties"}},
        {Main->Menus.Insert1, {"rvActionInsertPicture", "rvActionInsertTable", "InsertDateAction", "InsertTimeAction"}},
        {Main->Menus.Table1,
         {"rvActionTableInsertRowsBelow", "rvActionTableMergeCells", "rvActionTableProperties", "rvActionTableGrid"}},
    };
    for (const auto &[menu, commands] : menus) {
        SCOPED_TRACE(menu->objectName().toStdString());
        for (const QString &command : commands)
            EXPECT_NE(MenuItemFor(menu, command), nullptr) << command.toStdString();
        // No separator at either end or twice in a row.
        const QList<QAction *> items = menu->actions();
        ASSERT_FALSE(items.isEmpty());
        EXPECT_FALSE(items.constFirst()->isSeparator());
        EXPECT_FALSE(items.constLast()->isSeparator());
        for (qsizetype i = 1; i < items.size(); ++i)
            EXPECT_FALSE(items[i - 1]->isSeparator() && items[i]->isSeparator());
    }
    const qsizetype fontItems = Main->Menus.FontMenuItem2->actions().size();
    Main->FillRichTextMenus();  // a second call adds nothing
    EXPECT_EQ(Main->Menus.FontMenuItem2->actions().size(), fontItems);

    SetModalScript([](QDialog *dialog) {
        auto *colors = qobject_cast<QColorDialog *>(dialog);
        if (!colors)
            return int(QDialog::Rejected);
        // The colour dialog, the only one this command opens, returns this pale yellow.
        colors->setCurrentColor(QColor(0xFF, 0xFF, 0xCC));
        return int(QDialog::Accepted);
    });
    QAction *background = MenuItemFor(Main->Menus.FormatMenuItem, QStringLiteral("rvActionBackground"));
    ASSERT_NE(background, nullptr);
    background->trigger();
    // Browse state means the background change was already posted. The stored root frame is then
    // checked for the colour.
    EXPECT_EQ(DM->NotesTable.State(), db::DataSetState::Browse);
    QTextDocument stored;
    RichText::LoadDocument(stored, DM->NotesTable.FieldByName(QStringLiteral("Memo"))->AsBytes());
    EXPECT_EQ(stored.rootFrame()->frameFormat().background().color(), QColor(0xFF, 0xFF, 0xCC));
}

}  // namespace

namespace {

// The status bar follows the caret into the next note shown, a new table
// takes the caret into its first cell, Quick Print without a printer says
// why it prints nothing, and a printed note carries no page number.
TEST_F(NoteEditorsTest, SmallNotePageFaults)
{
    ASSERT_TRUE(Notes->OpenFile(WriteFile(QStringLiteral("lines.txt"), "one\ntwo\nthree")));
    QTextCursor caret(Notes->DBRichViewEdit->document());
    caret.movePosition(QTextCursor::End);
    Notes->DBRichViewEdit->setTextCursor(caret);
    EXPECT_EQ(Notes->LinePanel->text(), QStringLiteral("3"));
    EXPECT_EQ(Notes->ColumnPanel->text(), QStringLiteral("6"));
    DM->NotesTable.Append();  // another note, one short line
    DM->NotesTable.FieldByName(QStringLiteral("Memo"))->SetAsBytes("other note");
    DM->NotesTable.Post();
    EXPECT_EQ(Notes->DBRichViewEdit->toPlainText(), QStringLiteral("other note"));
    EXPECT_EQ(Notes->LinePanel->text(), QStringLiteral("1"));
    EXPECT_EQ(Notes->ColumnPanel->text(), QStringLiteral("1"));

    // Accepting every dialog lets Insert Table use its form's defaults. The script is cleared
    // afterwards so later dialogs are not auto-accepted.
    SetModalScript([](QDialog *) { return int(QDialog::Accepted); });
    Notes->RichViewActions->Action(QStringLiteral("rvActionInsertTable"))->trigger();
    const QTextCursor inTable = Notes->DBRichViewEdit->textCursor();
    ASSERT_NE(inTable.currentTable(), nullptr);
    EXPECT_EQ(inTable.currentTable()->cellAt(inTable).row(), 0);
    EXPECT_EQ(inTable.currentTable()->cellAt(inTable).column(), 0);
    SetModalScript({});

    // Checked only without a default printer. That case must give exactly one message mentioning
    // the printer.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        Notes->RichViewActions->Action(QStringLiteral("rvActionQuickPrint"))->trigger();
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral("printer")));
    }

    // An empty note draws no text, so a font embedded in the file is a page
    // number's.
    QTextDocument blank;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Home.filePath(QStringLiteral("note.pdf")));
    PrintNoteDocument(blank, &printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // "/FontFile" is the PDF key for an embedded font program, so its absence means nothing at all
    // was drawn on the page.
    EXPECT_FALSE(bytes.contains("/FontFile"));
}

}  // namespace

namespace {

// The further commands of the note page: capitals, overline, ten per cent
// steps, word wrap, table selections and cell alignment and fill, page break
// removal, inserting a file, pasting without formatting, the pop-up's Table
// submenu and the shortcuts of the line and symbol commands.
TEST_F(NoteEditorsTest, FurtherNoteCommandsDoWhatTheySay)
{
    TRichEditActions *actions = Notes->RichViewActions;
    QTextEdit *editor = Notes->DBRichViewEdit;
    // Each command is looked up by name. A missing one fails the test, and the assertion returns
    // out of the lambda before trigger is reached.
    auto run = [actions](const char *name) {
        QAction *command = actions->Action(QString::fromLatin1(name));
        ASSERT_NE(command, nullptr) << name;
        command->trigger();
    };
    editor->setPlainText(QStringLiteral("word"));
    editor->selectAll();
    QTextCharFormat size;
    size.setFontPointSize(20);
    editor->mergeCurrentCharFormat(size);
    run("rvActionFontAllCaps");
    run("rvActionFontOverline");
    // Grow goes from 20 to 22 and Shrink back to 20, steps of ten per cent of 20.
    run("rvActionFontGrow");
    EXPECT_EQ(editor->currentCharFormat().fontCapitalization(), QFont::AllUppercase);
    EXPECT_TRUE(editor->currentCharFormat().fontOverline());
    EXPECT_EQ(editor->currentFont().pointSize(), 22);
    run("rvActionFontShrink");
    EXPECT_EQ(editor->currentFont().pointSize(), 20);
    // Word Wrap toggles between no wrap and wrapping at the widget's width.
    run("rvActionWordWrap");
    EXPECT_EQ(editor->lineWrapMode(), QTextEdit::NoWrap);
    run("rvActionWordWrap");
    EXPECT_EQ(editor->lineWrapMode(), QTextEdit::WidgetWidth);

    // Selections in a 3 x 3 table from its middle cell.
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    // A plain 3×3 table is added after "word". Every selection starts from its middle cell (1,1).
    QTextTable *table = end.insertTable(3, 3);
    auto fromMiddle = [&] { editor->setTextCursor(table->cellAt(1, 1).firstCursorPosition()); };
    struct Selection {
        const char *Command;
        int Row, Rows, Column, Columns;
    };
    for (const Selection &s :
         {Selection{"rvActionTableSelectRows", 1, 1, 0, 3}, Selection{"rvActionTableSelectCols", 0, 3, 1, 1},
          Selection{"rvActionTableSelectTable", 0, 3, 0, 3}}) {
        SCOPED_TRACE(s.Command);
        fromMiddle();
        run(s.Command);
        int row = -1, rows = -1, column = -1, columns = -1;
        editor->textCursor().selectedTableCells(&row, &rows, &column, &columns);
        // Selecting rows gives row 1 across all columns, selecting columns gives column 1 down all
        // rows, and selecting the table gives all of it.
        EXPECT_EQ(std::tie(row, rows, column, columns), std::tie(s.Row, s.Rows, s.Column, s.Columns));
    }
    fromMiddle();
    editor->insertPlainText(QStringLiteral("mid"));
    // After "mid" is typed into the middle cell, Select Cell must select exactly its text.
    run("rvActionTableSelectCell");
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("mid"));
    run("rvActionTableCellVAlignMiddle");
    EXPECT_EQ(table->cellAt(1, 1).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
    // The alignment reaches only the caret's cell, and cell (0,0) keeps normal alignment.
    EXPECT_EQ(table->cellAt(0, 0).format().verticalAlignment(), QTextCharFormat::AlignNormal);
    SetModalScript([](QDialog *dialog) {
        if (auto *colors = qobject_cast<QColorDialog *>(dialog))
            colors->setCurrentColor(QColor(Qt::yellow));
        return int(QDialog::Accepted);
    });
    // Rows are selected again, so the fill covers row 1, including (1,2), and leaves row 0
    // unfilled.
    run("rvActionTableSelectRows");
    run("rvActionFillColor");
    EXPECT_EQ(table->cellAt(1, 2).format().background().color(), QColor(Qt::yellow));
    EXPECT_EQ(table->cellAt(0, 2).format().background().style(), Qt::NoBrush);

    // A page break comes off the caret's paragraph.
    QTextCursor last(editor->document());
    last.movePosition(QTextCursor::End);
    editor->setTextCursor(last);
    run("rvActionInsertPageBreak");
    // The break is set first and checked, so its removal below starts from a known state.
    ASSERT_EQ(editor->textCursor().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_AlwaysBefore);
    run("rvActionRemovePageBreak");
    EXPECT_EQ(editor->textCursor().blockFormat().pageBreakPolicy(), QTextFormat::PageBreak_Auto);

    // A file's text goes in at the caret.
    const QString part = WriteFile(QStringLiteral("part.txt"), "inserted\nlines");
    ChooseInFileDialogs(part);
    run("rvActionInsertFile");
    EXPECT_TRUE(editor->toPlainText().endsWith(QStringLiteral("inserted\nlines")));

    // Unformatted paste drops the bold of the copied text.
    auto *copied = new QMimeData;
    copied->setHtml(QStringLiteral("<b>bold</b>"));
    copied->setText(QStringLiteral("bold"));
    QApplication::clipboard()->setMimeData(copied);
    SetModalScript([](QDialog *dialog) {
        auto *ask = qobject_cast<QInputDialog *>(dialog);
        if (!ask)
            return int(QDialog::Rejected);
        // The last entry of the dialog's list is taken as the unformatted paste.
        ask->setTextValue(ask->comboBoxItems().constLast());
        return int(QDialog::Accepted);
    });
    editor->moveCursor(QTextCursor::End);
    run("rvActionPasteSpecial");
    QTextCursor pasted = editor->textCursor();
    // Four characters back from the caret are the pasted "bold", which must not be bold.
    pasted.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 4);
    EXPECT_EQ(pasted.selectedText(), QStringLiteral("bold"));
    EXPECT_NE(pasted.charFormat().fontWeight(), QFont::Bold);

    // The pop-up menu must hold a child menu named TableSubmenu carrying the table commands.
    QMenu *tableMenu = actions->PopupMenu->findChild<QMenu *>(QStringLiteral("TableSubmenu"));
    ASSERT_NE(tableMenu, nullptr);
    EXPECT_TRUE(tableMenu->actions().contains(actions->Action(QStringLiteral("rvActionTableMergeCells"))));
    EXPECT_TRUE(tableMenu->actions().contains(actions->Action(QStringLiteral("rvActionTableProperties"))));
    EXPECT_EQ(actions->Action(QStringLiteral("rvActionInsertHLine"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    EXPECT_EQ(actions->Action(QStringLiteral("rvActionInsertSymbol"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
}

// A new note is written in the normal text style's Verdana, and a copy
// carries RTF for word processors besides HTML and text.
TEST_F(NoteEditorsTest, NewNotesUseVerdanaAndCopiesCarryRtf)
{
    // The first key typed into an empty note must already be in Verdana, and after posting the
    // font name appears in the stored bytes.
    QTest::keyClicks(Card->ui().GeneralDBRichViewEdit, QStringLiteral("x"));
    EXPECT_EQ(Card->ui().GeneralDBRichViewEdit->currentFont().family(), QStringLiteral("Verdana"));
    DM->ContactsTable.Post();
    EXPECT_TRUE(DM->ContactsTable.FieldByName(QStringLiteral("Memo"))->AsBytes().contains("Verdana"));

    TDBRichEdit *editor = Notes->DBRichViewEdit;
    editor->setHtml(QStringLiteral("<p>plain <b>bold</b></p>"));
    editor->selectAll();
    editor->copy();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasHtml());
    EXPECT_EQ(copied->text(), QStringLiteral("plain bold"));
    // Listed, as the desktop's clipboard offers only what the data lists.
    EXPECT_TRUE(copied->formats().contains(QStringLiteral("text/rtf")));
    // The RTF must be well-formed enough to read back to the same plain text.
    const QByteArray rtf = copied->data(QStringLiteral("text/rtf"));
    ASSERT_TRUE(rtf.startsWith("{\\rtf"));
    QTextDocument back;
    Rtf::Read(back, rtf);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("plain bold"));
}

}  // namespace
