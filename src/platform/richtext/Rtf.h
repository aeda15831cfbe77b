#pragma once

#include <QByteArray>

class QTextDocument;

// RTF files and imported notes to and from Qt documents: character and
// paragraph formats, lists, tables, pictures and hyperlinks.
namespace Rtf {

// Replaces the document's content with what the RTF holds, and its default
// font with the RTF's (the \deff font at 12 points). Broken input
// gives the text that could be read; it never fails, and the work and the
// memory it takes stay proportional to the input.
void Read(QTextDocument &document, const QByteArray &rtf);
// As Read, for a document whose default font belongs to its editor: text
// without a font or size of its own gets the RTF's defaults as its own.
void ReadKeepingDefaultFont(QTextDocument &document, const QByteArray &rtf);

// The document as RTF that Read gives back with the same text and formats.
QByteArray Write(const QTextDocument &document);

}  // namespace Rtf
