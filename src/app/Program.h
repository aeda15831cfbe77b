#pragma once

#include <QString>
#include <memory>

class TIniFile;
class TRegistry;

// What the program is and where it keeps things: its names and version, its
// folders and its settings file. The main window fills it as it starts.
struct TProgram {
    QString Company;
    QString ProductTitle;
    QString VersionText;
    QString BuildText;
    QString LegalCopyright;
    QString ExeDir;       // the program folder
    QString SettingsDir;  // the settings file's folder, which holds the default database too
    QString IniPath;
    QString HelpFile;
    QString LanguageFileMask;
    std::unique_ptr<TIniFile> IniFile;
    std::unique_ptr<TRegistry> Registry;
};

// The running program's, for windows that need nothing else of the session
// that holds it; null while there is no main window (in some tests).
TProgram *SharedProgram();
