// Data-aware controls over a real table: typing edits the current row, a
// fill from data never writes, and controls on one field keep in step.
#include "support/PeopleTable.h"
#include "support/Watchdog.h"

#include "platform/db/DataSource.h"
#include "platform/forms/DBControls.h"
#include "platform/richtext/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

namespace {

// Types text as key presses, any character included (QTest takes ASCII only).
void TypeText(QWidget *widget, const QString &text)
{
    // Each QChar goes out as a KeyPress with key code 0 and the character as the event text. The
    // control therefore sees typed text even for characters such as ë.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// Each test starts with the People table open on a fresh sample file, holding rows Ann and Bob
// with the cursor on Ann. Members are destroyed in reverse order, so Window and its bound controls
// go before Source, and Source before People.
class DBControlsTest : public DbFixture {
protected:
    void SetUp() override
    {
        CreateSampleFile();
        People.SetConnection(&Conn);
        People.SetTableName(QStringLiteral("People"));
        People.Open();
        AddPeople(People, {QStringLiteral("Ann"), QStringLiteral("Bob")});
        People.First();
    }

    db::Field *F(const char *name) { return People.FieldByName(QString::fromLatin1(name)); }

    // The control is parented to Window, which deletes it at teardown. The data source is set
    // before the field name.
    template <class Control> Control &Bound(const char *field)
    {
        auto *control = new Control(&Window);
        control->SetDataSource(&Source);
        control->SetDataField(QString::fromLatin1(field));
        return *control;
    }

    db::Table People;
    db::DataSource Source{&People};
    QWidget Window;
};

TEST_F(DBControlsTest, TypingEditsTheRowAndControlsOnOneFieldKeepInStep)
{
    TDBEdit &edit = Bound<TDBEdit>("Name");
    TDBEdit &twin = Bound<TDBEdit>("Name");
    EXPECT_EQ(edit.text(), "Ann");
    // The control's maximum length follows the column size; text(10) is the column's declared
    // type.
    EXPECT_EQ(edit.maxLength(), 10);  // text(10)
    EXPECT_EQ(People.State(), db::DataSetState::Browse);

    edit.setCursorPosition(3);
    // Inserting at position 3 gives 3 + 14 characters, which is cut to 10: "Ann" plus "ëlise a".
    // The first keystroke puts the table into Edit.
    TypeText(&edit, QString::fromUtf8("ëlise and more"));
    EXPECT_EQ(People.State(), db::DataSetState::Edit);
    EXPECT_EQ(edit.text(), QString::fromUtf8("Annëlise a"));
    EXPECT_EQ(F("Name")->AsString(), QString::fromUtf8("Annëlise a"));
    EXPECT_EQ(twin.text(), edit.text());
    EXPECT_EQ(edit.cursorPosition(), 10);  // the control's own change does not refill it

    People.Next();  // moving the cursor posts
    EXPECT_EQ(edit.text(), "Bob");
    People.First();
    // After the move and return, the second control shows the posted value and the table is back
    // in Browse.
    EXPECT_EQ(twin.text(), QString::fromUtf8("Annëlise a"));
    EXPECT_EQ(People.State(), db::DataSetState::Browse);

    // Once the table is closed, the control empties, and typing into it leaves the table Inactive.
    People.Close();
    EXPECT_TRUE(edit.text().isEmpty());
    QTest::keyClicks(&edit, QStringLiteral("x"));  // nothing to write to: no error, no edit
    EXPECT_EQ(People.State(), db::DataSetState::Inactive);
}

// The row is written and posted before any control is bound, so the controls fill from stored
// data. Navigating and refreshing then refills them. The table stays in Browse, and the empty rich
// editor on Photo leaves that field null.
TEST_F(DBControlsTest, FillsFromDataWriteNothing)
{
    People.Edit();
    F("Remarks")->SetAsString(QStringLiteral("first\nsecond"));
    F("Active")->SetAsBoolean(true);
    People.Post();
    TDBEdit &edit = Bound<TDBEdit>("Name");
    TDBMemo &memo = Bound<TDBMemo>("Remarks");
    TDBCheckBox &check = Bound<TDBCheckBox>("Active");
    TDBRichEdit &rich = Bound<TDBRichEdit>("Photo");
    EXPECT_EQ(memo.toPlainText(), "first\nsecond");
    EXPECT_TRUE(check.isChecked());
    People.Next();
    People.Prior();
    People.Refresh();
    EXPECT_EQ(edit.text(), "Ann");
    EXPECT_TRUE(rich.toPlainText().isEmpty());
    EXPECT_EQ(People.State(), db::DataSetState::Browse);
    EXPECT_TRUE(F("Photo")->IsNull());
}

// The memo keeps its line breaks. On Name, "Ann" plus the pasted " and a very long tail" is cut at
// 10 characters to "Ann and a ". Requery reloads from the file, so the checks see stored values.
TEST_F(DBControlsTest, MemoStoresLinesAndKeepsToTheColumnSize)
{
    TDBMemo &remarks = Bound<TDBMemo>("Remarks");
    TDBMemo &name = Bound<TDBMemo>("Name");
    remarks.insertPlainText(QString::fromUtf8("12 Rue d'Été\nApt. 4\n75001 Paris"));
    name.moveCursor(QTextCursor::End);
    name.insertPlainText(QStringLiteral(" and a very long tail"));  // a paste past text(10)
    EXPECT_EQ(name.toPlainText(), "Ann and a ");
    People.Post();
    People.Requery();
    EXPECT_EQ(F("Remarks")->AsString(), QString::fromUtf8("12 Rue d'Été\nApt. 4\n75001 Paris"));
    EXPECT_EQ(F("Name")->AsString(), "Ann and a ");
}

// Active starts unchecked. A click on a text column stores the words "True" and "False". The
// second click on text re-enters Edit, and Next posts it.
TEST_F(DBControlsTest, CheckBoxStoresTrueAndFalseInYesNoAndTextColumns)
{
    TDBCheckBox &flag = Bound<TDBCheckBox>("Active");
    TDBCheckBox &text = Bound<TDBCheckBox>("Name");
    EXPECT_FALSE(flag.isChecked());
    flag.click();
    text.click();
    EXPECT_EQ(People.State(), db::DataSetState::Edit);
    People.Post();
    EXPECT_TRUE(F("Active")->AsBoolean());
    EXPECT_EQ(F("Name")->AsString(), "True");
    text.click();
    People.Next();
    People.First();
    EXPECT_EQ(F("Name")->AsString(), "False");
    EXPECT_TRUE(flag.isChecked());
    EXPECT_FALSE(text.isChecked());
}

TEST_F(DBControlsTest, RichEditorsOnOneFieldKeepInStepAndStoreFormatting)
{
    TDBRichEdit &general = Bound<TDBRichEdit>("Photo");
    TDBRichEdit &note = Bound<TDBRichEdit>("Photo");

    // Ctrl+B switches bold on, so only "bold" is typed in bold.
    QTest::keyClicks(&note, QStringLiteral("plain "));
    QTest::keyClick(&note, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(&note, QStringLiteral("bold"));
    EXPECT_EQ(People.State(), db::DataSetState::Edit);
    // The other editor follows once the typing leaves the editor.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&note, &out);
    EXPECT_EQ(general.toPlainText(), "plain bold");
    const int caret = note.textCursor().position();
    People.Post();
    EXPECT_EQ(note.textCursor().position(), caret);  // the post does not reload the note

    People.Next();
    EXPECT_TRUE(note.toPlainText().isEmpty());
    People.First();
    EXPECT_EQ(general.toPlainText(), "plain bold");
    EXPECT_EQ(RichText::DetectFormat(F("Photo")->AsBytes()), RichText::Format::Html);
    QTextCursor probe(general.document());
    // "plain " is 6 characters, so bold covers positions 6 to 10. The format at position 8 is that
    // of the character before it, 'o', which is bold; at position 3 it is 'a', which is plain.
    probe.setPosition(8);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    probe.setPosition(3);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
}

// Writing a note into its field costs time in proportion to the note, so a
// pause in typing writes nothing; every way of leaving what was typed does.
TEST_F(DBControlsTest, TypedNoteReachesTheRowWhenLeftAndNotWhilePausing)
{
    struct Case {
        const char *Name;
        std::function<void(TDBRichEdit &)> Leave;
    };
    // Each case is one way of leaving the editor after typing.
    const std::vector<Case> cases = {
        {"posted", [this](TDBRichEdit &) { People.Post(); }},
        {"focus left",
         [](TDBRichEdit &note) {
             QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
             QCoreApplication::sendEvent(&note, &out);
         }},
        {"editor hidden", [](TDBRichEdit &note) { note.hide(); }},
        {"row changed", [this](TDBRichEdit &) { People.Next(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a new editor on a shown window, so hiding and focus have an effect, and
        // starts from the first row.
        TDBRichEdit &note = Bound<TDBRichEdit>("Photo");
        Window.show();
        People.First();
        QTest::keyClicks(&note, QStringLiteral("typed"));
        const QByteArray before = F("Photo")->AsBytes();
        // A long pause, events running: nothing is written yet (a write that
        // must not come can only be waited for a set time).
        QTest::qWait(1000);
        EXPECT_EQ(F("Photo")->AsBytes(), before);
        // The typing is still held in the editor, not in the field.
        EXPECT_TRUE(note.HasPendingEdit());

        c.Leave(note);
        // Returns to the first row, which the "row changed" case left, before the stored note is
        // read back.
        People.First();
        QTextDocument stored;
        RichText::LoadDocument(stored, F("Photo")->AsBytes());
        EXPECT_TRUE(stored.toPlainText().startsWith(QStringLiteral("typed"))) << stored.toPlainText().toStdString();
        EXPECT_FALSE(note.HasPendingEdit());
        People.CheckBrowseMode();
        // Deleting this case's editor leaves the next case's editor as the only control bound to
        // Photo.
        delete &note;
    }
}

// A pasted line of a megabyte with nowhere to break goes in at once, and is
// stored as the one line it is.
TEST_F(DBControlsTest, PastingOneLongLineStaysQuickAndStoresTheLine)
{
    // One megabyte of 'y' with no space or break anywhere.
    const QString line(1024 * 1024, u'y');
    const struct {
        const char *Name;
        std::function<void(QMimeData &)> Fill;
    } cases[] = {
        {"text", [&line](QMimeData &data) { data.setText(line); }},
        {"web page",
         [&line](QMimeData &data) {
             data.setHtml(QStringLiteral("<p>") + line + QStringLiteral("</p>"));
             data.setText(line);
         }},
    };
    Window.resize(400, 300);
    Window.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        People.First();
        People.Edit();
        // Photo is emptied and posted, so each case starts from an empty note.
        F("Photo")->SetAsBytes(QByteArray());
        People.Post();
        TDBRichEdit &note = Bound<TDBRichEdit>("Photo");
        note.resize(400, 300);
        note.show();
        QTest::keyClicks(&note, QStringLiteral("typed "));
        // The clipboard takes ownership of the mime data given to setMimeData.
        auto *data = new QMimeData;
        c.Fill(*data);
        QGuiApplication::clipboard()->setMimeData(data);
        {
            // The paste, the queued events and the layout query all run inside the block guarded
            // by a 30-second watchdog.
            const Watchdog watchdog("Pasting one long line", std::chrono::seconds(30));
            note.paste();
            QCoreApplication::processEvents();
            // Asking for the document size makes the layout run, so laying out the long line is
            // counted inside the guarded block.
            note.document()->documentLayout()->documentSize();
        }
        People.Post();
        QTextDocument stored;
        RichText::LoadDocument(stored, F("Photo")->AsBytes());
        // A single block means no paragraph break was added, even from the <p> wrapper.
        EXPECT_EQ(stored.blockCount(), 1);
        // Compared through EXPECT_TRUE, so a failure does not print the megabyte strings.
        EXPECT_TRUE(stored.toPlainText() == QStringLiteral("typed ") + line);
        delete &note;
    }
}

}  // namespace
