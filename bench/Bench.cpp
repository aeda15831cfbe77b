#include "Bench.h"

#include <QElapsedTimer>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The value at fraction q of sorted values, between neighbours.
double Quantile(const std::vector<double> &sorted, double q)
{
    if (sorted.empty())
        return 0;
    const double position = q * double(sorted.size() - 1);
    const size_t below = size_t(position);
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - double(below));
}

// glibc merges the small blocks freed since its last large request at the
// next one: asked for here, so that one side's frees are not charged to the
// side after it. (Giving the memory back to the system instead would make
// both sides pay for fresh pages.)
void TidyHeap()
{
    static void *volatile block = nullptr;
    block = std::malloc(64 * 1024);
    std::free(block);
}

double Checked(const std::function<double()> &side, const char *name)
{
    TidyHeap();
    const double value = side();
    if (!(value >= 0))
        throw BenchFailure(std::string("the ") + name + " failed its check");
    return value;
}

}  // namespace

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return Quantile(values, 0.5);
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

double TimedNs(const char *side, const std::function<bool()> &work)
{
    QElapsedTimer timer;
    timer.start();
    const bool sound = work();
    const double elapsed = double(timer.nsecsElapsed());
    if (!sound)
        throw BenchFailure(std::string("the ") + side + " failed its check");
    return elapsed;
}

double MedianWithSpread(const std::vector<double> &samples)
{
    if (samples.empty())
        throw BenchFailure("no samples");
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    ReportSpread(Quantile(sorted, 0.25), Quantile(sorted, 0.75));
    return Quantile(sorted, 0.5);
}

double RatioWithSpread(const std::vector<double> &program, const std::vector<double> &baseline, double floor)
{
    if (program.size() != baseline.size())
        throw BenchFailure("the program and the baseline took different numbers of samples");
    std::vector<double> ratios;
    for (size_t i = 0; i < program.size(); ++i) {
        const double base = std::max(baseline[i], floor);
        if (!(base > 0))
            throw BenchFailure("the baseline took no time");
        ratios.push_back(program[i] / base);
    }
    return MedianWithSpread(ratios);
}

double PairedRatio(const std::function<double()> &program, const std::function<double()> &baseline, PairedRuns runs)
{
    for (int warmup = 0; warmup < runs.Warmups; ++warmup) {
        Checked(baseline, "baseline");
        Checked(program, "program");
    }
    std::vector<double> programTimes, baselineTimes;
    for (int run = 0; run < runs.Runs; ++run) {
        double programTime = 0, baselineTime = 0;
        // Alternating which side goes first keeps what one leaves behind (a
        // warm cache) from weighing on the other alone.
        if (run % 2 == 0) {
            programTime = Checked(program, "program");
            baselineTime = Checked(baseline, "baseline");
        } else {
            baselineTime = Checked(baseline, "baseline");
            programTime = Checked(program, "program");
        }
        programTimes.push_back(programTime);
        baselineTimes.push_back(baselineTime);
    }
    if (Verbose())
        qInfo("  program %.3f ms, baseline %.3f ms (medians of %d)", Median(programTimes) / 1e6,
              Median(baselineTimes) / 1e6, runs.Runs);
    return RatioWithSpread(programTimes, baselineTimes);
}

bool Verbose()
{
    return qEnvironmentVariableIsSet("BENCH_VERBOSE");
}
