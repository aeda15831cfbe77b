// tandrel-bench: runs every figure, each in a process of its own, or only
// those named on the command line, prints "NAME: VALUE UNIT (target TARGET) spread LOW-HIGH" per
// figure, and exits non-zero when a figure misses its target or fails.
#include "Bench.h"

#include <QApplication>
#include <QProcess>
#include <QTextStream>
#include <malloc.h>
#include <optional>
#include <utility>

namespace {

std::optional<std::pair<double, double>> &CurrentSpread()
{
    static std::optional<std::pair<double, double>> spread;
    return spread;
}

// The figure's line; a spread wider than a quarter of the value says the
// figure is not to be trusted on its own.
QString FigureLine(const Figure &figure, double value)
{
    QString line = figure.Name + QStringLiteral(": ") + QString::number(value, 'f', 2) + u' ' + figure.Unit +
                   QStringLiteral(" (target ") + QString::number(figure.Target) + u')';
    if (const auto &spread = CurrentSpread()) {
        line += QStringLiteral(" spread ") + QString::number(spread->first, 'f', 2) + u'-' +
                QString::number(spread->second, 'f', 2);
        if (spread->second - spread->first > value / 4)
            line += QStringLiteral(" (spread wider than a quarter of the value)");
    }
    return line;
}

// Each figure of a whole run is measured in a process of its own, as a
// start is: what an earlier figure left in the heap, the file cache or the
// program's static state cannot weigh on a later one. Answers whether the
// figure met its target.
bool RunInOwnProcess(const Figure &figure, QTextStream &out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {figure.Name});
    child.waitForFinished(-1);
    const QByteArray printed = child.readAllStandardOutput();
    out << printed;
    const bool crashed = child.exitStatus() != QProcess::NormalExit || !printed.startsWith(figure.Name.toUtf8());
    if (crashed)
        out << figure.Name << ": FAILED (its process ended without a figure) (target " << figure.Target << ")\n";
    out.flush();
    return !crashed && child.exitCode() == 0;
}

// Measures the figure in this process and prints its line. Answers whether
// it met its target.
bool RunHere(const Figure &figure, QTextStream &out)
{
    CurrentSpread().reset();
    bool met = false;
    try {
        const double value = figure.Measure();
        // No time or size is below nothing: a negative value is a side
        // that reported its failure.
        if (!(value >= 0))
            throw BenchFailure("a side failed its check");
        out << FigureLine(figure, value) << '\n';
        met = value <= figure.Target;
    } catch (const std::exception &failure) {
        out << figure.Name << ": FAILED (" << failure.what() << ") (target " << figure.Target << ")\n";
    }
    out.flush();
    return met;
}

}  // namespace

std::vector<Figure> &Figures()
{
    static std::vector<Figure> figures;
    return figures;
}

void ReportSpread(double low, double high)
{
    CurrentSpread() = std::make_pair(low, high);
}

int main(int argc, char **argv)
{
    // The tree and card figures need widgets; no screen is needed for them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Memory freed stays with the process: a side that follows one that
    // freed much would otherwise pay for the pages the system hands back.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QTextStream out(stdout);
    bool missed = false;
    int run = 0;
    for (const Figure &figure : Figures()) {
        if (!arguments.isEmpty() && !arguments.contains(figure.Name))
            continue;
        ++run;
        const bool met = arguments.isEmpty() ? RunInOwnProcess(figure, out) : RunHere(figure, out);
        missed = missed || !met;
    }
    if (run == 0) {
        QTextStream(stderr) << "No such figure: " << arguments.join(u' ') << '\n';
        return 2;
    }
    return missed ? 1 : 0;
}
