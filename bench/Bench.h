#pragma once

#include <QString>
#include <functional>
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

// Helpers shared by the figures.
double Median(std::vector<double> values);
double ResidentMegabytes();  // the process's resident size now
