// Start-up: from starting the process to its window being mapped on the X server, for the
// application (whose first window is the sign-in window) and for a bare Qt Widgets program.
// Needs an X server in DISPLAY with no window manager (scripts/bench starts Xvfb).
#include "bench_rows.h"
#include "bench_table.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>

#include <poll.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

struct BenchDisplay
{
    Display *display = XOpenDisplay(nullptr);
    ~BenchDisplay()
    {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

// Waits for a top-level window to be mapped; false after `timeout`.
bool benchAwaitMap(Display *display, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) {
                return true;
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        poll(&fd, 1, int(std::max<long long>(1, left.count())));
    }
    return false;
}

void benchStartup(benchmark::State &state, const char *program)
{
    static BenchDisplay x;
    if (!x.display) {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    XSelectInput(x.display, DefaultRootWindow(x.display), SubstructureNotifyMask);
    for (auto _ : state) {
        XSync(x.display, True); // drops events of earlier runs
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto begin = std::chrono::steady_clock::now();
        process.start(QString::fromUtf8(program), QStringList());
        const bool shown = benchAwaitMap(x.display, std::chrono::seconds(60));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        process.kill();
        process.waitForFinished(10000);
        if (!shown) {
            state.SkipWithError("no window was shown within 60 s");
            break;
        }
        state.SetIterationTime(elapsed.count());
    }
}

} // namespace

void registerStartupBenchmarks()
{
    benchmark::RegisterBenchmark("startup/sign_in_window",
                                 [](benchmark::State &state) { benchStartup(state, KIVO_HOST_BINARY); })
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("startup/bare_qt_window",
                                 [](benchmark::State &state) { benchStartup(state, KIVO_BARE_WINDOW_BINARY); })
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    BenchTable::add({"start-up to the sign-in window", "startup/sign_in_window", "startup/bare_qt_window", 2.0,
                     std::nullopt});
}
