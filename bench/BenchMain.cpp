// tandrel-bench: runs every figure, or only the one named on the command
// line, prints "NAME: VALUE UNIT (target TARGET)" per figure, and exits
// non-zero when a figure misses its target.
#include "Bench.h"

#include <QApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

std::vector<Figure> &Figures()
{
    static std::vector<Figure> figures;
    return figures;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ResidentMegabytes()
{
    FILE *statm = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int main(int argc, char **argv)
{
    // The tree and card figures need widgets; no screen is needed for them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    QTextStream out(stdout);
    bool missed = false;
    int run = 0;
    for (const Figure &figure : Figures()) {
        if (!arguments.isEmpty() && !arguments.contains(figure.Name))
            continue;
        ++run;
        const double value = figure.Measure();
        out << figure.Name << ": " << QString::number(value, 'f', 2) << ' ' << figure.Unit << " (target "
            << figure.Target << ")\n";
        out.flush();
        missed = missed || value > figure.Target;
    }
    if (run == 0) {
        QTextStream(stderr) << "No such figure: " << arguments.join(u' ') << '\n';
        return 2;
    }
    return missed ? 1 : 0;
}
