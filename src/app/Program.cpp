/*
 * Lends windows the main session's program record, or null without one.
 */
#include "app/Program.h"

#include "app/Main.h"

TProgram *SharedProgram()
{
    return MainForm ? &MainForm->Session.Program : nullptr;
}
