// The item tree: building it from the Items rows and writing its state back.
#include "Main.h"

void TMainForm::BuildTree() {}

void TMainForm::SaveTreeState() {}
