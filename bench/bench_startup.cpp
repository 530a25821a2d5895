// Start-up: from starting the process to its window being mapped on the X server, and to its
// first frame painted, for the application (whose first window is the sign-in window) and for
// a bare Qt Widgets program of the same size. Needs an X server in DISPLAY with no window
// manager and a black root window (scripts/bench starts such an Xvfb): a window shows black
// until its program first paints it.
#include "bench_rows.h"
#include "bench_table.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include <poll.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h> // XGetPixel, XDestroyImage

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

// A window that went away while it was read is no failure of the bench.
int benchIgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Whether the middle row of `window` holds anything but black: its program painted it.
bool benchPainted(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable
        || attributes.width <= 0 || attributes.height <= 0) {
        return false;
    }
    XImage *row = XGetImage(display, window, 0, attributes.height / 2, unsigned(attributes.width), 1, AllPlanes, ZPixmap);
    if (!row) {
        return false;
    }
    bool painted = false;
    for (int x = 0; x < attributes.width && !painted; ++x) {
        painted = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
    }
    XDestroyImage(row);
    return painted;
}

// Waits for a top-level window to be mapped, and when `painted`, for its first frame; false
// after `timeout`.
bool benchAwaitMap(Display *display, std::chrono::milliseconds timeout, bool painted = false)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    Window mapped = 0;
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) && mapped == 0) {
                mapped = event.xmap.window;
                if (!painted) {
                    return true;
                }
            }
        }
        if (mapped != 0) {
            if (benchPainted(display, mapped)) {
                return true;
            }
            // Read again soon: the frame is a copy into the window, not an event of its own.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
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

    // Until the window is mapped, or when `painted`, until its first frame is painted.
    bool start(bool painted = false)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(m_environment);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(m_program, QStringList());
        return benchAwaitMap(m_display, std::chrono::seconds(60), painted);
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
    XSetErrorHandler(benchIgnoreXError);
    benchAlternate(state, {{"startup/sign_in_window", [&application] { return application.start(); }, 1, 0, true,
                            [&application] { application.stop(); }},
                           {"startup/bare_qt_window", [&bare] { return bare.start(); }, 1, 0, true,
                            [&bare] { bare.stop(); }},
                           {"startup/sign_in_painted", [&application] { return application.start(true); }, 1, 0,
                            true, [&application] { application.stop(); }},
                           {"startup/bare_qt_painted", [&bare] { return bare.start(true); }, 1, 0, true,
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
    BenchTable::add({"start-up to the sign-in window mapped", "startup/sign_in_window", "startup/bare_qt_window", 1.5,
                     std::nullopt});
    BenchTable::add({"start-up to the sign-in window painted, vs a bare form", "startup/sign_in_painted",
                     "startup/bare_qt_painted", 2.0, std::nullopt});
}
