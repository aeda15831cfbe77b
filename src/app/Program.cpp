#include "app/Program.h"

#include "app/Main.h"

TProgram *SharedProgram()
{
    return MainForm ? &MainForm->Program : nullptr;
}

TProgramSettings *SharedSettings()
{
    return MainForm ? &MainForm->Settings : nullptr;
}

TImageList *SharedImages()
{
    return MainForm ? MainForm->ImageList.get() : nullptr;
}
