// Start to main window: the program started with a fresh home (as on a first start) until
// its main window is mapped on the display, against a plain Qt program that shows an empty
// main window. Both are started by this process, one after the other, from the same binary
// folder and on the same display. A second after the start, the resident memory of each is
// read from the system and set against the other in a row of its own; from 2 s to 10 s
// after it, the processor time each uses at rest and how often its threads are woken. A
// start that opens a long recording (8 channels of a million readings) is followed until
// the program comes to rest (no thread woken for a second) and set against a start with no
// document.
//
// The peer's window is as large as the program's first window: a fresh start places the
// main window over the screen's work area, and the peer is given the size one unmeasured
// start of the program showed, so that both map (and later paint) windows of one size.
//
// The goal is set against a second peer: what a good engineer would write in plain Qt for a
// window of the program's make-up, with the same menus, a tool bar of the same pictures,
// the docked control panel, digits and bars, and a status bar. The empty window stays as a
// row of reference, what Qt alone costs, without a goal: it draws no text, so it never
// starts the font configuration nor loads a font, which no window with menus can skip.
//
// Needs an X display (scripts/bench.sh gives it a virtual one when there is none). The
// peers are this program itself, started with --peer-main-window or --peer-full-window.
#include "bench/BenchFiles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPeerOption = "--peer-main-window";
constexpr const char* kPeerTitle = "Peer main window - Untitled";
constexpr const char* kFullPeerOption = "--peer-full-window";
constexpr const char* kFullPeerTitle = "Peer main window with bars - Untitled";
// The main window's caption begins with the program's name, before a document is open too.
constexpr const char* kProgramTitle = "Vexlora Analysis";

fs::path g_self;
// The size of the program's main window as it mapped, which the peer's window takes.
std::string g_programSize = "800x600";

// One start: the seconds until the main window was mapped and the resident memory then.
struct Start {
    double seconds = 0;
    double residentMiB = 0;
    std::string size; // WIDTHxHEIGHT of the window as it mapped
};

// The resident memory of a process, from the system's status of it.
double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// The processor time a process has used so far (user and system), in seconds; negative when
// it cannot be read.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which may hold spaces, start at the third.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::strtoull(field.c_str(), nullptr, 10);
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// How often the threads of a process have been woken so far (the system's count of the
// times each gave up or was taken off the processor, summed over its threads); negative
// when it cannot be read. A thread that ended takes its count with it.
long long Wakeups(pid_t pid) {
    std::error_code error;
    long long total = 0;
    bool any = false;
    for (const fs::directory_entry& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::strtoll(line.c_str() + line.find(':') + 1, nullptr, 10);
                any = true;
            }
        }
    }
    return any && !error ? total : -1;
}

std::string WindowName(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t utf8) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, utf8, 0, 256), nullptr);
    std::string text;
    if (reply) {
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return text;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// What a benchmark watches of the started program once its main window is mapped: the
// program's process and the moment it was started. False when the watch failed.
using Watch = std::function<bool(pid_t pid, Clock::time_point begin)>;

// Starts the command with a fresh home and waits, without polling, for a top-level window
// whose title begins with `title` to be mapped, then lets `watch` see the running program.
// False when the display is missing, the program ends first or a minute passes.
bool StartOnce(const std::vector<std::string>& command, const char* title, Start& start,
               const Watch& watch = nullptr) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t name = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    xcb_flush(c);

    const fs::path home =
        upex_bench::WorkFolder("start") / ("home-" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);

    const auto begin = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& part : command)
            argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    bool mapped = false;
    const auto deadline = begin + std::chrono::seconds(60);
    while (pid > 0 && !mapped && Clock::now() < deadline) {
        pollfd wait{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&wait, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!mapped && WindowName(c, map->window, name, utf8).rfind(title, 0) == 0) {
                    mapped = true;
                    start.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
                    start.residentMiB = ResidentMiB(pid);
                    if (xcb_get_geometry_reply_t* geometry =
                            xcb_get_geometry_reply(c, xcb_get_geometry(c, map->window), nullptr)) {
                        start.size = std::to_string(geometry->width) + "x" + std::to_string(geometry->height);
                        std::free(geometry);
                    }
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c) || ::waitpid(pid, nullptr, WNOHANG) == pid)
            break;
    }
    if (mapped && watch && !watch(pid, begin))
        mapped = false;
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    xcb_disconnect(c);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return mapped;
}

