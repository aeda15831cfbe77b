#pragma once

#include <QString>

// The program folder: where the language files, the tips, the reminder sound,
// the help and the icons are. In the build tree they are copied next to the
// binary; an installed program keeps them in <prefix>/share/tandrel, beside
// <prefix>/bin. The result ends with a slash.
QString ProgramFolderOf(const QString &binaryDir);
