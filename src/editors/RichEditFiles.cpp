/*
 * Carries out the note editor's file commands. Open and InsertFile load a chosen file into a
 * scratch document through ChooseAndLoad, and Save As and Export share SaveNoteAs. LastFileName
 * links the save commands: a successful SaveNoteAs sets it, Save reuses it and New clears it.
 * Every print path goes through PrintNoteDocument, which paints a clone of the note page by page.
 */
#include "editors/RichEditFiles.h"
#include "editors/RichEditActions.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/Decorations.h"
#include "platform/richtext/DocumentCommands.h"
#include "platform/richtext/NoteFile.h"
#include "platform/richtext/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <memory>

namespace {

// Room on the right and at the foot for binding and page turning.
constexpr QMarginsF NoteMarginsMm(10, 10, 20, 20);
const QString FileFilter =
    QStringLiteral("Document in RTF format (*.rtf);;Plain text (*.txt);;Web page (*.htm *.html);;Any file (*)");

}  // namespace

bool TRichEditActions::ChooseAndLoad(const QString &caption, QTextDocument &loaded)
{
    QFileDialog dialog(Editor, caption, {}, FileFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().constFirst();
    QString error;
    if (LoadNoteFile(loaded, path, error))
        return true;
    MessageDlg(tr("Cannot open file \"%1\": %2.").arg(QFileInfo(path).fileName(), error), caption, TMsgDlgType::mtError,
               mbOK);
    return false;
}

void TRichEditActions::InsertFile()
{
    QTextDocument loaded;
    if (!ChooseAndLoad(tr("Insert File"), loaded))
        return;
    QTextCursor cursor = Editor->textCursor();
    const QTextDocumentFragment fragment(&loaded);
    // When InsertFragmentShown reports false, Qt's own insertFragment inserts the fragment
    // instead.
    if (!RichText::InsertFragmentShown(cursor, fragment))
        cursor.insertFragment(fragment);
    // The cursor was a copy; setting it back leaves the caret after the inserted text.
    Editor->setTextCursor(cursor);
}

void TRichEditActions::Open()
{
    // LastFileName is left as it was, so Save keeps writing to the last saved path.
    QTextDocument loaded;
    if (!ChooseAndLoad(tr("Open"), loaded))
        return;
    // Through the stored form, so pictures carried as data come along.
    RichText::LoadDocumentShown(*Editor->document(), RichText::SaveDocument(loaded));
}

void TRichEditActions::SaveNoteAs(const QString &title)
{
    QFileDialog dialog(Editor, title, LastFileName.isEmpty() ? QStringLiteral("Untitled.rtf") : LastFileName,
                       FileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one, so notes becomes notes.rtf.
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!SaveNoteFile(*Editor->document(), path)) {
        MessageDlg(tr("Cannot save file!"), title, TMsgDlgType::mtError, mbOK);
        return;
    }
    // Only a successful save records the path that Save will reuse without asking.
    LastFileName = path;
}

void TRichEditActions::SaveAs()
{
    SaveNoteAs(tr("Save As"));
}

void TRichEditActions::Export()
{
    SaveNoteAs(tr("Export"));
}

void TRichEditActions::Save()
{
    if (LastFileName.isEmpty()) {
        SaveAs();
        return;
    }
    if (!SaveNoteFile(*Editor->document(), LastFileName))
        MessageDlg(tr("Cannot save file!"), tr("Save"), TMsgDlgType::mtError, mbOK);
}

void TRichEditActions::New()
{
    // An empty note in the default style, on a plain background; undo
    // brings the old text back.
    Editor->setTextCursor(RichText::ClearNote(*Editor->document()));
    LastFileName.clear();
}

namespace {

void SetNoteMargins(QPrinter &printer)
{
    printer.setPageMargins(NoteMarginsMm, QPageLayout::Millimeter);
}

}  // namespace

void PrintNoteDocument(const QTextDocument &document, QPrinter *printer)
{
    // A document laid out in pages of its own prints without the page
    // numbers Qt adds to one that is not; notes are printed without a header
    // or footer.
    std::unique_ptr<QTextDocument> pages(document.clone());
    // The clone is measured against the printer, leaving the editor's own layout as it is.
    pages->documentLayout()->setPaintDevice(printer);
    // The page is the printable rectangle inside the margins, in printer pixels: A4 at 600 dpi
    // less 30 mm each way is about 4252 by 6307.
    pages->setPageSize(printer->pageLayout().paintRectPixels(printer->resolution()).size());
    // Page by page rather than QTextDocument::print, which leaves out the
    // paragraph borders Qt does not draw.
    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const QPageRanges ranges = printer->pageRanges();
    const int first = ranges.isEmpty() ? 1 : std::max(1, ranges.firstPage());
    // Pages count from 1 here; a range of 2 to 9 on a 4-page note prints pages 2 to 4, and no
    // range prints every page.
    const int last = ranges.isEmpty() ? pages->pageCount() : std::min(pages->pageCount(), ranges.lastPage());
    bool printed = false;
    for (int page = first; page <= last; ++page) {
        // A range with gaps, such as 1-2 and 5, skips the pages between its ends that it leaves
        // out.
        if (!ranges.isEmpty() && !ranges.contains(page))
            continue;
        // A new sheet is started only between printed pages, so none is blank; if one cannot be
        // started, printing stops.
        if (printed && !printer->newPage())
            return;
        // PaintPage counts pages from zero.
        RichText::PaintPage(painter, *pages, page - 1);
        printed = true;
    }
}

void TRichEditActions::Print()
{
    QPrinter printer;
    SetNoteMargins(printer);
    QPrintDialog dialog(&printer, Editor);
    if (ShowModal(&dialog) == QDialog::Accepted)
        PrintNoteDocument(*Editor->document(), &printer);
}

void TRichEditActions::QuickPrint()
{
    // Printing here uses the default printer with no dialog; with none set up, nothing is printed.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        MessageDlg(tr("No printer is set up on this computer, so the note cannot be printed at once. Use Print... "
                      "to print it into a file."),
                   tr("Print"), TMsgDlgType::mtError, mbOK);
        return;
    }
    QPrinter printer;
    SetNoteMargins(printer);
    PrintNoteDocument(*Editor->document(), &printer);
}

void TRichEditActions::PrintPreview()
{
    QPrinter printer;
    SetNoteMargins(printer);
    QPrintPreviewDialog dialog(&printer, Editor);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, Editor,
            [this](QPrinter *target) { PrintNoteDocument(*Editor->document(), target); });
    ShowModal(&dialog);
}
