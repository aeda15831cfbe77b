#pragma once

// The note editor's file commands (opening, inserting and saving note files,
// a new empty note, printing) are TRichEditActions' own; this unit holds
// them apart from the command wiring.

class QPrinter;
class QTextDocument;

// Prints a note as it is, with no header or footer of page numbers.
void PrintNoteDocument(const QTextDocument &document, QPrinter *printer);
