#pragma once

#include <QString>

// Makes the folder (and its parents) when missing, then takes every
// permission of group and others away from it. It never adds one: a folder
// the user made read-only stays read-only. False when the folder is not there
// afterwards.
bool MakePrivateFolder(const QString &path);
