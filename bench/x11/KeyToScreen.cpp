// brellonwick-key-to-screen: how long a key takes to reach the screen of a program running on an
// X server, and how long a program takes from its start to its first text pixels. Keys are sent
// with XTest and the screen is read back with XGetImage, as a writer's eye would see it.
//
//   brellonwick-key-to-screen keys --name TITLE [--pairs N] [--pause MS]
//       Types a letter then BackSpace, N times (200), into the window whose title holds TITLE and
//       which has the keyboard, and prints the median and 99th percentile of the time from each
//       key to the first change of the pixels around the caret.
//   brellonwick-key-to-screen start --name TITLE [--timeout S] -- PROGRAM [ARGUMENT…]
//       Starts the program and prints the time until the middle of its window titled TITLE shows
//       text; the program is then ended.
//   brellonwick-key-to-screen shown --name TITLE [--timeout S]
//       Waits until the middle of the window titled TITLE shows text.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A region's pixels as the server holds them, one 32-bit value a pixel.
using Pixels = std::vector<unsigned long>;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "brellonwick-key-to-screen: %s\n", message.c_str());
    std::exit(1);
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void sleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A window that is gone or not mapped yet answers a request with an error; the poll tries again.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

std::string titleOf(Display* display, Window window)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The first viewable window below root whose title holds name, depth first.
std::optional<Window> windowNamed(Display* display, Window root, const std::string& name)
{
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (titleOf(display, children[i]).find(name) != std::string::npos && isViewable(display, children[i]))
            found = children[i];
        else
            found = windowNamed(display, children[i], name);
    }
    if (children)
        XFree(children);
    return found;
}

Window waitForWindow(Display* display, const std::string& name, double timeoutMilliseconds)
{
    const Clock::time_point start = Clock::now();
    while (millisecondsSince(start) < timeoutMilliseconds) {
        if (const auto window = windowNamed(display, DefaultRootWindow(display), name))
            return *window;
        sleepMilliseconds(1);
    }
    fail("no window titled \"" + name + "\" appeared");
}

// The window's rectangle on the screen, or nothing while it has none.
std::optional<Region> screenRegion(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Region{x, y, attributes.width, attributes.height};
}

// What the screen shows in the region (the root window's pixels, whoever draws them).
std::optional<Pixels> grab(Display* display, const Region& region)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), region.x, region.y, unsigned(region.width),
        unsigned(region.height), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    Pixels pixels(size_t(region.width) * size_t(region.height));
    if (image->bits_per_pixel == 32) {
        for (int row = 0; row < region.height; ++row) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(image->data + row * image->bytes_per_line);
            std::copy(line, line + region.width, pixels.begin() + ptrdiff_t(row) * region.width);
        }
    } else {
        for (int row = 0; row < region.height; ++row)
            for (int column = 0; column < region.width; ++column)
                pixels[size_t(row) * size_t(region.width) + size_t(column)] = XGetPixel(image, column, row);
    }
    XDestroyImage(image);
    return pixels;
}

Pixels mustGrab(Display* display, const Region& region)
{
    auto pixels = grab(display, region);
    if (!pixels)
        fail("cannot read the screen");
    return *pixels;
}

void press(Display* display, KeyCode key)
{
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
}

// Where a key changed the window: the top of the band of rows with the most changed pixels (the
// status line may change too, in a band of its own), padded a little and kept inside the window.
Region changedRegion(const Region& window, const std::vector<bool>& changedPixels)
{
    struct Band {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        long changed = 0;
    };
    std::vector<Band> bands;
    constexpr int gap = 8;
    for (int row = 0; row < window.height; ++row) {
        int left = -1;
        int right = -1;
        long changed = 0;
        for (int column = 0; column < window.width; ++column) {
            const size_t at = size_t(row) * size_t(window.width) + size_t(column);
            if (!changedPixels[at])
                continue;
            if (left < 0)
                left = column;
            right = column;
            ++changed;
        }
        if (!changed)
            continue;
        if (bands.empty() || row - bands.back().bottom > gap)
            bands.push_back({row, row, left, right, 0});
        Band& band = bands.back();
        band.bottom = row;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        band.changed += changed;
    }
    if (bands.empty())
        fail("the key changed nothing in the window: does it have the keyboard?");
    const Band& band = *std::max_element(
        bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.changed < b.changed; });
    // A key changes its own line and may wrap the lines below it again: the caret's line is the
    // band's top, and a region no taller than a line or two is read back fastest.
    constexpr int pad = 4;
    constexpr int tallest = 48;
    const int left = std::max(band.left - pad, 0);
    const int top = std::max(band.top - pad, 0);
    const int right = std::min(band.right + pad, window.width - 1);
    const int bottom = std::min({band.bottom + pad, top + tallest - 1, window.height - 1});
    return {window.x + left, window.y + top, right - left + 1, bottom - top + 1};
}

double percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, size_t(std::ceil(fraction * double(samples.size()))) - 1);
    return samples[at];
}

struct Arguments {
    std::string mode;
    std::string name;
    int pairs = 200;
    int pauseMilliseconds = 40;
    double timeoutSeconds = 30;
    std::vector<char*> program;
};

Arguments parse(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: brellonwick-key-to-screen keys --name TITLE [--pairs N] [--pause MS]\n"
             "       brellonwick-key-to-screen start --name TITLE [--timeout S] -- PROGRAM [ARGUMENT...]\n"
             "       brellonwick-key-to-screen shown --name TITLE [--timeout S]");
    Arguments arguments;
    arguments.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(option + " needs a value");
            return argv[++i];
        };
        if (option == "--name")
            arguments.name = value();
        else if (option == "--pairs")
            arguments.pairs = std::max(1, std::atoi(value().c_str()));
        else if (option == "--pause")
            arguments.pauseMilliseconds = std::max(0, std::atoi(value().c_str()));
        else if (option == "--timeout")
            arguments.timeoutSeconds = std::atof(value().c_str());
        else if (option == "--") {
            arguments.program.assign(argv + i + 1, argv + argc);
            break;
        } else
            fail("unknown option " + option);
    }
    if (arguments.name.empty())
        fail("--name TITLE is needed");
    if (arguments.mode == "start" && arguments.program.empty())
        fail("start needs -- PROGRAM");
    if (arguments.mode != "keys" && arguments.mode != "start" && arguments.mode != "shown")
        fail("the mode is keys, start or shown");
    arguments.program.push_back(nullptr);
    return arguments;
}

// A key a letter, the next BackSpace, each timed from its sending until the caret's region shows
// something else. A key the screen never answers within two seconds counts as missed.
int measureKeys(Display* display, const Arguments& arguments)
{
    const Window window = waitForWindow(display, arguments.name, arguments.timeoutSeconds * 1000);
    const auto whole = screenRegion(display, window);
    if (!whole)
        fail("the window has no place on the screen");
    const KeyCode letter = XKeysymToKeycode(display, XK_x);
    const KeyCode backSpace = XKeysymToKeycode(display, XK_BackSpace);

    // The caret's region is where both of two letters typed and taken back changed the window:
    // what changes once meanwhile (a toolbar filling in, a status line) is left out.
    std::vector<bool> changed;
    for (int pair = 0; pair < 2; ++pair) {
        press(display, letter);
        sleepMilliseconds(400);
        const Pixels typed = mustGrab(display, *whole);
        press(display, backSpace);
        sleepMilliseconds(400);
        const Pixels taken = mustGrab(display, *whole);
        changed.resize(typed.size(), true);
        for (size_t at = 0; at < typed.size(); ++at)
            changed[at] = changed[at] && typed[at] != taken[at];
    }
    const Region caret = changedRegion(*whole, changed);

    std::vector<double> samples;
    int missed = 0;
    for (int key = 0; key < 2 * arguments.pairs; ++key) {
        sleepMilliseconds(arguments.pauseMilliseconds);
        const Pixels shown = mustGrab(display, caret);
        const Clock::time_point sent = Clock::now();
        press(display, key % 2 == 0 ? letter : backSpace);
        bool answered = false;
        while (millisecondsSince(sent) < 2000) {
            const auto now = grab(display, caret);
            if (now && *now != shown) {
                answered = true;
                break;
            }
        }
        if (answered) {
            samples.push_back(millisecondsSince(sent));
            continue;
        }
        // Keys that go somewhere else (a dialog that came up) are not measured for minutes.
        if (++missed >= 5 && samples.empty())
            fail("the screen answered none of the first keys around " + std::to_string(caret.width) + "x"
                + std::to_string(caret.height) + "+" + std::to_string(caret.x) + "+" + std::to_string(caret.y));
    }
    if (samples.empty())
        fail("the screen answered no key");
    std::printf("keys %zu median %.2f ms p99 %.2f ms max %.2f ms missed %d region %dx%d+%d+%d\n", samples.size(),
        percentile(samples, 0.5), percentile(samples, 0.99), percentile(samples, 1.0), missed, caret.width,
        caret.height, caret.x, caret.y);
    return missed ? 2 : 0;
}