std::vector<std::string> ProgramCommand() {
    return {(g_self.parent_path() / "uPEXa").string()};
}

// The long recording of eight channels of a million readings, written once by the File
// Open benchmark's program beside this one; empty when it could not be.
const std::string& LongDocument() {
    static const std::string path = [] {
        const fs::path p = upex_bench::WorkFolder("start") / "recording.jsm";
        const std::string command = (g_self.parent_path() / "bench_document_open").string() +
                                    " --write-document '" + p.string() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 && fs::exists(p) ? p.string() : std::string();
    }();
    return path;
}

// The program started with the long recording to open.
std::vector<std::string> ProgramWithDocumentCommand() {
    return {(g_self.parent_path() / "uPEXa").string(), LongDocument()};
}

// The program started with the sample whose Movie window shows a film, left still.
std::vector<std::string> ProgramWithMovieCommand() {
    return {(g_self.parent_path() / "uPEXa").string(),
            (g_self.parent_path().parent_path() / "share" / "uPEXa" / "Samples" / "Movies" /
             "Swinging pendulum.jsm")
                .string()};
}

std::vector<std::string> PeerCommand() {
    return {g_self.string(), kPeerOption, g_programSize};
}

std::vector<std::string> FullPeerCommand() {
    return {g_self.string(), kFullPeerOption, g_programSize};
}

// What one start gives its row, read while the program runs with its main window mapped:
// the row's measure (seconds; mebibytes count as seconds, so that the table sets memory
// against the peer's like any time) and counters beside it. False when it could not be read.
using Measure = bool (*)(pid_t pid, Clock::time_point begin, const Start& start, double& value,
                         benchmark::UserCounters& counters);

// The time until the main window was mapped; the resident memory then goes with it.
bool TimeToWindow(pid_t, Clock::time_point, const Start& start, double& value,
                  benchmark::UserCounters& counters) {
    value = start.seconds;
    counters["resident_mib"] = start.residentMiB;
    return true;
}

// The resident memory when the main window was mapped.
bool MemoryAtWindow(pid_t, Clock::time_point, const Start& start, double& value, benchmark::UserCounters&) {
    value = start.residentMiB;
    return true;
}

// The resident memory a second after the start (or when the main window mapped, if later).
bool MemoryAfterASecond(pid_t pid, Clock::time_point begin, const Start&, double& value,
                        benchmark::UserCounters&) {
    std::this_thread::sleep_until(begin + std::chrono::seconds(1));
    value = ResidentMiB(pid);
    return value > 0;
}

// The processor time used at rest from 2 s to 10 s after the start, with the times its
// threads were woken then.
bool ProcessorTimeAtRest(pid_t pid, Clock::time_point begin, const Start&, double& value,
                         benchmark::UserCounters& counters) {
    std::this_thread::sleep_until(begin + std::chrono::seconds(2));
    const double from = CpuSeconds(pid);
    const long long wokenFrom = Wakeups(pid);
    std::this_thread::sleep_until(begin + std::chrono::seconds(10));
    const double to = CpuSeconds(pid);
    const long long wokenTo = Wakeups(pid);
    value = to - from;
    counters["core_share_percent"] = value / 8 * 100;
    counters["wakeups"] = static_cast<double>(wokenTo - wokenFrom);
    return from >= 0 && to >= 0 && wokenFrom >= 0 && wokenTo >= 0;
}

// The times the threads were woken from `from` to `to` seconds after the start (counted as
// seconds, so that the table sets them against the peer's like any time).
template <int from, int to>
bool WakeupsAtRest(pid_t pid, Clock::time_point begin, const Start&, double& value,
                   benchmark::UserCounters&) {
    std::this_thread::sleep_until(begin + std::chrono::seconds(from));
    const long long first = Wakeups(pid);
    std::this_thread::sleep_until(begin + std::chrono::seconds(to));
    const long long last = Wakeups(pid);
    value = static_cast<double>(last - first);
    return first >= 0 && last >= 0;
}

