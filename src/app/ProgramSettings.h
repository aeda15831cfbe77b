#pragma once

#include "platform/theme/TreeFont.h"

#include <QString>
#include <cstdint>

class TIniFile;

constexpr int LeadTimeCount = 25;

// What the user chose, as the settings file keeps it: read in one piece as
// the program starts, and each written back under its key where the user
// changes it.
struct TProgramSettings {
    QString Language;
    QString Theme;
    bool StartupWithWindows = false;
    bool RunMinimized = false;
    bool XMinimize = false;
    bool MinimizeToTray = true;
    bool ShowActualAlarmsOnStartup = true;
    bool ShowTipsOnStartup = true;
    bool ShowThisMessage = false;
    bool PlaySoundOnAlarm = true;
    bool Autosort = true;
    QString SoundFile;
    int32_t RemindBirthday = 2;
    QString DatabaseKey;  // [Options] DatabaseKey: the key of every database file
    TTreeFont TreeFont;   // as stored, so the options dialog writes it back unchanged
    int TreeBackgroundColor = clWhite;
    int32_t LeadTimes[LeadTimeCount] = {};

    void Read(const TIniFile &file);
    // One of the flags above under its key.
    void Write(TIniFile &file, bool TProgramSettings::*flag) const;
    void WriteLanguage(TIniFile &file) const;
    void WriteTheme(TIniFile &file) const;
    void WriteRemindBirthday(TIniFile &file) const;
    // TreeFont and TreeBackgroundColor.
    void WriteTreeFont(TIniFile &file) const;
};
