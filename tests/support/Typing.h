#pragma once

#include <QString>

class QWidget;

// Types text into a control as a user does, key by key; a line break is the
// Return key.
void TypeText(QWidget *widget, const QString &text);