constexpr Measure WakeupsFrom2To10 = WakeupsAtRest<2, 10>;
constexpr Measure WakeupsFrom6To12 = WakeupsAtRest<6, 12>;

// The time from the start until the program comes to rest: the last time one of its threads
// was woken before none was for a second (read every 10 ms), so that work it puts off for a
// moment counts, and so does a timer that wakes it for little work; a program that never
// rests for a second within 30 s gives no time. The processor time used until then goes
// with it.
bool TimeToRest(pid_t pid, Clock::time_point begin, const Start&, double& value,
                benchmark::UserCounters& counters) {
    long long last = Wakeups(pid);
    auto changed = Clock::now();
    while (Clock::now() - begin < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const long long now = Wakeups(pid);
        if (now < 0)
            return false;
        if (now != last) {
            last = now;
            changed = Clock::now();
        } else if (Clock::now() - changed >= std::chrono::seconds(1)) {
            value = std::chrono::duration<double>(changed - begin).count();
            counters["cpu_seconds"] = CpuSeconds(pid);
            return true;
        }
    }
    return false;
}

// One row's side: a start of the command for each iteration, measured; the goal, when
// there is one, under the counter's name the table reads (goal, goal_seconds,
// goal_extra_seconds).
void StartRow(benchmark::State& state, std::vector<std::string> (*command)(), const char* title,
              Measure measure, const char* goalName, double goal) {
    for (auto _ : state) {
        Start start;
        double value = 0;
        benchmark::UserCounters counters;
        const Watch watch = [&](pid_t pid, Clock::time_point begin) {
            return measure(pid, begin, start, value, counters);
        };
        if (!StartOnce(command(), title, start, watch)) {
            state.SkipWithError(
                "no main window was mapped, or it could not be measured (is there a display?)");
            return;
        }
        state.SetIterationTime(value);
        for (const auto& [name, counter] : counters)
            state.counters[name] = counter;
    }
    if (goal > 0)
        state.counters[goalName] = goal;
}

int PeerMainWindow(int argc, char** argv) {
    int width = 800, height = 600;
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &width, &height);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(kPeerTitle));
    window.resize(width, height);
    window.show();
    return app.exec();
}

// The program's menus, as titles with their commands; a tab starts a shortcut.
struct PeerMenu {
    const char* title;
    std::vector<const char*> commands;
};

const std::vector<PeerMenu>& PeerMenus() {
    static const std::vector<PeerMenu> menus = {
        {"&File",
         {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...", "&Merge...", "T&humbnail...",
          nullptr, "&Print...\tCtrl+P", "Print Pre&view", "P&rint Setup...", nullptr, "E&xit"}},
        {"&Edit",
         {"&Undo\tCtrl+Z",
          "&Redo\tCtrl+Y",
          nullptr,
          "Cu&t\tCtrl+X",
          "&Copy\tCtrl+C",
          "&Paste\tCtrl+V",
          "Copy &Data",
          "Copy P&icture",
          "Sa&ve Picture",
          nullptr,
          "New &Row",
          "New Co&lumn",
          "D&uplicate...",
          "S&ort...",
          "S&earch...",
          nullptr,
          "Delete &Selection",
          "Delete &Last Item",
          "Delete Calculated Data",
          "Delete &All Data",
          nullptr,
          "C&hannels...",
          "Co&nstants...",
          "O&ptions..."}},
        {"&View",
         {"&Graph", "T&able", "C&hart", "&Model", "&Notes", nullptr, "&Control Panel", "&Digits", "&Bars",
          "&Key", nullptr, "&Tile\tCtrl+T", "&Fill Screen\tCtrl+F", "Graph &Panes\tCtrl+G",
          "&Zoom to Data\tCtrl+Q"}},
        {"&Logging",
         {"&Start",
          "S&top",
          "T&est",
          "S&napshot",
          nullptr,
          "&Virtual Logging...",
          "S&cope",
          "&Download\tCtrl+D",
          nullptr,
          "Sens&ing",
          "Ti&ming",
          "M&odelling",
          "Timin&g Set-up",
          nullptr,
          "&Interface...",
          "Inp&uts...",
          "C&alibration...",
          nullptr,
          "Times&pan...",
          "Sta&rt Condition...",
          "Control S&witch..."}},
        {"&Analysis", {"&Readings",     "&Change",     "Ra&te",
                       "&Gradient",     "A&verage",    "Rat&io",
                       "&Area",         "&Difference", "&Steps",
                       "&Interval",     nullptr,       "&Lock",
                       "&Zoom",         "Z&one",       "Cursors O&ff",
                       nullptr,         "&Formula...", "&New Formula...",
                       "Trial &Fit...", "S&mooth...",  "Ad&just Time Origin...",
                       nullptr,         "S&ettings..."}},
        {"&Help",
         {"&Help Topics\tF1", "&Quick Help", "&Welcome...", "&Online Support...", nullptr,
          "&About Vexlora Analysis..."}},
    };
    return menus;
}

