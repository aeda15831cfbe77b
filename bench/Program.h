#pragma once

#include "app/Main.h"

#include <QTemporaryDir>
#include <memory>

// The program's windows on a private home, as the entry point makes them.
class Program {
public:
    Program();
    ~Program();
    void Open(const QString &path);

    QTemporaryDir Home;
    TSession Session;
    std::unique_ptr<TMainForm> Form;
};
