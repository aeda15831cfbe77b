#pragma once

#include "platform/core/ByteSizes.h"

#include <QString>

class QImage;
class QTextDocument;

// Notes to and from files: RTF, HTML with its pictures, and plain text.

// Note files: RTF, HTML and plain text, told apart by what they hold (a
// name ending .htm or .html, without regard to case, makes text a web page).
// Pictures the file names by path come into the document with their data.
// Fills document only when the file could be read and holds text; otherwise
// error says why. Only a regular file of at most MaxNoteFileSize is read.
constexpr qint64 MaxNoteFileSize = 64 * Megabyte;
bool LoadNoteFile(QTextDocument &document, const QString &path, QString &error);

// RTF, plain text or HTML (with its pictures written beside it as
// files named after it) by the extension; any other extension gets RTF.
bool SaveNoteFile(const QTextDocument &document, const QString &path);

// A picture as the data URL a note names it by, so the stored note carries
// it; empty when it cannot be encoded.
QString PictureDataUrl(const QImage &image);
