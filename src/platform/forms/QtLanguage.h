#pragma once

#include <QLocale>

// Qt's own texts (file dialogs, standard buttons) and the default locale
// (month and day names, dates, numbers) in the language of locale, from the
// translations the distribution ships; where there is none for it, Qt's
// texts stay English. Windows already shown follow at once.
void UseQtLanguage(const QLocale &locale);
