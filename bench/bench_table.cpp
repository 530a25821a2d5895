/*
 * Gathers benchmark timings under their names and, at the end, sets them side by side as figure
 * and reference with a verdict on each goal. Measures arrive by two paths that share one
 * process-wide map: the reporter records what Google Benchmark hands it, and benchAlternate
 * records the turns it times itself. Rows hold names, not measures, and the two are joined in
 * print(), so rows may be added before or after the runs, but print() has to come after both.
 */
#include "bench_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Picks the unit by size: 0.0025 prints as "2.50 ms", 0.00004 as "40.0 us".
std::string benchTableTime(double seconds)
{
    char text[32];
    if (seconds >= 1) {
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    } else if (seconds >= 1e-3) {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    }
    return text;
}

// Zero stands for "not measured" in the optional fields, so their part is left out of the text.
std::string benchTableFigure(const BenchTable::Measure &measure, bool cpuTime)
{
    std::string out = benchTableTime(cpuTime ? measure.cpuSecondsPerIteration : measure.secondsPerIteration);
    if (measure.bytesPerSecond > 0) {
        char text[32];
        std::snprintf(text, sizeof text, " (%.0f MB/s)", measure.bytesPerSecond / 1e6);
        out += text;
    }
    if (measure.documentBytes > 0) {
        char text[32];
        std::snprintf(text, sizeof text, " (%.0f KB)", measure.documentBytes / 1e3);
        out += text;
    }
    if (measure.residentEarlyKilobytes > 0) {
        char text[64];
        std::snprintf(text, sizeof text, " (RSS %.0f->%.0f MB)", measure.residentEarlyKilobytes / 1e3,
                      measure.residentLateKilobytes / 1e3);
        out += text;
    }
    return out;
}

} // namespace

// A static inside the function is built on the first call, so add() does not depend on the order
// in which other files initialise. Access is not locked.
std::vector<BenchRow> &BenchTable::rows()
{
    static std::vector<BenchRow> all;
    return all;
}

std::map<std::string, BenchTable::Measure> &BenchTable::measures()
{
    static std::map<std::string, Measure> all;
    return all;
}

void BenchTable::add(BenchRow row)
{
    rows().push_back(std::move(row));
}

void BenchTable::record(const std::string &name, Measure measure)
{
    // A later measure under the same name replaces the earlier one, so with repetitions the last
    // run counts.
    measures()[name] = std::move(measure);
}

