// Measures running the machine in the real window, under X:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/measure_run [EXAMPLES_DIR]
// 1. The engine alone on the five-state busy beaver (one call, no events), for comparison.
// 2. The busy beaver loaded through "Carica" and run with "Avvia" at speed 0: the time of the
//    tick that runs the whole burst, and its rate against the engine's.
// 3. An endless fast run while another X client sends key presses and clicks on "Ferma" at
//    random moments: how long each waits until the window handles it.
// 4. A timed run at speed 1 with a 1,000-rule program whose every step takes another rule:
//    the spacing of the ticks and the cost of one step (reading the grid, the highlight).
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/program.h"
#include "ui/toolkit/application.h"
#include "ui/window/main_window.h"
#include "ui_test_support.h"

// Last: Xlib's macros (None, Expose, ...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

using namespace nastro;
using namespace nastro::ui;
using TClock = std::chrono::steady_clock;

constexpr int64_t kBusyBeaverSteps = 47'176'870;

double Ms(TClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * v.size()));
  return v[i];
}

// Times every tick of the clock, its start and how long its handler ran.
struct TTickLog {
  std::vector<TClock::time_point> Starts;
  std::vector<TClock::duration> Lengths;
  void Attach(TfrmMain& frm) {
    auto tick = frm.tmrClock.OnTimer;
    frm.tmrClock.OnTimer = [this, tick] {
      const auto start = TClock::now();
      Starts.push_back(start);
      tick();
      Lengths.push_back(TClock::now() - start);
    };
  }
};

std::unique_ptr<TfrmMain> OpenWindow(test::TScriptedDialogs& dialogs) {
  auto frm = std::make_unique<TfrmMain>(dialogs);
  frm->Show();
  test::WaitMapped(frm->Window());
  test::RunLoopUntil([&] { return !frm->tmrResize.Enabled(); }, 3000);
  frm->frmSplash().Hide();
  test::RunLoopFor(50);
  return frm;
}

void Load(TfrmMain& frm, test::TScriptedDialogs& dialogs, const std::string& program,
          const std::string& tape) {
  dialogs.FileAnswers.push_back(program);
  frm.btnLoadProgram.Click();
  dialogs.FileAnswers.push_back(tape);
  frm.btnLoadInput.Click();
}

constexpr int kRepeats = 5;

double EngineRate(const std::string& examples) {
  std::vector<double> rates;
  for (int i = 0; i < kRepeats; ++i) {
    TMachine machine;
    if (!LoadProgram(machine, examples + "/busy-beaver-5.mdt")) return 0;
    machine.SetCurrentState(machine.FInitialState);
    machine.FFastMode = true;
    const auto start = TClock::now();
    const TBurstResult r = machine.RunBurst(std::chrono::hours(1));
    rates.push_back(r.Steps / Ms(TClock::now() - start) / 1000.0);
  }
  const double rate = Percentile(rates, 50);
  std::printf(
      "engine alone:        busy beaver, %lld steps, median of %d runs %.0f M steps/s "
      "(%.1f ms)\n",
      static_cast<long long>(kBusyBeaverSteps), kRepeats, rate, kBusyBeaverSteps / rate / 1000.0);
  return rate;
}

void BusyBeaver(const std::string& examples, double engineRate) {
  test::TScriptedDialogs dialogs;
  Application().SetDialogs(&dialogs);
  auto frm = OpenWindow(dialogs);
  Load(*frm, dialogs, examples + "/busy-beaver-5.mdt", examples + "/blank.dat");
  frm->cmbSpeed.SetItemIndex(0);
  std::vector<double> bursts, halts;
  TTickLog log;
  log.Attach(*frm);
  for (int i = 0; i < kRepeats; ++i) {
    log.Starts.clear();
    log.Lengths.clear();
    frm->btnReset.Click();
    frm->btnStart.Click();
    test::RunLoopUntil([&] { return !frm->tmrClock.Enabled(); }, 60000);
    const bool halted = frm->lblState.Caption() == "H" && frm->lblState.Color() == clOrange;
    if (log.Lengths.size() != 2 || !halted) {
      std::printf("busy beaver: did not halt as it should (%zu ticks)\n", log.Lengths.size());
      return;
    }
    bursts.push_back(Ms(log.Lengths[0]));
    halts.push_back(Ms(log.Starts[1] - log.Starts[0]) - Ms(log.Lengths[0]));
  }
  const double ms = Percentile(bursts, 50);
  const double rate = kBusyBeaverSteps / ms / 1000.0;
  std::printf(
      "window, speed 0:     busy beaver burst, median of %d runs %.1f ms (max %.1f), "
      "%.0f M steps/s, %.0f %% of the engine; halt marked %.0f ms after the burst "
      "ended\n",
      kRepeats, ms, Percentile(bursts, 100), rate, 100.0 * rate / engineRate,
      Percentile(halts, 50));
  frm.reset();
  Application().SetDialogs(nullptr);
}

