#pragma once

#include <QStringList>

// The fixed lists whose positions the database stores (reminder lead times,
// field kinds, salutations) and the few captions language files cannot reach.
// Every language but Russian shows them in English; Russian has them built
// in, with the same number of entries, so a stored index keeps its meaning.
const QStringList &LeadTimeTexts(bool russian);
const QStringList &FieldKindTexts(bool russian);
const QStringList &SalutationTexts(bool russian);

// Refills the lists of the windows that show them from the texts above,
// keeping each list's chosen entry, and sets the Russian captions; called on
// every language load.
void ApplyListTexts(bool russian);
