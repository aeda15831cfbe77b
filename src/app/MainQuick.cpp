// Quick commands: a contact's numbers and addresses through the card, the
// date, the time and synonyms into the note, and the desktop's calculator,
// file manager and dialer.
#include "app/Main.h"

#include "editors/Contacts.h"
#include "editors/Notes.h"
#include "platform/core/DateTime.h"
#include "platform/forms/DBControls.h"
#include "platform/shell/Shell.h"
#include "platform/thesaurus/Thesaurus.h"
#include "tools/Thesaurus.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTime>

namespace {

// The first of the calculators desktops ship that is installed.
QString InstalledCalculator()
{
    for (const char *program : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"}) {
        QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

}  // namespace

void TMainForm::QuickContactActionExecute(QObject *sender)
{
    if (!ContactsForm)
        return;
    // Each command reads the card's field, as the card's own buttons do.
    const std::pair<TAction *, TAction *> commands[] = {
        {Commands.QuickPersonalPhoneAction, ContactsForm->PersonalPhoneAction},
        {Commands.QuickPersonalMobileAction, ContactsForm->PersonalMobileAction},
        {Commands.QuickPersonalEmailAction, ContactsForm->PersonalEmailAction},
        {Commands.QuickPersonalWebAction, ContactsForm->PersonalWebAction},
        {Commands.QuickBusinessPhoneAction, ContactsForm->BusinessPhoneAction},
        {Commands.QuickBusinessMobileAction, ContactsForm->BusinessMobileAction},
        {Commands.QuickBusinessEmailAction, ContactsForm->BusinessEmailAction},
        {Commands.QuickBusinessWebAction, ContactsForm->BusinessWebAction},
    };
    for (const auto &[command, cardCommand] : commands)
        if (sender == command)
            ContactsForm->QuickActionExecute(cardCommand);
}

void TMainForm::CalcActionExecute(QObject *)
{
    const QString calculator = InstalledCalculator();
    if (!calculator.isEmpty())
        Shell::StartProgram(calculator, {});
}

void TMainForm::ExplorerActionExecute(QObject *)
{
    Shell::OpenUrl(QUrl::fromLocalFile(QDir::homePath()));
}

void TMainForm::DialerActionExecute(QObject *)
{
    Shell::OpenUrl(QUrl(QStringLiteral("tel:")));
}

namespace {

// The note editor while the note page is shown; null otherwise, so a
// shortcut typed over another page changes no hidden note.
QTextEdit *ShownNoteEditor()
{
    return NotesForm && NotesForm->isVisible() ? NotesForm->DBRichViewEdit : nullptr;
}

}  // namespace

void TMainForm::InsertDateActionExecute(QObject *)
{
    if (QTextEdit *editor = ShownNoteEditor())
        editor->insertPlainText(QLocale().toString(DateTime::ToDateTime(DateTime::Now()).date(), QLocale::ShortFormat));
}

void TMainForm::InsertTimeActionExecute(QObject *)
{
    if (QTextEdit *editor = ShownNoteEditor())
        editor->insertPlainText(QLocale().toString(DateTime::ToDateTime(DateTime::Now()).time(), QLocale::ShortFormat));
}

void TMainForm::WordWebActionExecute(QObject *)
{
    QTextEdit *editor = ShownNoteEditor();
    const QString index = TThesaurus::FindInstalled();
    if (!editor || index.isEmpty())
        return;
    QString data = index;
    data.replace(data.size() - 4, 4, QStringLiteral(".dat"));
    const TThesaurus thesaurus(index, data);
    if (!thesaurus.Available())
        return;
    TThesaurusForm form(this);
    ReplaceWordWithSynonym(editor, thesaurus, form);
}
