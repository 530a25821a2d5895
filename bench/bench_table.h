#pragma once

// The table kivo_bench prints at the end: each row a figure beside its reference, both
// benchmarks of the same run, and the goal on their ratio or on the figure's throughput.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct BenchRow
{
    std::string label;
    std::string figure;    // benchmark name
    std::string reference; // benchmark name
    std::optional<double> maxRatio;             // figure time / reference time
    std::optional<double> minMegabytesPerSecond; // of the figure
    bool cpuTime = false; // CPU instead of wall-clock time, for work that waits for nothing
    std::optional<double> maxMilliseconds = std::nullopt; // of the figure, where the goal is a time of its own
    std::optional<double> maxExtraMilliseconds = std::nullopt; // figure minus reference: what our code adds
    std::optional<double> maxKilobytes = std::nullopt; // of the document the figure writes
    // Of the resident memory the figure read early and late in its run (counters rss_early_kb
    // and rss_late_kb), in percent of the early one.
    std::optional<double> maxResidentGrowthPercent = std::nullopt;
};

class BenchTable
{
public:
    struct Measure
    {
        double secondsPerIteration = 0; // wall-clock
        double cpuSecondsPerIteration = 0;
        double bytesPerSecond = 0;
        double documentBytes = 0; // the size of what one run wrote, when it writes a document
        double residentEarlyKilobytes = 0;
        double residentLateKilobytes = 0;
        std::string error;
    };

    // Benchmarks add their rows when they register.
    static void add(BenchRow row);
    static void record(const std::string &name, Measure measure);
    // Prints the table; returns false when a goal does not hold or a row could not be measured.
    static bool print();

private:
    static std::vector<BenchRow> &rows();
    static std::map<std::string, Measure> &measures();
};

// One piece of work of an alternation: timed alone, `times` in each round.
struct BenchTurn
{
    std::string name;              // recorded for the table under this name
    std::function<bool()> work;    // false: it failed, and the row is marked skipped
    int times = 1;                 // runs per round
    long long bytes = 0;           // read per run, for a throughput
    bool wallClock = false;        // throughput by wall-clock instead of CPU time
    std::function<void()> between; // untimed, after each run
    // The run's own wall-clock measure, read after it, for work that times a moment inside
    // itself (a request arriving) rather than its whole run; empty: the whole run.
    std::function<double()> ownWallSeconds = {};
};

// Runs the turns in alternation, round after round, and records each on its own: the median of
// its runs. Two rows run one after the other see a shared machine at different speeds; in
// turns, a figure and its reference see the same machine, and their ratio measures the code.
void benchAlternate(benchmark::State &state, const std::vector<BenchTurn> &turns);

// Collects every run for the table, while the console shows the usual lines.
class BenchTableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override;
};
