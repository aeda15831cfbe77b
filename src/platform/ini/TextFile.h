#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Files that come from outside are UTF-8 when they decode as such; older
// ones are in a Windows code page, Windows-1251 for Cyrillic texts.
enum class TextFallback { Cp1252, Cp1251 };

// A byte-order mark decides when present; otherwise UTF-8 when valid, else
// the fallback code page.
QString DecodeText(const QByteArray &bytes, TextFallback fallback);

// A name that comes from outside, such as a file name: UTF-8 when valid, else
// Windows-1252. No byte-order mark is looked for.
QString DecodeName(const QByteArray &bytes);

// Writes bytes into an opened save file and puts it in place; false, with
// the target as it was, when any part failed.
bool WriteAndCommit(QSaveFile &file, const QByteArray &bytes);

// Puts a save file whose writes all succeeded in place, once what it still
// buffers is written; false, with the target as it was, when that fails.
bool FlushAndCommit(QSaveFile &file);

// Replaces the file through a temporary file in its own folder, so a crash
// never leaves it half written. A read-only file is left alone. Throws
// Exception("Unable to write to <path>") and leaves the file as it was. The
// file is written readable and writable by its owner alone.
void WriteFileSafely(const QString &path, const QByteArray &bytes);

// Writes all of bytes to the open file descriptor handle, going on after an
// interrupted or short write; false when a write fails.
bool WriteToHandle(int handle, const QByteArray &bytes);

// Makes a new file at path holding bytes, whole or not at all: written under
// no name (a temporary one beside it where the file system has no unnamed
// files), synced, then linked in place. A name that is taken, by a link too,
// is never written over or through. Throws Exception("Unable to write to
// <path>") and leaves nothing behind.
void WriteNewFile(const QString &path, const QByteArray &bytes);

// The one message of a failed write.
[[noreturn]] void ThrowUnableToWrite(const QString &path);
