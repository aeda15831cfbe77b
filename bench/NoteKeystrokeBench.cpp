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

using Measure = std::function<std::vector<double>(QTextEdit *)>;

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

// The size and font of the card's editor, for the bare editor.
QSize CardEditorSize;
QFont CardEditorFont;

// Measures the card's General note editor showing the note.
std::vector<double> OnCard(const QByteArray &note, Caret caret, const Measure &measure)
{
    const ContactWithNote file(note);
    std::vector<double> values;
    {
        NoMainWindow alone;
        TContactsForm card(alone.Session, alone);
        card.FillFromCurrentRow(QString());  // as the main window shows the contact
        card.resize(600, 500);
        card.show();
        auto *editor = card.findChild<QTextEdit *>(QStringLiteral("GeneralDBRichViewEdit"));
        CardEditorSize = editor->size();
        CardEditorFont = editor->document()->defaultFont();
        ReadyToType(editor, caret);
        if (!note.isEmpty() && editor->document()->isEmpty())
            throw BenchFailure("the card's editor does not hold the note");
        values = measure(editor);
        DM->ContactsTable.Cancel();
    }
    return values;
}

// Measures a bare QTextEdit of the card editor's size holding the note.
std::vector<double> OnBareEditor(const QByteArray &note, Caret caret, const Measure &measure)
{
    QTextEdit editor;
    editor.resize(CardEditorSize);
    editor.document()->setDefaultFont(CardEditorFont);
    RichText::LoadDocument(*editor.document(), note);
    editor.show();
    ReadyToType(&editor, caret);
    return measure(&editor);
}

void TypeKey(QTextEdit *editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
}

// The times of typed keys, in ms.
std::vector<double> KeyTimes(QTextEdit *editor)
{
    std::vector<double> times;
    for (int key = 0; key < 200; ++key) {
        QElapsedTimer timer;
        timer.start();
        TypeKey(editor);
        QApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

// A stall shorter than one frame of the screen is not seen: the longest
// stall counts as at least a frame, so that painting a caret, which takes
// a millisecond more or less, does not make the figure.
constexpr double FrameMs = 1000.0 / 60;

// The longest time, in ms, the event loop is held during each of five
// one-second pauses after a few keys.
std::vector<double> PauseStalls(QTextEdit *editor)
{
    std::vector<double> stalls;
    for (int pause = 0; pause < 5; ++pause) {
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
        stalls.push_back(std::max(longest, FrameMs));
    }
    return stalls;
}

double CardAgainstBareEditor(Caret caret, const Measure &measure, const char *what)
{
    const QByteArray &note = TenMegabyteNote();
    // The card's editor on an empty note gives the bare editor its size.
    OnCard(QByteArray(), caret, [](QTextEdit *) { return std::vector<double>(); });
    // The bare editor is measured before and after the card, so that a burst
    // of load on the machine weighs on both alike.
    const std::vector<double> bareBefore = OnBareEditor(note, caret, measure);
    const std::vector<double> card = OnCard(note, caret, measure);
    const std::vector<double> bareAfter = OnBareEditor(note, caret, measure);
    // Both editors take the same keys and pauses in the same order: the
    // card's sample i goes with the mean of the bare editor's two samples i.
    std::vector<double> bare;
    for (size_t i = 0; i < bareBefore.size() && i < bareAfter.size(); ++i)
        bare.push_back((bareBefore[i] + bareAfter[i]) / 2);
    if (Verbose())
        qInfo("%s: card %.3f ms, bare editor %.3f ms", what, Median(card), Median(bare));
    return RatioWithSpread(card, bare, 1e-3);
}

const BenchFigure KeystrokeAtEnd("note-keystroke-10mb", "ratio", 1.5,
                                 [] { return CardAgainstBareEditor(Caret::End, KeyTimes, "key at the end"); });
const BenchFigure KeystrokeAtMiddle("note-keystroke-10mb-middle", "ratio", 1.5,
                                    [] { return CardAgainstBareEditor(Caret::Middle, KeyTimes, "key in the middle"); });
const BenchFigure KeystrokeAtTop("note-keystroke-10mb-top", "ratio", 1.5,
                                 [] { return CardAgainstBareEditor(Caret::Top, KeyTimes, "key at the top"); });
const BenchFigure Pause("note-pause-10mb", "ratio", 2,
                        [] { return CardAgainstBareEditor(Caret::End, PauseStalls, "longest stall in a pause"); });

}  // namespace