// A main window of the program's make-up, written as plain Qt would have it: menus, a tool
// bar cut from the program's own picture strip, the control panel docked at the left with
// its buttons, list and fields, the digits below, the bars at the right, and a status bar.
int FullPeerMainWindow(int argc, char** argv) {
    int width = 800, height = 600;
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &width, &height);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(kFullPeerTitle));

    for (const PeerMenu& menu : PeerMenus()) {
        QMenu* popup = window.menuBar()->addMenu(QString::fromUtf8(menu.title));
        for (const char* command : menu.commands) {
            if (!command) {
                popup->addSeparator();
                continue;
            }
            const QStringList parts = QString::fromUtf8(command).split(QLatin1Char('\t'));
            QAction* action = popup->addAction(parts.front());
            if (parts.size() > 1)
                action->setShortcut(QKeySequence(parts.back()));
        }
    }

    // The program's tool bar shows fifteen of the strip's 23x20 pictures, in four groups.
    QToolBar* tools = window.addToolBar(QStringLiteral("Standard"));
    const QPixmap strip(QStringLiteral(UPEX_TOOLBAR_PICTURE));
    for (int i = 0; i < 15; ++i) {
        if (i == 4 || i == 9 || i == 12)
            tools->addSeparator();
        tools->addAction(QIcon(strip.copy(i * 23, 0, 23, 20)), QStringLiteral("Command %1").arg(i + 1));
    }

    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    auto* moves = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* move = new QToolButton;
        move->setIcon(QIcon(strip.copy((20 + i) * 23, 0, 23, 20)));
        moves->addWidget(move);
    }
    column->addLayout(moves);
    column->addWidget(new QLabel(QStringLiteral("Channels")));
    auto* channels = new QListWidget;
    channels->addItems({QStringLiteral("Item"), QStringLiteral("Data")});
    column->addWidget(channels);
    column->addWidget(new QLabel(QStringLiteral("Y reading")));
    column->addWidget(new QLineEdit);
    column->addWidget(new QLabel(QStringLiteral("Item")));
    column->addWidget(new QLineEdit);
    auto* go = new QToolButton;
    go->setIcon(QIcon(strip.copy(30 * 23, 0, 23, 20)));
    column->addWidget(go);
    column->addWidget(new QPushButton(QStringLiteral("Quick help")));
    column->addStretch();
    const auto dock = [&window](const char* title, QWidget* inside, Qt::DockWidgetArea area) {
        auto* bar = new QDockWidget(QString::fromUtf8(title));
        bar->setWidget(inside);
        window.addDockWidget(area, bar);
    };
    dock("Control panel", panel, Qt::LeftDockWidgetArea);
    dock("Digits", new QWidget, Qt::BottomDockWidgetArea);
    dock("Bars", new QWidget, Qt::RightDockWidgetArea);

    window.setCentralWidget(new QWidget);
    window.statusBar()->addPermanentWidget(new QLabel);
    window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Modelling")));
    window.statusBar()->showMessage(QStringLiteral("Ready"));

    window.resize(width, height);
    window.show();
    return app.exec();
}

} // namespace

