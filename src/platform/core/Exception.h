#pragma once

#include <QString>
#include <stdexcept>

// The program's one exception type: a message meant for the user. Anything
// that escapes a handler is shown in the standard error box and the program
// carries on.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message) : std::runtime_error(message.toStdString()), Message(message) {}
    const QString &message() const { return Message; }

private:
    QString Message;
};
