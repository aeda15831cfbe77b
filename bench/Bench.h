#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

// One figure of the benchmark program: a measured value that must stay at or
// below its target. Each figure lives in a .cpp file of its own and registers
// itself with a static BenchFigure.
struct Figure {
    QString Name;
    QString Unit;
    double Target = 0;
    std::function<double()> Measure;
};

std::vector<Figure> &Figures();

struct BenchFigure {
    BenchFigure(const char *name, const char *unit, double target, std::function<double()> measure)
    {
        Figures().push_back({QString::fromLatin1(name), QString::fromLatin1(unit), target, std::move(measure)});
    }
};

// A side of a figure that did not do its work, or whose result failed its
// check: the figure fails, whatever its value would have been.
struct BenchFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Helpers shared by the figures.
double Median(std::vector<double> values);
double ResidentMegabytes();  // the process's resident size now

// The nanoseconds work takes; work answers whether its result passed its
// check, and a failed check throws BenchFailure with the side's name.
double TimedNs(const char *side, const std::function<bool()> &work);

// Program and baseline run in turns (which goes first alternates), after
// warm-up runs of both, each pair giving one ratio program / baseline. Each
// side answers its time in nanoseconds, or a negative value
// when its result failed its check; either side failing fails the figure.
// Answers the median ratio; the spread of the ratios, from the lower to the
// upper quartile, is printed beside the figure.
struct PairedRuns {
    int Runs = 9;
    int Warmups = 1;
};
double PairedRatio(const std::function<double()> &program, const std::function<double()> &baseline,
                   PairedRuns runs = {});

// The median of samples of a figure that is not a ratio (a time or a size),
// with their spread printed beside it as for a ratio.
double MedianWithSpread(const std::vector<double> &samples);

// Program and baseline samples taken side by side, the same work in the same
// order on each side: sample i of the one against sample i of the other. Each
// baseline sample counts as at least floor, so that one too short to time
// does not blow its ratio up. Answers the median of the per-pair ratios; their
// spread, from the lower to the upper quartile, is printed beside the figure.
double RatioWithSpread(const std::vector<double> &program, const std::vector<double> &baseline, double floor = 0);

// The spread printed beside the figure now being measured.
void ReportSpread(double low, double high);

// Whether BENCH_VERBOSE asks for the sides' own times.
bool Verbose();
