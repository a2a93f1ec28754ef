// Starts a program on the X display and measures it from outside, the same
// way for every program: the time from launch until its window is mapped and
// first drawn, its peak resident memory at that moment, and optionally the
// time from pressing help > contents until the help window is drawn and from
// pressing print until the print scheduler has the document in its spool.
// It drives the program from the keyboard only, so it needs to know no
// control's place.
//
//   launch_probe [options] -- PROGRAM [ARGS...]
//     --title TEXT          the window to wait for (its title)
//     --help-title TEXT     then press Alt+H, C and wait for this window
//     --print-to DIR        then Tab to print, press Space and wait for a
//                           document file in this print spool
//
// Prints one line of key=value pairs: launch_ms (drawn), map_ms (mapped),
// rss_kb, width, height and, when asked for, help_ms and print_ms.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Patience = std::chrono::seconds(30);
constexpr auto Settle = std::chrono::milliseconds(400);

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "launch_probe: %s\n", why.c_str());
    std::exit(2);
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Options {
    std::string title;
    std::string helpTitle;
    std::string spool;
    std::vector<char*> command;
};

Options ReadOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Die("missing value after " + arg);
            return argv[++i];
        };
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--title") {
            options.title = value();
        } else if (arg == "--help-title") {
            options.helpTitle = value();
        } else if (arg == "--print-to") {
            options.spool = value();
        } else {
            Die("unknown option " + arg);
        }
    }
    for (; i < argc; ++i)
        options.command.push_back(argv[i]);
    options.command.push_back(nullptr);
    if (options.title.empty() || options.command.size() < 2)
        Die("usage: launch_probe --title TEXT [options] -- PROGRAM [ARGS...]");
    if (!options.spool.empty() && options.helpTitle.empty())
        Die("--print-to needs --help-title");
    return options;
}

class XSession {
public:
    XSession() {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            Die("cannot open the display");
        root_ = DefaultRootWindow(display_);
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error))
            Die("the display has no DAMAGE extension");
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(display_, &error, &error, &major, &minor))
            Die("the display has no XTEST extension");
        XSelectInput(display_, root_, SubstructureNotifyMask);
        // Every drawing on the screen, to tell when a window got its first paint.
        damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
        XSync(display_, False);
    }
    ~XSession() {
        XDamageDestroy(display_, damage_);
        XCloseDisplay(display_);
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    struct Shown {
        ::Window window;
        int x, y, width, height;
        Clock::time_point mapped;
    };

    // Waits until a top-level window with this title is mapped and drawn into.
    std::optional<Shown> WaitForWindow(const std::string& title, Clock::time_point deadline) {
        std::optional<Shown> mapped;
        while (true) {
            XEvent event;
            if (!NextEvent(event, deadline))
                return std::nullopt;
            if (event.type == MapNotify && event.xmap.event == root_ && !mapped) {
                if (Title(event.xmap.window) == title) {
                    XWindowAttributes attributes;
                    XGetWindowAttributes(display_, event.xmap.window, &attributes);
                    mapped = Shown{event.xmap.window, attributes.x,      attributes.y,
                                   attributes.width,  attributes.height, Clock::now()};
                }
            } else if (event.type == damageEvent_ + XDamageNotify && mapped) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (DrawsInto(damage.area, *mapped))
                    return mapped;
            }
        }
    }

    // Lets the program go on drawing and reading for a while.
    void Drain(Clock::duration duration) {
        const auto until = Clock::now() + duration;
        XEvent event;
        while (NextEvent(event, until)) {
        }
    }

    void Focus(::Window window) {
        XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
    }

    void Key(KeySym symbol, bool press) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), press ? True : False, 0);
        XFlush(display_);
    }

    void Tap(KeySym symbol) {
        Key(symbol, true);
        Key(symbol, false);
    }

    int Fd() const { return ConnectionNumber(display_); }

private:
    static bool DrawsInto(const XRectangle& area, const Shown& window) {
        return area.x < window.x + window.width && area.x + area.width > window.x &&
               area.y < window.y + window.height && area.y + area.height > window.y;
    }

    std::string Title(::Window window) {
        char* name = nullptr;
        std::string title;
        if (XFetchName(display_, window, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    bool NextEvent(XEvent& event, Clock::time_point deadline) {
        while (!XPending(display_)) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1,
                 static_cast<int>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) +
                     1);
        }
        XNextEvent(display_, &event);
        return true;
    }

    ::Display* display_ = nullptr;
    ::Window root_ = 0;
    int damageEvent_ = 0;
    Damage damage_ = 0;
};

long PeakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Waits for the scheduler to have a document of a job: a spool file "d...".
bool WaitForSpooledDocument(int inotify, Clock::time_point deadline) {
    alignas(inotify_event) char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd fd{inotify, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0)
            continue;
        const ssize_t length = read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && event->name[0] == 'd')
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    XSession display;

    int inotify = -1;
    if (!options.spool.empty()) {
        inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify < 0 ||
            inotify_add_watch(inotify, options.spool.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
            Die("cannot watch " + options.spool);
    }

    const auto launched = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        Die("fork failed");
    if (pid == 0) {
        close(display.Fd());
        execvp(options.command[0], options.command.data());
        std::perror("launch_probe: exec");
        _exit(127);
    }

    std::ostringstream result;
    int status = 0;
    const auto shown = display.WaitForWindow(options.title, launched + Patience);
    if (shown) {
        const auto visible = Clock::now();
        // The peak so far: what it took to put the window on the screen.
        const long residentKb = PeakResidentKb(pid);
        result << "launch_ms=" << Milliseconds(visible - launched)
               << " map_ms=" << Milliseconds(shown->mapped - launched) << " rss_kb=" << residentKb
               << " width=" << shown->width << " height=" << shown->height;

        std::optional<XSession::Shown> help;
        if (!options.helpTitle.empty()) {
            display.Drain(Settle);
            display.Focus(shown->window);
            display.Key(XK_Alt_L, true);
            display.Tap(XK_h);
            display.Key(XK_Alt_L, false);
            display.Drain(std::chrono::milliseconds(300)); // the menu opens
            const auto pressed = Clock::now();
            display.Key(XK_c, true);
            help = display.WaitForWindow(options.helpTitle, pressed + Patience);
            display.Key(XK_c, false);
            if (help)
                result << " help_ms=" << Milliseconds(Clock::now() - pressed);
            else
                result << " help_ms=failed";
        }
        if (help && !options.spool.empty()) {
            // The topic list has the focus; print follows it in the tab order.
            display.Drain(Settle);
            display.Focus(help->window);
            display.Tap(XK_Tab);
            display.Drain(std::chrono::milliseconds(100));
            const auto pressed = Clock::now();
            display.Tap(XK_space);
            if (WaitForSpooledDocument(inotify, pressed + Patience))
                result << " print_ms=" << Milliseconds(Clock::now() - pressed);
            else
                result << " print_ms=failed";
            display.Drain(std::chrono::milliseconds(200));
        }
    } else {
        result << "launch_ms=failed";
    }

    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    std::printf("%s\n", result.str().c_str());
    return shown ? 0 : 1;
}
