// The search window on a desktop: opened with its shortcut, run with Enter,
// a result opened with a double click.
#include "desktop/DesktopFixture.h"
#include "desktop/LongNotes.h"
#include "platform/db/Connection.h"
#include "platform/richtext/RichText.h"
#include "store/ItemKinds.h"
#include "store/Schema.h"
#include "support/EventCounter.h"
#include "tools/Search.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A file whose search runs long: many contacts whose notes hold the word,
// each of which must be read to be listed.
constexpr int ManyNotes = 20000;

// Each test builds its own search window on the desktop fixture and drives it with real keys and
// mouse events. TearDown deletes that window before the fixture's own teardown.
class SearchDesktopTest : public DesktopTest {
protected:
    void StartWithManyNotes()
    {
        QTextDocument document;
        // The word sits among bold and italic runs, so every note is stored as a saved rich-text
        // document rather than bare text.
        document.setHtml(QStringLiteral("<p>Moored in the <b>harbour</b> since spring; <i>call</i> first.</p>"));
        StartWithSkippers(ManyNotes, RichText::SaveDocument(document));
    }

    // Contacts whose long notes hold the word: each row takes a while.
    void StartWithLongNotes(int count) { StartWithSkippers(count, LongNoteEndingWith(QStringLiteral("harbour"))); }

    // Adds count contacts, all sharing this note, through a second connection, then reopens the
    // file in the main window.
    void StartWithSkippers(int count, const QByteArray &note)
    {
        StartWith({{"Ann Lee", {{"FirstName", "Ann"}}}});
        // The returned pointer is not kept; the tests reach the window through SearchForm
        // afterwards.
        new TSearchForm(*Session, *Form);
        const QString path = SettingsDir + QStringLiteral("sample.mdb");
        // The main window lets go of the file before the writer opens it, and reopens it after the
        // block, so it reads the added contacts.
        Form->CloseDatabase();
        {
            // Scoped so the writer is closed and destroyed before OpenDatabase runs.
            db::Connection writer;
            writer.SetConnectionString(DatabaseConnectionString(path));
            writer.SetKey(QStringLiteral("Tandrel"));
            writer.Open();
            AddSkippers(writer, count, note);
            writer.Close();
        }
        Form->OpenDatabase(path);
        ASSERT_TRUE(Form->Session.DatabaseOpen);
    }

    void TearDown() override
    {
        delete SearchForm;
        DesktopTest::TearDown();
    }
};

TEST_F(SearchDesktopTest, CtrlFOpensTheSearchEnterFindsAndADoubleClickOpensTheMatch)
{
    StartWith({{"Ann Lee", {{"FirstName", "Ann"}, {"LastName", "Lee"}, {"PersonalCity", "Leeds"}}},
               {"Bob Stone", {{"FirstName", "Bob"}, {"LastName", "Stone"}}},
               {"Lee Harper", {{"FirstName", "Lee"}, {"LastName", "Harper"}, {"Nickname", "Leeroy"}}}});
    new TSearchForm(*Session, *Form);
    // Opens the pane 200 pixels wide before the search, so Card() can show the opened match
    // afterwards.
    DragPaneOpen(200);
    // A shortcut reaches only the active window: wait until the manager made it so.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 20000));
    QTest::keyClick(Form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(SearchForm));
    // Waits for the window manager's frame as well as activation, so the keys typed next reach the
    // text box.
    ASSERT_TRUE(QTest::qWaitFor([] { return HasFrame(SearchForm) && SearchForm->isActiveWindow(); }, 20000));

    QTest::keyClicks(SearchForm->TextToFindEdit, QStringLiteral("lee"));
    QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_Return);
    QStringList titles;
    for (int i = 0; i < SearchForm->ListView->topLevelItemCount(); ++i)
        titles.append(SearchForm->ListView->topLevelItem(i)->text(0));
    // "lee" matches each contact through several fields, one row per match: six rows over two
    // contacts, and Bob Stone matches none.
    EXPECT_EQ(titles, (QStringList{"Ann Lee", "Lee Harper", "Ann Lee", "Ann Lee", "Lee Harper", "Lee Harper"}));
    Snap("search-results");

    // Ann's city, on the Home page.
    QTreeWidget *list = SearchForm->ListView;
    // Index 3 is the third "Ann Lee" row; the checks below expect it to open on the city field
    // with "Lee" selected.
    const QRect row = list->visualItemRect(list->topLevelItem(3));
    // The single click selects the row first, then the double click on the same point opens it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(QTest::qWaitFor([] { return !SearchForm->isVisible(); }, 20000));
    EXPECT_EQ(Form->TreeView->Selected()->text(0), QStringLiteral("Ann Lee"));
    EXPECT_EQ(Card().PageControl->currentWidget(), Card().PersonalTabSheet);
    EXPECT_EQ(Card().PersonalCityDBEdit->selectedText(), QStringLiteral("Lee"));
    Snap("search-opened");
}

