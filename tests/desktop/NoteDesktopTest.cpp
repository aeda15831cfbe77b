// The two note editors in the main window, as a user meets them on a desktop.
#include "desktop/DesktopFixture.h"

#include "editors/Notes.h"
#include "editors/RichEditActions.h"
#include "platform/forms/Actions.h"
#include "platform/forms/DBControls.h"
#include "tools/Search.h"

#include <QBuffer>
#include <QComboBox>
#include <QInputDialog>
#include <QPainter>
#include <QTextTable>
#include <QToolBar>

namespace {

// Under xcb, TearDown resets Form before it deletes the notes form; elsewhere both are left to the
// base TearDown.
class NoteDesktopTest : public DesktopTest {
protected:
    void TearDown() override
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            Form.reset();
            delete NotesForm;
        }
        DesktopTest::TearDown();
    }

    // Builds a note holding bold, italic, underlined and coloured 16-point text, a 2×2 bordered
    // table and a 48×32 PNG embedded as a base64 data URI, so loading must keep every kind of
    // formatting.
    static QByteArray FormattedNote()
    {
        QImage picture(48, 32, QImage::Format_RGB32);
        picture.fill(QColor(0x40, 0x80, 0xC0));
        // The temporary QPainter ends at the end of this statement, so the yellow square is
        // finished before the image is saved.
        QPainter(&picture).fillRect(8, 8, 16, 16, Qt::yellow);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return "<html><body><p><b>Bold</b>, <i>italic</i>, <u>underlined</u> and "
               "<span style=\"color:#c00000; font-size:16pt\">red 16-point</span> text.</p>"
               "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><td>Cell 1</td><td>Cell 2</td></tr>"
               "<tr><td>Cell 3</td><td>Cell 4</td></tr></table>"
               "<p>A picture: <img src=\"data:image/png;base64," +
               png.toBase64() + "\"/></p></body></html>";
    }
};

TEST_F(NoteDesktopTest, NotePagesShowTheirBarsAndTheFormattedNote)
{
    // The notes form exists before the start; AddNoteAction later shows it.
    new TNotesForm;
    StartWith({{"Ada Lovelace", {{"FirstName", QStringLiteral("Ada")}, {"Memo", FormattedNote()}}}});
    DragPaneOpen(220);
    ClickNode(QStringLiteral("Ada Lovelace"));
    Card().PageControl->setCurrentWidget(Card().CommentTabSheet);
    Settle();
    for (QToolBar *bar : {Card().MainToolbar, Card().SecondToolbar}) {
        EXPECT_TRUE(bar->isVisible());
        // A non-empty visible region shows that each bar is really drawn on screen, not just
        // flagged as visible.
        EXPECT_FALSE(bar->visibleRegion().isEmpty());
    }
    EXPECT_TRUE(ContactsForm->RichViewActions->cmbFont->isVisible());
    // The search starts from the top, so find reaches "Cell 4" wherever it lies.
    Card().DBRichViewEdit->moveCursor(QTextCursor::Start);
    EXPECT_TRUE(Card().DBRichViewEdit->toPlainText().contains(QStringLiteral("red 16-point")));
    ASSERT_TRUE(Card().DBRichViewEdit->find(QStringLiteral("Cell 4")));
    // The match lying inside a table shows the table survived the load as a table, not as plain
    // text.
    EXPECT_TRUE(Card().DBRichViewEdit->textCursor().currentTable());
    Snap("card-note-page");

    Form->Commands.AddNoteAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return NotesForm->isVisible(); }, 5000));
    EXPECT_EQ(NotesForm->FileName, QStringLiteral("New.rtf"));  // the item's title proposed for Save
    TDBRichEdit *editor = NotesForm->DBRichViewEdit;
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("First line"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("Second"));
    EXPECT_EQ(NotesForm->LinePanel->text(), QStringLiteral("2"));
    EXPECT_EQ(NotesForm->ColumnPanel->text(), QStringLiteral("7"));
    Snap("notes-page");
}

// Ctrl+F finds in the note while its editor has the focus, and searches the
// database everywhere else; on both note pages.
TEST_F(NoteDesktopTest, CtrlFFindsInTheFocusedNoteAndSearchesElsewhere)
{
    new TNotesForm;
    StartWith({{"Ada Lovelace", {{"FirstName", QStringLiteral("Ada")}, {"Memo", QByteArray("Analytical engine")}}}});
    // The search form must exist, so the test can show Ctrl+F did not open it from inside a note.
    new TSearchForm(*Session, *Form);
    DragPaneOpen(220);
    Form->activateWindow();
    // The window must be active before focus can move inside it, or the focus waits below would
    // fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 20000));
    ClickNode(QStringLiteral("Ada Lovelace"));
    Card().PageControl->setCurrentWidget(Card().CommentTabSheet);
    Settle();
    Form->Commands.AddNoteAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return NotesForm->isVisible(); }, 5000));
    QTest::keyClicks(NotesForm->DBRichViewEdit, QStringLiteral("Difference engine"));
    // Clicking the contact again brings its card back, with the note page chosen anew below.
    ClickNode(QStringLiteral("Ada Lovelace"));
    Card().PageControl->setCurrentWidget(Card().CommentTabSheet);
    Settle();

    // Focuses the editor, answers the Find prompt with word, then presses Ctrl+F; the selection
    // must equal word and the database search must stay hidden.
    const auto findIn = [&](QTextEdit *editor, const QString &word) {
        SCOPED_TRACE(editor->parentWidget()->objectName().toStdString());
        editor->setFocus(Qt::OtherFocusReason);
        // On failure, reports which widget holds the focus and whether the editor is shown.
        ASSERT_TRUE(QTest::qWaitFor([editor] { return QApplication::focusWidget() == editor; }, 5000))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none") << " "
            << editor->isVisible();
        editor->moveCursor(QTextCursor::Start);
        bool asked = false;
        WhenModal<QInputDialog>(
            [&](QInputDialog *dialog) {
                asked = true;
                dialog->setTextValue(word);
                dialog->accept();
            },
            QStringLiteral("the note's Find"));
        QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(asked);
        EXPECT_EQ(editor->textCursor().selectedText(), word);
        EXPECT_FALSE(SearchForm->isVisible());
    };
    // "engine" is found in the card's note, "Analytical engine".
    findIn(Card().DBRichViewEdit, QStringLiteral("engine"));
    // "New" is the note item AddNoteAction made, whose editor holds "Difference engine".
    ClickNode(QStringLiteral("New"));
    ASSERT_TRUE(QTest::qWaitFor([] { return NotesForm->isVisible(); }, 5000));
    findIn(NotesForm->DBRichViewEdit, QStringLiteral("Difference"));
    ClickNode(QStringLiteral("Ada Lovelace"));  // the tree has the focus again
    // With the focus in the tree, the same keys must open the database search instead.
    QTest::keyClick(Form->TreeView, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return SearchForm->isVisible(); }, 5000));
}

}  // namespace
