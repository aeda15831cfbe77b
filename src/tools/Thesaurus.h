#pragma once

#include "platform/forms/Components.h"
#include "platform/thesaurus/Thesaurus.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTextEdit;

// The list of synonyms for one word; the chosen one replaces the word.
class TThesaurusForm : public QDialog {
    Q_OBJECT
public:
    explicit TThesaurusForm(QWidget *parent = nullptr);

    QLabel *WordLabel;
    QListWidget *SynonymsListBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void Fill(const QString &word, const QList<TThesaurus::Meaning> &meanings);
    QString ChosenSynonym() const;  // empty when a heading or nothing is chosen

private:
    TComponents Components;
    TWindowRegistration Registration{this};
};

// Selects the word at the editor's caret, shows its synonyms in form and puts
// the one the user picks in the word's place. True when the text changed.
bool ReplaceWordWithSynonym(QTextEdit *editor, const TThesaurus &thesaurus, TThesaurusForm &form);