TEST_F(SearchDesktopTest, ALongSearchKeepsPaintingAndEndsOnEsc)
{
    StartWithManyNotes();
    Form->Commands.FindAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return SearchForm->isActiveWindow(); }, 20000));
    QTest::keyClicks(SearchForm->TextToFindEdit, QStringLiteral("harbour"));

    // Paints of the list and the progress bar are counted so the timer can tell whether the window
    // redrew while the search ran.
    TEventCounter listPaints(SearchForm->ListView->viewport(), QEvent::Paint);
    TEventCounter barPaints(SearchForm->ProgressBar, QEvent::Paint);
    bool searching = false;
    int rowsAtEsc = 0, paintsAtEsc = 0;
    // This fires only if the running search still processes events; it is parented to SearchForm,
    // so it never fires once that window is deleted. The values are taken just before Esc is sent.
    QTimer::singleShot(500, SearchForm, [&] {
        searching = SearchForm->Searching;
        rowsAtEsc = SearchForm->ListView->topLevelItemCount();
        paintsAtEsc = listPaints.Count + barPaints.Count;
        QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_Escape);
    });
    // Blocks until the search ends, which here happens only through the Esc sent by the timer.
    QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_Return);
    // Enter returns once the search ended: stopped by Esc long before the
    // last note.
    ASSERT_TRUE(searching) << "the search ended before Esc; make it longer";
    EXPECT_GT(rowsAtEsc, 0);
    EXPECT_GT(paintsAtEsc, 0);
    EXPECT_FALSE(SearchForm->Searching);
    // Fewer than the 20000 matching contacts shows the search stopped partway.
    EXPECT_LT(SearchForm->Results.size(), size_t(ManyNotes));
    EXPECT_EQ(size_t(SearchForm->ListView->topLevelItemCount()), SearchForm->Results.size());
    EXPECT_TRUE(SearchForm->isVisible());  // Esc ended the search, not the window
    // A bar short of its maximum also shows the scan did not reach the last note.
    EXPECT_LT(SearchForm->ProgressBar->value(), SearchForm->ProgressBar->maximum());
}

TEST_F(SearchDesktopTest, AClickOnFindDuringTheScanStopsItWithinAFewLongNotes)
{
    // The click must stop the scan before a quarter of the notes are listed: fewer than 75 of 300
    // results.
    constexpr int LongNotes = 300;
    StartWithLongNotes(LongNotes);
    Form->Commands.FindAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return SearchForm->isActiveWindow(); }, 20000));
    QTest::keyClicks(SearchForm->TextToFindEdit, QStringLiteral("harbour"));
    // The click waits in the queue until the scan next answers input.
    QPushButton *find = SearchForm->FindButton;
    const QPoint middle = find->rect().center();
    // Posted, not sent: the press (left button held) and the release (no button held) wait in the
    // queue. They reach the button only when the scan next handles events.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            find, new QMouseEvent(type, middle, find->mapToGlobal(middle), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {}));
    // Starts the scan, which runs until the queued click on Find stops it; the checks after it run
    // once it has stopped.
    QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_Return);
    EXPECT_FALSE(SearchForm->Searching);
    EXPECT_LT(SearchForm->Results.size(), size_t(LongNotes / 4));
    EXPECT_EQ(size_t(SearchForm->ListView->topLevelItemCount()), SearchForm->Results.size());
    EXPECT_TRUE(SearchForm->isVisible());
}

TEST_F(SearchDesktopTest, EnterOpensTheSelectedResultAndCtrlFReturnsToTheText)
{
    StartWith({{"Ann Lee", {{"FirstName", "Ann"}, {"LastName", "Lee"}}},
               {"Bob Stone", {{"FirstName", "Bob"}, {"LastName", "Stone"}}}});
    new TSearchForm(*Session, *Form);
    // A shortcut reaches only the active window: wait until the manager made it so.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 20000));
    QTest::keyClick(Form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return SearchForm->isActiveWindow(); }, 20000));
    QTest::keyClicks(SearchForm->TextToFindEdit, QStringLiteral("stone"));
    QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_Return);
    ASSERT_EQ(SearchForm->ListView->topLevelItemCount(), 2);

    // The focus left in the list: Ctrl+F from the main window brings it back
    // to the text, ready to type.
    SearchForm->ListView->setFocus();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->isActiveWindow(); }, 20000));
    QTest::keyClick(Form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return SearchForm->isActiveWindow(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([] { return SearchForm->TextToFindEdit->hasFocus(); }, 5000));
    EXPECT_EQ(SearchForm->TextToFindEdit->selectedText(), QStringLiteral("stone"));

    // Enter on a result opens it rather than searching again.
    SearchForm->ListView->setFocus();
    // Row 1 of the two "stone" results; the checks expect it to open Bob Stone with "Stone"
    // selected in the last name.
    SearchForm->ListView->setCurrentItem(SearchForm->ListView->topLevelItem(1));
    QTest::keyClick(SearchForm->ListView, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return !SearchForm->isVisible(); }, 20000));
    EXPECT_EQ(Form->TreeView->Selected()->text(0), QStringLiteral("Bob Stone"));
    EXPECT_EQ(Card().LastNameDBEdit->selectedText(), QStringLiteral("Stone"));
}

TEST_F(SearchDesktopTest, TheEndOfTheSessionDuringALongSearchEndsItAndClosesTheFile)
{
    StartWithManyNotes();
    Form->Commands.FindAction->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return SearchForm->isActiveWindow(); }, 20000));
    QTest::keyClicks(SearchForm->TextToFindEdit, QStringLiteral("harbour"));
    bool searching = false;
    QElapsedTimer sinceEnd;
    // The session's end comes while the search is running. The clock starts just before that call,
    // so the elapsed time measures how long Enter takes to return after it.
    QTimer::singleShot(500, SearchForm, [&] {
        searching = SearchForm->Searching;
        sinceEnd.start();
        Form->WMQueryEndSession();
    });
    QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_Return);
    ASSERT_TRUE(searching) << "the search ended before the session; make it longer";
    // The search must end, and Enter return, within two seconds of the session ending.
    EXPECT_LT(sinceEnd.elapsed(), 2000);
    EXPECT_FALSE(SearchForm->Searching);
    EXPECT_FALSE(Form->Session.DatabaseOpen);
    EXPECT_FALSE(Form->isVisible());
    // Closing the file also clears the results gathered before the search stopped.
    EXPECT_TRUE(SearchForm->Results.empty());
}

}  // namespace
