/*
 * Sends one synthetic key press per character and no release; a newline goes as Key_Return with
 * text "\r", and any other character as key code 0 with its own text.
 */
#include "support/Typing.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar character : text) {
        const bool newLine = character == QLatin1Char('\n');
        QKeyEvent press(QEvent::KeyPress, newLine ? Qt::Key_Return : 0, Qt::NoModifier,
                        newLine ? QStringLiteral("\r") : QString(character));
        QCoreApplication::sendEvent(widget, &press);
    }
}
