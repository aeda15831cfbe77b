#pragma once

#include <QByteArray>

class QTextDocument;

// RTF files and imported notes to and from Qt documents: character and
// paragraph formats, lists, tables, pictures and hyperlinks.
namespace Rtf {

// Replaces the document's content with what the RTF holds. Broken input
// gives the text that could be read; it never fails, and the work and the
// memory it takes stay proportional to the input.
void Read(QTextDocument &document, const QByteArray &rtf);

// The document as RTF that Read gives back with the same text and formats.
QByteArray Write(const QTextDocument &document);

}  // namespace Rtf
