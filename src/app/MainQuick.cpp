// Quick commands: a contact's numbers and addresses through the card, and
// the desktop's calculator, file manager and dialer.
#include "app/Main.h"

#include "editors/Contacts.h"
#include "platform/shell/Shell.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// The first of the calculators desktops ship that is installed.
QString InstalledCalculator()
{
    for (const char *program : {"gnome-calculator", "kcalc", "mate-calc", "galculator", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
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
        {QuickPersonalPhoneAction, ContactsForm->PersonalPhoneAction},
        {QuickPersonalMobileAction, ContactsForm->PersonalMobileAction},
        {QuickPersonalEmailAction, ContactsForm->PersonalEmailAction},
        {QuickPersonalWebAction, ContactsForm->PersonalWebAction},
        {QuickBusinessPhoneAction, ContactsForm->BusinessPhoneAction},
        {QuickBusinessMobileAction, ContactsForm->BusinessMobileAction},
        {QuickBusinessEmailAction, ContactsForm->BusinessEmailAction},
        {QuickBusinessWebAction, ContactsForm->BusinessWebAction},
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
