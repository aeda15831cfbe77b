/*
 * Holds the built-in English and Russian texts for the lists whose positions are stored, and
 * pushes them into whichever windows exist. Each table is a function-local static, built on its
 * first call and handed out by reference for the rest of the run. ApplyListTexts refills each
 * combo box through Refill, which puts the box's chosen position back after the texts are swapped.
 * The Russian tab and report captions are only set when the language is Russian.
 */
#include "app/ListTexts.h"

#include "editors/Alarms.h"
#include "editors/Contacts.h"
#include "editors/ContactsReport.h"
#include "editors/ui_Contacts.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>

// Position 0 means no reminder, and each later position is one lead time. Both lists have 25
// entries in the same order, so a stored index picks the same lead time in either language.
const QStringList &LeadTimeTexts(bool russian)
{
    static const QStringList english{
        QStringLiteral("No remind"),  QStringLiteral("0 minutes"),  QStringLiteral("5 minutes"),
        QStringLiteral("10 minutes"), QStringLiteral("15 minutes"), QStringLiteral("30 minutes"),
        QStringLiteral("1 hour"),     QStringLiteral("2 hours"),    QStringLiteral("3 hours"),
        QStringLiteral("4 hours"),    QStringLiteral("5 hours"),    QStringLiteral("6 hours"),
        QStringLiteral("7 hours"),    QStringLiteral("8 hours"),    QStringLiteral("9 hours"),
        QStringLiteral("10 hours"),   QStringLiteral("11 hours"),   QStringLiteral("12 hours"),
        QStringLiteral("18 hours"),   QStringLiteral("1 day"),      QStringLiteral("2 days"),
        QStringLiteral("3 days"),     QStringLiteral("4 days"),     QStringLiteral("1 week"),
        QStringLiteral("2 weeks")};
    static const QStringList russianTexts{
        QStringLiteral("Не напоминать"), QStringLiteral("0 минут"),  QStringLiteral("5 минут"),
        QStringLiteral("10 минут"),      QStringLiteral("15 минут"), QStringLiteral("30 минут"),
        QStringLiteral("1 час"),         QStringLiteral("2 часа"),   QStringLiteral("3 часа"),
        QStringLiteral("4 часа"),        QStringLiteral("5 часов"),  QStringLiteral("6 часов"),
        QStringLiteral("7 часов"),       QStringLiteral("8 часов"),  QStringLiteral("9 часов"),
        QStringLiteral("10 часов"),      QStringLiteral("11 часов"), QStringLiteral("12 часов"),
        QStringLiteral("18 часов"),      QStringLiteral("1 день"),   QStringLiteral("2 дня"),
        QStringLiteral("3 дня"),         QStringLiteral("4 дня"),    QStringLiteral("1 неделю"),
        QStringLiteral("2 недели")};
    // The reference stays valid after return because both lists are statics.
    return russian ? russianTexts : english;
}

// Position 0 is an empty text. Each list has 15 entries, and the same position names the same kind
// in both.
const QStringList &FieldKindTexts(bool russian)
{
    static const QStringList english{QString(),
                                     QStringLiteral("Phone 2"),
                                     QStringLiteral("Mobile 2"),
                                     QStringLiteral("Fax 2"),
                                     QStringLiteral("E-mail 2"),
                                     QStringLiteral("Web 2"),
                                     QStringLiteral("Pager"),
                                     QStringLiteral("Radio-telephone"),
                                     QStringLiteral("Car-phone"),
                                     QStringLiteral("ISDN Phone"),
                                     QStringLiteral("Telex"),
                                     QStringLiteral("IP Phone"),
                                     QStringLiteral("ICQ"),
                                     QStringLiteral("AOL Messenger"),
                                     QStringLiteral("MSN Messenger")};
    static const QStringList russianTexts{QString(),
                                          QStringLiteral("Телефон N2"),
                                          QStringLiteral("Мобильный N2"),
                                          QStringLiteral("Факс N2"),
                                          QStringLiteral("E-mail N2"),
                                          QStringLiteral("Web N2"),
                                          QStringLiteral("Пейджер"),
                                          QStringLiteral("Радио-телефон"),
                                          QStringLiteral("Авто-телефон"),
                                          QStringLiteral("ISDN телефон"),
                                          QStringLiteral("Телекс"),
                                          QStringLiteral("IP-телефон"),
                                          QStringLiteral("ICQ"),
                                          QStringLiteral("AOL мессенджер"),
                                          QStringLiteral("MSN мессенджер")};
    return russian ? russianTexts : english;
}

// Both lists have five entries, with an empty text at position 0.
const QStringList &SalutationTexts(bool russian)
{
    static const QStringList english{QString(), QStringLiteral("Mr."), QStringLiteral("Mrs."), QStringLiteral("Ms."),
                                     QStringLiteral("Miss.")};
    // All five positions, so a stored Ms. or Miss. still has its entry.
    // Ms. has no Russian word of its own: its borrowed form keeps it apart
    // from Mrs.
    static const QStringList russianTexts{QString(), QStringLiteral("Г-н"), QStringLiteral("Г-жа"),
                                          QStringLiteral("Мз"), QStringLiteral("Мисс")};
    return russian ? russianTexts : english;
}

namespace {

void Refill(QComboBox *list, const QStringList &texts)
{
    // Blocked so that clearing and refilling send no index or text signals to the form's handlers
    // while the list is half built.
    const QSignalBlocker quiet(list);
    // Read before clear(), which empties the list and leaves the index at -1.
    const int chosen = list->currentIndex();
    const QString typed = list->isEditable() ? list->currentText() : QString();
    list->clear();
    list->addItems(texts);
    // For example, a chosen index of 3 in a list of 15 is kept. An index at or past the new count,
    // or -1, leaves nothing chosen.
    list->setCurrentIndex(chosen < list->count() ? chosen : -1);
    // The typed text is put back only when nothing was chosen, since the clear() above emptied the
    // edit field.
    if (chosen < 0 && list->isEditable())
        list->setEditText(typed);
}

}  // namespace

void ApplyListTexts(bool russian)
{
    // Each form pointer is tested, so a window that has not been created is skipped.
    if (AlarmsForm)
        Refill(AlarmsForm->TimeBeforeComboBox, LeadTimeTexts(russian));
    if (ContactsForm) {
        // The same four lists share one table, so each keeps its own chosen kind across the
        // refill.
        Ui::TContactsForm &card = ContactsForm->ui();
        // The other kind lists keep the English texts in every language.
        for (QComboBox *list :
             {card.Personal01ComboBox, card.Personal02ComboBox, card.Business01ComboBox, card.Business02ComboBox})
            Refill(list, FieldKindTexts(russian));
        Refill(card.SalutationComboBox, SalutationTexts(russian));
        // The tab is found by its page rather than by a fixed position, so this keeps working if
        // the tab order changes.
        if (russian)
            card.PageControl->setTabText(card.PageControl->indexOf(card.BusinessTabSheet), QStringLiteral("Работа"));
    }
    // Captions are addressed by component name, and SetCaption puts each text on the label of that
    // name.
    if (ContactsReportForm && russian) {
        ContactsReportForm->SetCaption(QStringLiteral("GeneralQRLabel"), QStringLiteral("Основное"));
        ContactsReportForm->SetCaption(QStringLiteral("PersonalQRLabel"), QStringLiteral("Личное"));
        ContactsReportForm->SetCaption(QStringLiteral("BusinessQRLabel"), QStringLiteral("Работа"));
    }
}
