// Start-up of the window program: the time from exec to its main window being mapped on
// the X server, and its resident memory a moment later. Runs it several times; prints each
// run and the medians.
//   measure_startup PROGRAM [RUNS] [SETTLE_MS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string WindowTitle(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  // Reads the title as UTF8_STRING, at most 1024 32-bit units (4 KiB); a window without that
  // property gives an empty title.
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return title;
}

// Scans the child's /proc status for the line starting "VmRSS:"; atol skips the spaces and stops
// at " kB", so "VmRSS:   51200 kB" gives 51200. Gives -1 when no such line is read.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Returning 0 lets Xlib go on past errors such as BadWindow, when a window is destroyed before its
// title is read.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}  // windows may vanish meanwhile

// With an even count this takes the upper of the two middle values: four values give v[2].
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: measure_startup PROGRAM [RUNS] [SETTLE_MS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
  const int settleMs = argc > 3 ? std::atoi(argv[3]) : 1000;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "measure_startup: no display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(d);
  // Top-level windows of every client are children of the root, so their MapNotify events arrive
  // on this connection.
  XSelectInput(d, root, SubstructureNotifyMask);
  // Makes sure the event selection is in effect before the first child starts.
  XSync(d, False);

  std::vector<double> times, memory;
  for (int run = 0; run < runs; ++run) {
    // Drops events left over from the last run, so an old MapNotify cannot end this run's wait.
    while (XPending(d) > 0) {
      XEvent drop;
      XNextEvent(d, &drop);
    }
    // Taken before fork, so the time includes fork and exec.
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      execl(argv[1], argv[1], static_cast<char*>(nullptr));
      _exit(127);
    }
    double mappedMs = -1;
    // Polls with 200 µs sleeps, which bounds the timing's resolution, and gives up after 10 s.
    while (mappedMs < 0 && Clock::now() - t0 < std::chrono::seconds(10)) {
      if (XPending(d) == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      XEvent e;
      XNextEvent(d, &e);
      // Only a window whose title begins with this text counts; other windows mapped meanwhile are
      // passed over.
      if (e.type == MapNotify &&
          WindowTitle(d, e.xmap.window).rfind("Turing Machine Simulator", 0) == 0)
        mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rss = ResidentKiB(pid);
    // Reaping the child here leaves no zombie and keeps each run apart from the next.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (mappedMs < 0) {
      std::fprintf(stderr, "run %d: the main window never appeared\n", run + 1);
      return 1;
    }
    times.push_back(mappedMs);
    memory.push_back(rss / 1024.0);
    std::printf("run %2d: main window mapped after %6.1f ms, resident %5.1f MB\n", run + 1,
                mappedMs, rss / 1024.0);
  }
  std::printf("median: %.1f ms to the main window, %.1f MB resident %d ms later\n", Median(times),
              Median(memory), settleMs);
  XCloseDisplay(d);
  return 0;
}