bool BenchTable::print()
{
    bool allHold = true;
    std::printf("\n%-46s %-5s %-22s %-22s %8s  %-18s %s\n", "row", "clock", "figure", "reference", "ratio", "goal",
                "holds");
    for (const BenchRow &row : rows()) {
        const auto figure = measures().find(row.figure);
        const auto reference = measures().find(row.reference);
        // This has to come before the ratio, since a failed run carries an error and zero times.
        // The figure's error is reported ahead of the reference's. A benchmark that left no
        // measure, for instance because a filter excluded it, shows as "not run" and also makes
        // print() return false.
        if (figure == measures().end() || reference == measures().end() || !figure->second.error.empty()
            || !reference->second.error.empty()) {
            std::string why = figure != measures().end() && !figure->second.error.empty() ? figure->second.error
                              : reference != measures().end() && !reference->second.error.empty()
                                  ? reference->second.error
                                  : std::string("not run");
            std::printf("%-46s not measured: %s\n", row.label.c_str(), why.c_str());
            allHold = false;
            continue;
        }
        // With a reference time of zero this floating-point division gives infinity or NaN, and
        // neither passes a maxRatio.
        const double ratio = row.cpuTime
                                 ? figure->second.cpuSecondsPerIteration / reference->second.cpuSecondsPerIteration
                                 : figure->second.secondsPerIteration / reference->second.secondsPerIteration;
        // The dash also marks that no goal has been written yet: the later blocks compare against
        // it to decide on a comma. A ratio of 3 with 50 ms becomes "ratio<=3.0,<=50ms".
        std::string goal = "-";
        bool holds = true;
        if (row.maxRatio) {
            char text[32];
            std::snprintf(text, sizeof text, "ratio<=%.1f", *row.maxRatio);
            goal = text;
            holds = ratio <= *row.maxRatio;
        }
        // Only the ratio can precede this goal, so testing maxRatio is enough to place the comma.
        if (row.minMegabytesPerSecond) {
            char text[32];
            std::snprintf(text, sizeof text, "%s>=%.0fMB/s", row.maxRatio ? "," : "", *row.minMegabytesPerSecond);
            goal = (row.maxRatio ? goal : std::string()) + text;
            holds = holds && figure->second.bytesPerSecond / 1e6 >= *row.minMegabytesPerSecond;
        }
        if (row.maxMilliseconds) {
            char text[32];
            std::snprintf(text, sizeof text, "%s<=%.0fms", goal == "-" ? "" : ",", *row.maxMilliseconds);
            goal = (goal == "-" ? std::string() : goal) + text;
            const double seconds =
                row.cpuTime ? figure->second.cpuSecondsPerIteration : figure->second.secondsPerIteration;
            holds = holds && seconds * 1e3 <= *row.maxMilliseconds;
        }
        // A difference suits figures that contain a fixed cost: 12 ms against 8 ms is a ratio of
        // 1.5, yet only 4 ms extra, which a limit of 5 accepts.
        if (row.maxExtraMilliseconds) {
            char text[32];
            std::snprintf(text, sizeof text, "%s+<=%.0fms", goal == "-" ? "" : ",", *row.maxExtraMilliseconds);
            goal = (goal == "-" ? std::string() : goal) + text;
            const double extra = row.cpuTime ? figure->second.cpuSecondsPerIteration
                                                   - reference->second.cpuSecondsPerIteration
                                             : figure->second.secondsPerIteration - reference->second.secondsPerIteration;
            holds = holds && extra * 1e3 <= *row.maxExtraMilliseconds;
        }
        if (row.maxKilobytes) {
            char text[32];
            std::snprintf(text, sizeof text, "%s<=%.0fKB", goal == "-" ? "" : ",", *row.maxKilobytes);
            goal = (goal == "-" ? std::string() : goal) + text;
            holds = holds && figure->second.documentBytes / 1e3 <= *row.maxKilobytes;
        }
        if (row.maxResidentGrowthPercent) {
            char text[32];
            std::snprintf(text, sizeof text, "%sRSS+<=%.0f%%", goal == "-" ? "" : ",", *row.maxResidentGrowthPercent);
            goal = (goal == "-" ? std::string() : goal) + text;
            const double early = figure->second.residentEarlyKilobytes;
            const double growth = early > 0 ? (figure->second.residentLateKilobytes - early) * 100.0 / early : 1e9;
            holds = holds && growth <= *row.maxResidentGrowthPercent;
        }
        allHold = allHold && holds;
        // A row without goals leaves the last column empty and cannot change the result.
        std::printf("%-46s %-5s %-22s %-22s %8.2f  %-18s %s\n", row.label.c_str(), row.cpuTime ? "cpu" : "wall",
                    benchTableFigure(figure->second, row.cpuTime).c_str(),
                    benchTableFigure(reference->second, row.cpuTime).c_str(), ratio, goal.c_str(),
                    row.maxRatio || row.minMegabytesPerSecond || row.maxMilliseconds || row.maxExtraMilliseconds
                            || row.maxKilobytes || row.maxResidentGrowthPercent
                        ? (holds ? "yes" : "NO") : "");
    }
    return allHold;
}

void BenchTableReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // Aggregates such as mean or standard deviation are skipped; they are not measured runs.
        if (run.run_type != Run::RT_Iteration) {
            continue;
        }
        BenchTable::Measure measure;
        if (run.error_occurred) {
            measure.error = run.error_message;
        } else {
            // The adjusted time is per iteration in the run's own unit, and the multiplier is that
            // unit's count per second: 2.5 ms / 1000 = 0.0025 s.
            measure.secondsPerIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            measure.cpuSecondsPerIteration = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end()) {
                measure.bytesPerSecond = bytes->second;
            }
            const auto document = run.counters.find("document_bytes");
            if (document != run.counters.end()) {
                measure.documentBytes = document->second;
            }
            const auto early = run.counters.find("rss_early_kb");
            const auto late = run.counters.find("rss_late_kb");
            // Growth needs both readings, so one alone is ignored.
            if (early != run.counters.end() && late != run.counters.end()) {
                measure.residentEarlyKilobytes = early->second;
                measure.residentLateKilobytes = late->second;
            }
        }
        // The table names benchmarks without the settings Google Benchmark appends
        // ("/iterations:5", "/real_time", ...): every such part has a ':' or is a timing word.
        std::string name;
        std::string rest = run.benchmark_name();
        // Each pass cuts one part off the front, up to and including its slash; the last part has
        // no slash and empties the string. "workspace/refresh_delay/iterations:5/real_time" ends
        // as "workspace/refresh_delay", while a plain argument such as "/8" stays in the name.
        for (std::size_t slash = 0; !rest.empty(); rest.erase(0, slash == std::string::npos ? rest.size() : slash + 1)) {
            slash = rest.find('/');
            const std::string part = rest.substr(0, slash);
            if (part.find(':') == std::string::npos && part != "real_time" && part != "manual_time") {
                name += (name.empty() ? "" : "/") + part;
            }
        }
        BenchTable::record(name, measure);
    }
}

namespace {

// Counts the CPU time of all threads of the process, so work done on helper threads is included
// and waiting is not.
double benchProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Takes a copy because it sorts. An even count averages the two middle values: 4, 1, 3, 2 gives
// 2.5.
double benchMedian(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

void benchAlternate(benchmark::State &state, const std::vector<BenchTurn> &turns)
{
    struct Runs
    {
        std::vector<double> wall;
        std::vector<double> cpu;
    };
    // Samples sit at the same index as their turn.
    std::vector<Runs> runs(turns.size());
    // Each once untimed first: caches, heap and threads at their working size.
    for (const BenchTurn &turn : turns) {
        // The warm-up keeps the list order, so a turn can use what an earlier one left, such as
        // the requests a tap captured for its bare counterpart.
        if (!turn.work()) {
            state.SkipWithError((turn.name + " failed").c_str());
            return;
        }
        if (turn.between) {
            turn.between();
        }
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < turns.size(); ++i) {
            const BenchTurn &turn = turns[i];
            for (int n = 0; n < turn.times; ++n) {
                // The CPU readings lie inside the wall-clock interval, and both are taken before
                // the result is checked. A failure returns before anything is recorded, so its
                // samples never reach the table.
                const auto wallStart = std::chrono::steady_clock::now();
                const double cpuStart = benchProcessSeconds();
                const bool done = turn.work();
                runs[i].cpu.push_back(benchProcessSeconds() - cpuStart);
                // ownWallSeconds replaces the wall-clock sample only; CPU time still covers the
                // whole run. It is read before between(), which could disturb its value.
                runs[i].wall.push_back(turn.ownWallSeconds
                                           ? turn.ownWallSeconds()
                                           : std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
                if (!done) {
                    state.SkipWithError((turn.name + " failed").c_str());
                    return;
                }
                if (turn.between) {
                    // The turn's samples are already stored; pausing keeps the cleanup out of the
                    // time Google Benchmark reports for the whole alternation.
                    state.PauseTiming();
                    turn.between();
                    state.ResumeTiming();
                }
            }
        }
    }
    // The median run of each: a moment when the shared machine stalls moves a mean, not it.
    for (std::size_t i = 0; i < turns.size(); ++i) {
        BenchTable::Measure measure;
        measure.secondsPerIteration = benchMedian(runs[i].wall);
        measure.cpuSecondsPerIteration = benchMedian(runs[i].cpu);
        // wallClock decides the throughput and the console counter. Both medians are recorded, and
        // the row's cpuTime picks between them when printing.
        const double seconds = turns[i].wallClock ? measure.secondsPerIteration : measure.cpuSecondsPerIteration;
        if (turns[i].bytes > 0 && seconds > 0) {
            measure.bytesPerSecond = double(turns[i].bytes) / seconds;
        }
        BenchTable::record(turns[i].name, measure);
        // Keeps the part after the last slash: "workspace/layout_bare_read" becomes
        // "layout_bare_read_ms". Without a slash, rfind gives npos, adding 1 wraps to 0, and the
        // whole name is used.
        state.counters[turns[i].name.substr(turns[i].name.rfind('/') + 1) + "_ms"] = seconds * 1e3;
    }
}