// Another X client: sends a key press or a click at random moments, noting when.
struct TSender {
  Window Toplevel = 0, Button = 0;
  int ButtonX = 0, ButtonY = 0;
  int Count = 200;
  std::mutex Lock;
  std::vector<TClock::time_point> KeysSent, ClicksSent;
  std::atomic<bool> Done{false};

  void Run(const char* displayName) {
    Display* d = XOpenDisplay(displayName);
    if (d == nullptr) {
      Done = true;
      return;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(5, 25);
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    for (int i = 0; i < Count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
      XEvent e{};
      const bool click = i % 2 == 1;
      if (click) {
        e.xbutton.type = ButtonPress;
        e.xbutton.window = Button;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.x = ButtonX;
        e.xbutton.y = ButtonY;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
      } else {
        e.xkey.type = KeyPress;
        e.xkey.window = Toplevel;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.keycode = shift;
        e.xkey.same_screen = True;
      }
      {
        std::lock_guard<std::mutex> guard(Lock);
        (click ? ClicksSent : KeysSent).push_back(TClock::now());
      }
      XSendEvent(d, e.xany.window, True, click ? ButtonPressMask : KeyPressMask, &e);
      XFlush(d);
      // Let go again, so that nothing stays pressed.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (click) {
        e.xbutton.type = ButtonRelease;
        e.xbutton.state = Button1Mask;
        XSendEvent(d, e.xany.window, True, ButtonReleaseMask, &e);
      } else {
        e.xkey.type = KeyRelease;
        XSendEvent(d, e.xany.window, True, KeyReleaseMask, &e);
      }
      XFlush(d);
    }
    XCloseDisplay(d);
    Done = true;
  }
};

struct TReceived {
  std::vector<TClock::time_point> Keys, Clicks;
};

gboolean KeySeen(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (event->type == GDK_KEY_PRESS) static_cast<TReceived*>(data)->Keys.push_back(TClock::now());
  return FALSE;
}

gboolean ClickSeen(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type == GDK_BUTTON_PRESS)
    static_cast<TReceived*>(data)->Clicks.push_back(TClock::now());
  return FALSE;
}