// One row: the program and its peer, each measured from the start with `measure`, run
// once an iteration; the goal goes with the program's side. What follows the goal is added
// to both sides' settings.
#define UPEX_START_ROW(row, peerCommand, peerTitle, command, measure, unit, goalName, goal, ...)             \
    BENCHMARK_CAPTURE(StartRow, project, command, kProgramTitle, measure, goalName, goal)                    \
        ->Name(row "/project")                                                                               \
        ->Unit(unit)                                                                                         \
        ->UseManualTime()                                                                                    \
        ->Iterations(1) __VA_ARGS__;                                                                         \
    BENCHMARK_CAPTURE(StartRow, peer, peerCommand, peerTitle, measure, goalName, 0)                          \
        ->Name(row "/peer")                                                                                  \
        ->Unit(unit)                                                                                         \
        ->UseManualTime()                                                                                    \
        ->Iterations(1) __VA_ARGS__

UPEX_START_ROW("StartToMainWindow", PeerCommand, kPeerTitle, ProgramCommand, TimeToWindow,
               benchmark::kMillisecond, "goal", 0);
// The same start against a plain Qt window of the program's make-up.
UPEX_START_ROW("StartToMainWindowWithBars", FullPeerCommand, kFullPeerTitle, ProgramCommand, TimeToWindow,
               benchmark::kMillisecond, "goal", 1.5);
// The resident memory a second after the start, against the plain Qt window's: at most 1.3
// times it (a plain Qt window with the program's bars is itself about 1.2 times it).
UPEX_START_ROW("ResidentAfter1sMiB", PeerCommand, kPeerTitle, ProgramCommand, MemoryAfterASecond,
               benchmark::kSecond, "goal", 1.3);
UPEX_START_ROW("StartWithBarsResidentMiB", FullPeerCommand, kFullPeerTitle, ProgramCommand, MemoryAtWindow,
               benchmark::kSecond, "goal", 1.5);
// The program at rest after its start, with no document, against the plain Qt window: ten
// seconds a start, so three starts a side. Under 1 % of a core (0.08 s of 8 s).
UPEX_START_ROW("IdleProcessorTime2To10s", PeerCommand, kPeerTitle, ProgramCommand, ProcessorTimeAtRest,
               benchmark::kMillisecond, "goal_seconds", 0.08, ->Repetitions(3));
// ... and the times it was woken then, with no goal: the start is not over at 2 s, since the
// splash over the chooser closes itself 3 s after it shows, and its close (the window's
// unmapping, the repaint of what it covered, the one poll tick after) is counted here.
UPEX_START_ROW("IdleWakeups2To10s", PeerCommand, kPeerTitle, ProgramCommand, WakeupsFrom2To10,
               benchmark::kSecond, "goal", 0, ->Repetitions(3));
// The program at rest once the start is over, with no document and with the movie sample
// open and still: no more wake-ups than the plain Qt window, whose count is that of an
// idle toolkit (none), but for two that may come once; a timer that ticks at rest, even
// once a second, shows here.
UPEX_START_ROW("IdleWakeups6To12s", PeerCommand, kPeerTitle, ProgramCommand, WakeupsFrom6To12,
               benchmark::kSecond, "goal_extra_seconds", 2, ->Repetitions(3));
UPEX_START_ROW("IdleWakeupsWithMovie6To12s", PeerCommand, kPeerTitle, ProgramWithMovieCommand,
               WakeupsFrom6To12, benchmark::kSecond, "goal_extra_seconds", 2, ->Repetitions(3));
// A start that opens the long recording, to rest with its windows, against a start with no
// document, which comes to rest itself (no timer wakes it): at most 0.3 s more.
UPEX_START_ROW("StartWithDocument8x1MToRest", ProgramCommand, kProgramTitle, ProgramWithDocumentCommand,
               TimeToRest, benchmark::kMillisecond, "goal_extra_seconds", 0.3);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kPeerOption) == 0)
        return PeerMainWindow(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kFullPeerOption) == 0)
        return FullPeerMainWindow(argc, argv);
    std::error_code ignored;
    g_self = fs::canonical("/proc/self/exe", ignored);
    benchmark::Initialize(&argc, argv);
    Start first;
    if (StartOnce(ProgramCommand(), kProgramTitle, first) && !first.size.empty())
        g_programSize = first.size;
    benchmark::AddCustomContext("peer_window", g_programSize);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