// Text has been drawn when enough pixels of the region, but not most, stand well apart from its
// commonest colour (the page).
bool showsText(const Pixels& pixels)
{
    std::vector<unsigned long> sorted = pixels;
    std::sort(sorted.begin(), sorted.end());
    unsigned long page = sorted.front();
    size_t best = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (j - i > best) {
            best = j - i;
            page = sorted[i];
        }
        i = j;
    }
    const auto channel = [](unsigned long pixel, int shift) { return int((pixel >> shift) & 0xff); };
    long ink = 0;
    for (const unsigned long pixel : pixels) {
        const int distance = std::abs(channel(pixel, 16) - channel(page, 16))
            + std::abs(channel(pixel, 8) - channel(page, 8)) + std::abs(channel(pixel, 0) - channel(page, 0));
        if (distance > 240)
            ++ink;
    }
    // A window drawn only in part stands apart from the screen behind it over a large area.
    return ink >= 100 && ink < long(pixels.size()) * 3 / 10;
}

// The middle of the window: the page's text, not the menus, the toolbar or the status line.
Region middleOf(const Region& window)
{
    return {window.x + window.width / 4, window.y + window.height * 3 / 10, window.width / 2, window.height * 2 / 5};
}

// Waits until the window's middle shows text; answers the milliseconds since start, or nothing.
std::optional<double> waitForText(Display* display, Window window, Clock::time_point start, double timeoutMilliseconds)
{
    while (millisecondsSince(start) < timeoutMilliseconds) {
        const auto region = screenRegion(display, window);
        const auto pixels = region ? grab(display, middleOf(*region)) : std::nullopt;
        if (pixels && showsText(*pixels))
            return millisecondsSince(start);
        sleepMilliseconds(1);
    }
    return std::nullopt;
}

int waitForShownText(Display* display, const Arguments& arguments)
{
    const Clock::time_point start = Clock::now();
    const Window window = waitForWindow(display, arguments.name, arguments.timeoutSeconds * 1000);
    if (!waitForText(display, window, start, arguments.timeoutSeconds * 1000))
        fail("the window showed no text in time");
    return 0;
}

int measureStart(Display* display, const Arguments& arguments)
{
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0)
        fail("cannot start the program");
    if (child == 0) {
        // What the program prints would mix with the figures.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(arguments.program.front(), arguments.program.data());
        _exit(127);
    }
    const auto stop = [&] {
        kill(child, SIGTERM);
        // A program that asks something on its way out is not waited for.
        for (int tenth = 0; tenth < 50; ++tenth) {
            if (waitpid(child, nullptr, WNOHANG) == child)
                return;
            sleepMilliseconds(100);
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    };
    const Window window = waitForWindow(display, arguments.name, arguments.timeoutSeconds * 1000);
    const double mapped = millisecondsSince(start);
    const auto shown = waitForText(display, window, start, arguments.timeoutSeconds * 1000);
    stop();
    if (!shown)
        fail("the window showed no text in time");
    std::printf("start window %.1f ms first text %.1f ms\n", mapped, *shown);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Arguments arguments = parse(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the display");
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        fail("the X server has no XTest extension");
    XSetErrorHandler(ignoreErrors);
    const int result = arguments.mode == "keys" ? measureKeys(display, arguments)
        : arguments.mode == "start"             ? measureStart(display, arguments)
                                                : waitForShownText(display, arguments);
    XCloseDisplay(display);
    return result;
}