void Responsiveness() {
  test::TScriptedDialogs dialogs;
  Application().SetDialogs(&dialogs);
  auto frm = OpenWindow(dialogs);
  // Never halts: walks right over blank cells, round and round the tape.
  const std::string file = std::filesystem::temp_directory_path() / "nastro-measure-walker.mdt";
  std::ofstream(file) << "(A,_,A,_,>)\n";
  const std::string blank = std::filesystem::temp_directory_path() / "nastro-measure-blank.dat";
  std::ofstream(blank) << "_\n";
  Load(*frm, dialogs, file, blank);

  TReceived received;
  g_signal_connect(frm->Window(), "key-press-event", G_CALLBACK(KeySeen), &received);
  GtkWidget* button = frm->btnStop.Widget();
  g_signal_connect(button, "button-press-event", G_CALLBACK(ClickSeen), &received);

  TTickLog log;
  log.Attach(*frm);
  TSender sender;
  sender.Toplevel = GDK_WINDOW_XID(frm->Window()->window);
  sender.Button = GDK_WINDOW_XID(GTK_BUTTON(button)->event_window);
  sender.ButtonX = button->allocation.width / 2;
  sender.ButtonY = button->allocation.height / 2;
  // The burst never ends by itself: once the sender is done, closing the window ends it.
  bool burstWentOn = false;
  std::function<bool()> watch = [&] {
    if (!sender.Done) return true;
    burstWentOn = log.Lengths.empty() && !log.Starts.empty();  // "Ferma" alone does not end it
    frm->OnClose();
    return false;
  };
  g_timeout_add(
      5, [](gpointer w) -> gboolean { return (*static_cast<std::function<bool()>*>(w))(); },
      &watch);
  frm->cmbSpeed.SetItemIndex(0);
  frm->btnStart.Click();
  // The sender starts once the burst runs; its events are handled by the burst's own rounds.
  std::thread thread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sender.Run(gdk_display_get_name(gdk_display_get_default()));
  });
  test::RunLoopUntil([&] { return !log.Lengths.empty(); }, 60000);
  thread.join();
  const bool burstGoesOn = burstWentOn && log.Starts.size() == 1;

  auto waits = [](const std::vector<TClock::time_point>& sent,
                  const std::vector<TClock::time_point>& seen) {
    std::vector<double> out;
    for (size_t i = 0; i < std::min(sent.size(), seen.size()); ++i)
      out.push_back(Ms(seen[i] - sent[i]));
    return out;
  };
  const std::vector<double> keys = waits(sender.KeysSent, received.Keys);
  const std::vector<double> clicks = waits(sender.ClicksSent, received.Clicks);
  std::vector<double> all = keys;
  all.insert(all.end(), clicks.begin(), clicks.end());
  std::printf(
      "endless fast run:    %zu/%zu key presses and %zu/%zu clicks handled during one "
      "burst (burst still running: %s)\n",
      received.Keys.size(), sender.KeysSent.size(), received.Clicks.size(),
      sender.ClicksSent.size(), burstGoesOn ? "yes" : "no");
  std::printf(
      "                     wait until handled: median %.2f ms, 99th percentile %.2f ms, "
      "max %.2f ms\n",
      Percentile(all, 50), Percentile(all, 99), Percentile(all, 100));
  frm.reset();
  Application().SetDialogs(nullptr);
  std::filesystem::remove(file);
  std::filesystem::remove(blank);
}

void TimedRunWithManyRules() {
  test::TScriptedDialogs dialogs;
  Application().SetDialogs(&dialogs);
  auto frm = OpenWindow(dialogs);
  // 1,000 rules in a ring: every step takes the next rule, so the mark moves every tick.
  const std::string file = std::filesystem::temp_directory_path() / "nastro-measure-ring.mdt";
  {
    std::ofstream out(file);
    for (int i = 0; i < 1000; ++i) out << "(s" << i << ",_,s" << (i + 1) % 1000 << ",_,>)\n";
  }
  const std::string blank = std::filesystem::temp_directory_path() / "nastro-measure-blank.dat";
  std::ofstream(blank) << "_\n";
  Load(*frm, dialogs, file, blank);
  TTickLog log;
  log.Attach(*frm);
  frm->cmbSpeed.SetItemIndex(1);
  const auto start = TClock::now();
  frm->btnStart.Click();
  test::RunLoopUntil([&] { return log.Starts.size() >= 16; }, 10000);
  frm->btnStop.Click();
  std::vector<double> gaps, steps;
  for (size_t i = 1; i < log.Starts.size(); ++i)
    gaps.push_back(Ms(log.Starts[i] - log.Starts[i - 1]));
  for (auto d : log.Lengths) steps.push_back(Ms(d));
  std::printf(
      "speed 1, 1000 rules: first tick after %.1f ms; ticks every %.1f ms (min %.1f, max "
      "%.1f) over %zu ticks; one step costs %.2f ms (max %.2f); state %s\n",
      log.Starts.empty() ? 0.0 : Ms(log.Starts[0] - start), Percentile(gaps, 50),
      Percentile(gaps, 0), Percentile(gaps, 100), gaps.size(), Percentile(steps, 50),
      Percentile(steps, 100), frm->lblState.Caption().c_str());
  frm.reset();
  Application().SetDialogs(nullptr);
  std::filesystem::remove(file);
  std::filesystem::remove(blank);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const std::string examples = argc > 1 ? argv[1] : NASTRO_EXAMPLES_DIR;
  const double engineRate = EngineRate(examples);
  BusyBeaver(examples, engineRate);
  Responsiveness();
  TimedRunWithManyRules();
  return 0;
}
