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
#include <memory>
#include <utility>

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

// One program started and watched until its window is mapped; left running until stop().
class BenchStart
{
public:
    BenchStart(Display *display, QProcessEnvironment environment, const char *program)
        : m_display(display)
        , m_environment(std::move(environment))
        , m_program(QString::fromUtf8(program))
    {
    }

    bool start()
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(m_environment);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(m_program, QStringList());
        return benchAwaitMap(m_display, std::chrono::seconds(60));
    }

    void stop()
    {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished(10000);
            m_process.reset();
        }
        XSync(m_display, True); // drops the events of this run
    }

private:
    Display *m_display;
    QProcessEnvironment m_environment;
    QString m_program;
    std::unique_ptr<QProcess> m_process;
};

// The application and the bare program start in turn, so that both see the machine alike.
void benchStartup(benchmark::State &state)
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
    XSync(x.display, True);
    BenchStart application(x.display, environment, KIVO_HOST_BINARY);
    BenchStart bare(x.display, environment, KIVO_BARE_WINDOW_BINARY);
    benchAlternate(state, {{"startup/sign_in_window", [&application] { return application.start(); }, 1, 0, true,
                            [&application] { application.stop(); }},
                           {"startup/bare_qt_window", [&bare] { return bare.start(); }, 1, 0, true,
                            [&bare] { bare.stop(); }}});
    application.stop();
    bare.stop();
}

} // namespace

void registerStartupBenchmarks()
{
    benchmark::RegisterBenchmark("startup/sign_in_and_bare_window", benchStartup)
        ->Iterations(5)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    BenchTable::add({"start-up to the sign-in window", "startup/sign_in_window", "startup/bare_qt_window", 2.0,
                     std::nullopt});
}
