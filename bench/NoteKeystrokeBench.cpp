// One key typed into the contact card's note while the card shows a 10 MB
// note of formatted paragraphs, lists and tables, as a ratio against one key
// typed into an empty note in the same process. One figure types at the end
// of the note, the other where the caret stands when a note is shown: at its
// top, with the whole note below the key. Qt's document layout walks every
// paragraph and table below a change to set its position again, whether or
// not it moved, so the key at the top costs in proportion to the note.
#include "Bench.h"
#include "ContactsFile.h"
#include "editors/Contacts.h"
#include "platform/db/Statement.h"
#include "platform/richtext/RichText.h"
#include "store/Datamodule.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// Minutes of meetings with lists, and every so often a long price table.
QByteArray LargeNote(qsizetype size)
{
    const QString minutes =
        QStringLiteral("<h2>Meeting %1</h2>"
                       "<p>Talked about the <b>spring catalogue</b>, the <i>price list</i> and the "
                       "<span style=\"color:#800000\">late delivery</span> of order %1; call back on Tuesday.</p>"
                       "<ul><li>samples for the shop window</li><li>new prices from May</li></ul>");
    const QString row = QStringLiteral("<tr><td>article %1</td><td>%2</td><td>%3.50</td></tr>");
    // The stored form is several times the size of the page it was made of.
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; html.size() < size / 4; ++i) {
        html += minutes.arg(i);
        if (i % 200 == 199) {
            html += QStringLiteral("<table border=\"1\">");
            for (int r = 0; r < 100; ++r)
                html += row.arg(r).arg(i % 17).arg(r % 40);
            html += QStringLiteral("</table>");
        }
    }
    html += QStringLiteral("</body></html>");
    QTextDocument document;
    document.setHtml(html);
    return RichText::SaveDocument(document);
}

enum class Caret { Top, End };

// The times of typed keys, in ms, with the card showing a note of the given
// stored form and the caret at its top or end.
std::vector<double> KeyTimes(const QByteArray &note, Caret caret)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.mdb"));
    FillNewFile(path, [&note](db::Connection &c) {
        db::Statement(c.Handle(), QStringLiteral("INSERT INTO Contacts(ID, FirstName, Memo) VALUES (1, 'Ann', ?)"))
            .Execute({note});
    });
    const SharedModuleOn module(path);
    DM->ContactsTable.Open();
    std::vector<double> times;
    {
        TContactsForm card;
        card.resize(600, 500);
        card.show();
        auto *editor = card.findChild<QTextEdit *>(QStringLiteral("GeneralDBRichViewEdit"));
        editor->setFocus();
        QApplication::processEvents();
        // The layout of a large note goes on in the background after it is
        // shown; finish it, so the keys measure typing alone.
        editor->document()->documentLayout()->documentSize();
        if (caret == Caret::End)
            editor->moveCursor(QTextCursor::End);
        QApplication::processEvents();
        for (int key = 0; key < 100; ++key) {
            QElapsedTimer timer;
            timer.start();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(editor, &press);
            QApplication::sendEvent(editor, &release);
            QApplication::processEvents();
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        DM->ContactsTable.Cancel();
    }
    DM->ContactsTable.Close();
    return times;
}

const QByteArray &TenMegabyteNote()
{
    static const QByteArray note = LargeNote(10 * 1024 * 1024);
    return note;
}

double KeystrokeRatio(Caret caret)
{
    const QByteArray &note = TenMegabyteNote();
    // The empty note's keys are timed before and after the large note's, so
    // a burst of load on the machine weighs on both alike.
    std::vector<double> empty = KeyTimes(QByteArray(), caret);
    const double large = Median(KeyTimes(note, caret));
    const std::vector<double> emptyAfter = KeyTimes(QByteArray(), caret);
    empty.insert(empty.end(), emptyAfter.begin(), emptyAfter.end());
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        qInfo("note key: %.3f ms, in an empty note %.3f ms", large, Median(empty));
    return large / std::max(Median(empty), 1e-3);
}

const BenchFigure KeystrokeAtEnd("note-keystroke-10mb", "ratio", 2, [] { return KeystrokeRatio(Caret::End); });
const BenchFigure KeystrokeAtTop("note-keystroke-10mb-top", "ratio", 2, [] { return KeystrokeRatio(Caret::Top); });

}  // namespace
