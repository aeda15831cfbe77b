#pragma once

#include <QString>

// The version texts the program shows, from its file version: 4.1.0.4100
// gives Version "2.1" and Build "4100" (major number less two, a dot, the
// minor number's first digit; the fourth number is the build).
struct VersionInfo {
    QString VersionText;
    QString BuildText;
    QString LegalCopyright;
};

// Throws Exception when the version text cannot be formed (it must start
// with a digit).
VersionInfo ReadVersionInfo(const QString &fileVersion, const QString &legalCopyright);
// The program's own version block.
VersionInfo ProgramVersionInfo();
