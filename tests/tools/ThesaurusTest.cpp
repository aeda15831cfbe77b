/*
 * Tests thesaurus lookup on small index and data files, and ReplaceWordWithSynonym. That function
 * shows a TThesaurusForm through the modal script and puts the chosen list entry in place of the
 * word at the caret. Each test sets the script before the call and clears it at the end. The
 * script plays the user: it reads the form and picks a row.
 */
#include "tools/Thesaurus.h"
#include "platform/forms/Dialogs.h"
#include "support/Files.h"

#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

TThesaurus &FixtureThesaurus()
{
    // A function-local static loads the fixture files once, and every test shares the result.
    static TThesaurus thesaurus(TestDataPath("thesaurus/th_test.idx"), TestDataPath("thesaurus/th_test.dat"));
    return thesaurus;
}

}  // namespace

TEST(ThesaurusTest, LooksUpMeaningsAndIsUnavailableWithoutFiles)
{
    const TThesaurus &thesaurus = FixtureThesaurus();
    ASSERT_TRUE(thesaurus.Available());
    // "Happy" is capitalised here yet still found.
    const QList<TThesaurus::Meaning> happy = thesaurus.LookUp("Happy");
    ASSERT_EQ(happy.size(), 2);
    EXPECT_TRUE(happy[0].Definition.startsWith("(adj)"));
    EXPECT_EQ(happy[0].Synonyms, (QStringList{"glad", "content", "cheerful"}));
    EXPECT_TRUE(thesaurus.LookUp("unknown").isEmpty());
    EXPECT_TRUE(thesaurus.LookUp("").isEmpty());

    // Absent files do not throw: the object just reports itself unavailable and finds nothing.
    const TThesaurus missing("/nonexistent/th.idx", "/nonexistent/th.dat");
    EXPECT_FALSE(missing.Available());
    EXPECT_TRUE(missing.LookUp("happy").isEmpty());
}

// The word at the caret is replaced by the chosen synonym; cancelling, or a
// word the thesaurus lacks, leaves the text as it was.
TEST(ThesaurusTest, ChosenSynonymReplacesTheWordAtTheCaret)
{
    QTextEdit editor;
    editor.setPlainText("a happy day");
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(4);  // inside "happy"
    editor.setTextCursor(cursor);
    TThesaurusForm form;
    QString shown;
    SetModalScript([&](QDialog *) {
        // The label is read inside the script, because it is filled in just before the dialog
        // would run.
        shown = form.WordLabel->text();
        form.SynonymsListBox->setCurrentRow(3);  // "(adj)", glad, content, cheerful
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(ReplaceWordWithSynonym(&editor, FixtureThesaurus(), form));
    EXPECT_EQ(shown, "happy");
    EXPECT_EQ(editor.toPlainText(), "a cheerful day");

    SetModalScript([](QDialog *) { return int(QDialog::Rejected); });
    // Position 3 falls inside "cheerful". The rejected dialog leaves the text alone, and the call
    // returns false.
    cursor.setPosition(3);
    editor.setTextCursor(cursor);
    EXPECT_FALSE(ReplaceWordWithSynonym(&editor, FixtureThesaurus(), form));
    EXPECT_EQ(editor.toPlainText(), "a cheerful day");
    // The script is cleared so it cannot answer dialogs in later tests.
    SetModalScript({});
}

// The list shows how a term is related; the text gets the bare word.
TEST(ThesaurusTest, TheChosenTermGoesInWithoutItsAnnotation)
{
    QTextEdit editor;
    editor.setPlainText("a joyful day");
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(4);
    editor.setTextCursor(cursor);
    TThesaurusForm form;
    // Each row's listed text carries an annotation in parentheses. The expected word is that text
    // without it.
    const std::pair<int, const char *> rows[] = {{1, "blessed"}, {2, "glad"}, {3, "sad"}};
    for (const auto &[row, word] : rows) {
        SCOPED_TRACE(word);
        QString listed;
        // The structured binding is copied into an init-capture, so the lambda holds this round's
        // row.
        SetModalScript([&, row = row](QDialog *) {
            form.SynonymsListBox->setCurrentRow(row);
            listed = form.SynonymsListBox->currentItem()->text();
            return int(QDialog::Accepted);
        });
        // The previous round replaced the word, so the text and caret are reset each time.
        editor.setPlainText("a joyful day");
        cursor.setPosition(4);
        editor.setTextCursor(cursor);
        EXPECT_TRUE(ReplaceWordWithSynonym(&editor, FixtureThesaurus(), form));
        EXPECT_TRUE(listed.contains('(')) << listed.toStdString();
        EXPECT_EQ(editor.toPlainText(), QStringLiteral("a %1 day").arg(word));
    }
    SetModalScript({});
}
