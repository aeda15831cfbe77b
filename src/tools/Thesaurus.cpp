/*
 * Shows the synonyms of the word at an editor's caret and puts the chosen one in its place. Fill
 * lists each meaning as a bold heading followed by its indented synonyms, and each synonym row
 * carries its bare word under SynonymRole. ChosenSynonym reads that role from the current row, so
 * a heading or an empty list gives an empty string. ReplaceWordWithSynonym selects the word, fills
 * the form, shows it modally and inserts the choice. Activating a synonym row accepts at once;
 * activating a heading does nothing.
 */
#include "tools/Thesaurus.h"

#include "platform/forms/Dialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Headings name a meaning; only synonyms can be chosen.
constexpr int SynonymRole = Qt::UserRole + 1;
// Only the first size: the window is resized, not fixed, so the user can still change it.
constexpr QSize FirstSize(320, 360);

// The word a synonym entry puts in the text: the list shows how a term is
// related ("blessed (similar term)"), the note gets only "blessed".
QString BareWord(const QString &entry)
{
    // Matches only a final parenthesised part with no nested parentheses, plus the spaces around
    // it: "blessed (similar term)" loses " (similar term)".
    static const QRegularExpression annotation(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    // The copy is needed because remove() works in place and entry is const.
    const QString word = QString(entry).remove(annotation).trimmed();
    // An entry that is nothing but an annotation, such as "(antonym)", would be left empty, so the
    // trimmed entry is kept whole instead.
    return word.isEmpty() ? entry.trimmed() : word;
}
}  // namespace

// Only the title and close-button hints are passed, so the title bar offers no other buttons.
TThesaurusForm::TThesaurusForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , WordLabel(new QLabel(this))
    , SynonymsListBox(new QListWidget(this))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ThesaurusForm"));
    setWindowTitle(QStringLiteral("Thesaurus"));
    resize(FirstSize);
    WordLabel->setObjectName(QStringLiteral("WordLabel"));
    SynonymsListBox->setObjectName(QStringLiteral("SynonymsListBox"));
    SynonymsListBox->setAccessibleName(QStringLiteral("Synonyms"));
    WordLabel->setBuddy(SynonymsListBox);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *buttons = ButtonRow({OKButton, CancelButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WordLabel);
    layout->addWidget(SynonymsListBox, 1);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // On a heading ChosenSynonym is empty, so activating it leaves the dialog open.
    connect(SynonymsListBox, &QListWidget::itemActivated, this, [this] {
        if (!ChosenSynonym().isEmpty())
            accept();
    });
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    Components.RegisterWidget(CancelButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

void TThesaurusForm::Fill(const QString &word, const QList<TThesaurus::Meaning> &meanings)
{
    WordLabel->setText(word);
    // The form is reused for each lookup, so the previous word's rows must go first.
    SynonymsListBox->clear();
    for (const TThesaurus::Meaning &meaning : meanings) {
        auto *heading = new QListWidgetItem(meaning.Definition, SynonymsListBox);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Enabled but not selectable; it also has no SynonymRole data, which is what keeps
        // ChosenSynonym empty for it.
        heading->setFlags(Qt::ItemIsEnabled);
        for (const QString &synonym : meaning.Synonyms) {
            // The shown text keeps the annotation and the indent, while the role holds only the
            // word to insert.
            auto *item = new QListWidgetItem(QStringLiteral("    ") + synonym, SynonymsListBox);
            item->setData(SynonymRole, BareWord(synonym));
        }
    }
    // Makes the first synonym current so OK or Enter picks it at once. With no synonyms at all no
    // row is current, and ChosenSynonym stays empty.
    for (int i = 0; i < SynonymsListBox->count(); ++i) {
        if (!SynonymsListBox->item(i)->data(SynonymRole).toString().isEmpty()) {
            SynonymsListBox->setCurrentRow(i);
            break;
        }
    }
}

QString TThesaurusForm::ChosenSynonym() const
{
    // currentItem is null when the list is empty, which gives the empty string.
    const QListWidgetItem *item = SynonymsListBox->currentItem();
    return item ? item->data(SynonymRole).toString() : QString();
}

bool ReplaceWordWithSynonym(QTextEdit *editor, const TThesaurus &thesaurus, TThesaurusForm &form)
{
    QTextCursor cursor = editor->textCursor();
    // An existing selection is used as it stands, even across several words; only without one is
    // the word under the caret taken.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    // Puts the selection on the editor, so the word to be replaced shows while the dialog is open.
    editor->setTextCursor(cursor);
    const QString word = cursor.selectedText().trimmed();
    form.Fill(word, thesaurus.LookUp(word));
    // Cancel, closing the window, or accepting with no synonym current leaves the text unchanged,
    // though the selection stays.
    if (ShowModal(&form) != QDialog::Accepted || form.ChosenSynonym().isEmpty())
        return false;
    // insertText replaces the selected word.
    cursor.insertText(form.ChosenSynonym());
    // Hands the moved cursor back, so the caret ends after the inserted word.
    editor->setTextCursor(cursor);
    return true;
}
