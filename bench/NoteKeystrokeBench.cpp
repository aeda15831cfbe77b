// Typing into the contact card's note while the card shows a 10 MB note of
// formatted paragraphs, lists and tables, as ratios against a bare QTextEdit
// of the same size holding the same document, in the same process: a key at
// the end of the note, at its middle and at its top (where the caret stands
// when a note is shown), and the longest stall of the event loop during a
// pause after typing. Qt's document layout walks every paragraph and table
// below a change to set its position again, so a key near the top costs in
// proportion to the note in both editors alike.
#include "Bench.h"
#include "ContactsFile.h"
#include "editors/Contacts.h"
#include "platform/richtext/RichText.h"
#include "store/Datamodule.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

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

const QByteArray &TenMegabyteNote()
{
    static const QByteArray note = LargeNote(10 * 1024 * 1024);
    return note;
}

enum class Caret { Top, Middle, End };

// One sample on an editor: the time of a key, or the longest stall of a pause.
using Sample = std::function<double(QTextEdit *)>;

void PlaceCaret(QTextEdit *editor, Caret caret)
{
    QTextCursor cursor(editor->document());
    if (caret == Caret::End)
        cursor.movePosition(QTextCursor::End);
    else if (caret == Caret::Middle)
        cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    QApplication::processEvents();
}

// The layout of a large note goes on in the background after it is shown;
// finish it, so that what follows measures typing alone.
void ReadyToType(QTextEdit *editor, Caret caret)
{
    editor->setFocus();
    QApplication::processEvents();
    editor->document()->documentLayout()->documentSize();
    PlaceCaret(editor, caret);
}

// The user types into the window in front: each editor is brought there
// before its sample, off the clock.
void BringToFront(QTextEdit *editor)
{
    editor->activateWindow();
    editor->setFocus();
    QApplication::processEvents();
}

void TypeKey(QTextEdit *editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
}

// The time of a typed key, in ms.
double KeyTime(QTextEdit *editor)
{
    QElapsedTimer timer;
    timer.start();
    TypeKey(editor);
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// A stall shorter than one frame of the screen is not seen: the longest
// stall counts as at least a frame, so that painting a caret, which takes
// a millisecond more or less, does not make the figure.
constexpr double FrameMs = 1000.0 / 60;

// The longest time, in ms, the event loop is held during a one-second pause
// after a few keys.
double PauseStall(QTextEdit *editor)
{
    for (int key = 0; key < 5; ++key) {
        TypeKey(editor);
        QApplication::processEvents();
    }
    double longest = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000) {
        QElapsedTimer step;
        step.start();
        QApplication::processEvents();
        longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
        QThread::msleep(1);
    }
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        qInfo("longest stall of a pause: %.3f ms", longest);
    return std::max(longest, FrameMs);
}

// The card's General note editor and a bare QTextEdit of its size and font
// hold the same note side by side and take their samples in turns of a few,
// the first turn alternating, so that a burst of load on the machine weighs
// on both alike. The card's sample i goes with the bare editor's sample i.
double CardAgainstBareEditor(Caret caret, const Sample &sample, int samples, int turnLength, const char *what)
{
    const QByteArray &note = TenMegabyteNote();
    const ContactWithNote file(note);
    NoMainWindow alone;
    TContactsForm card(alone.Session, alone);
    card.FillFromCurrentRow(QString());  // as the main window shows the contact
    card.resize(600, 500);
    card.show();
    auto *onCard = card.findChild<QTextEdit *>(QStringLiteral("GeneralDBRichViewEdit"));
    QTextEdit bare;
    bare.resize(onCard->size());
    bare.document()->setDefaultFont(onCard->document()->defaultFont());
    RichText::LoadDocument(*bare.document(), note);
    bare.show();
    ReadyToType(onCard, caret);
    ReadyToType(&bare, caret);
    if (onCard->document()->isEmpty())
        throw BenchFailure("the card's editor does not hold the note");

    std::vector<double> cardSamples;
    std::vector<double> bareSamples;
    // Off the clock before a turn: what the other editor's layout left for
    // later is done, and the editor comes to the front and takes a first
    // key, which paints its window anew.
    const auto turn = [&](QTextEdit *editor, std::vector<double> &into) {
        onCard->document()->documentLayout()->documentSize();
        bare.document()->documentLayout()->documentSize();
        BringToFront(editor);
        TypeKey(editor);
        QApplication::processEvents();
        for (int i = 0; i < turnLength; ++i)
            into.push_back(sample(editor));
    };
    for (int round = 0; round * turnLength < samples; ++round) {
        if (round % 2 == 0) {
            turn(onCard, cardSamples);
            turn(&bare, bareSamples);
        } else {
            turn(&bare, bareSamples);
            turn(onCard, cardSamples);
        }
    }
    DM->ContactsTable.Cancel();
    if (Verbose())
        qInfo("%s: card %.3f ms, bare editor %.3f ms", what, Median(cardSamples), Median(bareSamples));
    return RatioWithSpread(cardSamples, bareSamples, 1e-3);
}

constexpr int Keys = 200;
constexpr int KeysATurn = 20;
constexpr int Pauses = 5;

const BenchFigure KeystrokeAtEnd("note-keystroke-10mb", "ratio", 1.5, [] {
    return CardAgainstBareEditor(Caret::End, KeyTime, Keys, KeysATurn, "key at the end");
});
const BenchFigure KeystrokeAtMiddle("note-keystroke-10mb-middle", "ratio", 1.5, [] {
    return CardAgainstBareEditor(Caret::Middle, KeyTime, Keys, KeysATurn, "key in the middle");
});
const BenchFigure KeystrokeAtTop("note-keystroke-10mb-top", "ratio", 1.5, [] {
    return CardAgainstBareEditor(Caret::Top, KeyTime, Keys, KeysATurn, "key at the top");
});
const BenchFigure Pause("note-pause-10mb", "ratio", 2, [] {
    return CardAgainstBareEditor(Caret::End, PauseStall, Pauses, 1, "longest stall in a pause");
});

}  // namespace
