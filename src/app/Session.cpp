/*
 * Defaulted here, where TIniFile and TRegistry are complete for the unique_ptr members.
 */
#include "app/Session.h"

#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"

TSession::TSession() = default;
TSession::~TSession() = default;
