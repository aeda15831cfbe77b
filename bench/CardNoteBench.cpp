// Showing a contact whose note is one 10 MB line with nowhere to break it,
// as an import of contacts stores it, against the same contact with 10 MB of
// ordinary words on lines: the time until the card shows the note and the
// event loop is free again.
#include "Bench.h"
#include "ContactsFile.h"
#include "editors/Contacts.h"
#include "store/Datamodule.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextEdit>

namespace {

constexpr qsizetype NoteSize = 10 * 1024 * 1024;

QByteArray OneLine()
{
    return QByteArray(NoteSize, 'y');
}

QByteArray WordsOnLines()
{
    const QByteArray line = "Called about the spring catalogue and the late delivery of the order\n";
    return line.repeated(NoteSize / line.size());
}

// Milliseconds to show the card on the contact with this note.
double ShowMs(const QByteArray &note)
{
    const ContactWithNote file(note);
    double shown = 0;
    {
        // The card is filled as the main window shows the contact.
        QElapsedTimer timer;
        timer.start();
        NoMainWindow alone;
        TContactsForm card(alone.Session, alone);
        card.FillFromCurrentRow(QString());
        card.resize(600, 500);
        card.show();
        QApplication::processEvents();
        shown = double(timer.nsecsElapsed()) / 1e6;
        if (card.findChild<QTextEdit *>(QStringLiteral("GeneralDBRichViewEdit"))->document()->isEmpty())
            throw BenchFailure("the card's editor does not hold the note");
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
            card.findChild<QTextEdit *>(QStringLiteral("GeneralDBRichViewEdit"))
                ->document()
                ->documentLayout()
                ->documentSize();
            qInfo("note of %s: shown in %.0f ms, laid out whole in %.0f ms", note.contains('\n') ? "lines" : "one line",
                  shown, double(timer.nsecsElapsed()) / 1e6);
        }
    }
    return shown;
}

double OneLineAgainstLines()
{
    const QByteArray line = OneLine();
    const QByteArray lines = WordsOnLines();
    return PairedRatio([&] { return ShowMs(line); }, [&] { return ShowMs(lines); }, {.Runs = 7, .Warmups = 1});
}

const BenchFigure CardOneLineNote("card-one-line-note", "ratio", 2, OneLineAgainstLines);

}  // namespace
