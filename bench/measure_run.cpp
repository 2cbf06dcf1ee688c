// Measures running the machine in the real window, under X:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/measure_run [EXAMPLES_DIR]
// 1. The engine alone on the five-state busy beaver (one call, no events), for comparison.
// 2. The busy beaver loaded through "Carica" and run with "Avvia" at speed 0: the time of the
//    tick that runs the whole burst, and its rate against the engine's; run as the window runs
//    it (loop check and history on) and, in the same process, with both off.
// 3. After that run: "Indietro" pressed at several depths, "Vai al passo" to random steps, and
//    the history's memory.
// 4. An endless fast run while another X client sends key presses and clicks on the "Vai al
//    passo" box at random moments: how long each waits until the window handles it.
// 5. A timed run at speed 1 with a 1,000-rule program whose every step takes another rule:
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
#include "main_window_probe.h"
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

// One busy beaver run per repeat at speed 0; the median burst in ms, or 0 if it went wrong.
double BusyBeaverBursts(TfrmMain& frm, double& haltMs) {
  std::vector<double> bursts, halts;
  TTickLog log;
  const auto tick = frm.tmrClock.OnTimer;
  log.Attach(frm);
  struct TRestore {
    TfrmMain& Frm;
    std::function<void()> Tick;
    ~TRestore() { Frm.tmrClock.OnTimer = Tick; }
  } restore{frm, tick};
  for (int i = 0; i < kRepeats; ++i) {
    log.Starts.clear();
    log.Lengths.clear();
    frm.btnReset.Click();
    frm.btnStart.Click();
    test::RunLoopUntil([&] { return !frm.tmrClock.Enabled(); }, 60000);
    const bool halted = frm.lblState.Caption() == "H" && frm.lblState.Color() == clOrange;
    if (log.Lengths.size() != 2 || !halted) {
      std::printf("busy beaver: did not halt as it should (%zu ticks, state %s, %lld steps)\n",
                  log.Lengths.size(), frm.lblState.Caption().c_str(),
                  static_cast<long long>(TfrmMainProbe::Machine(frm).Steps()));
      return 0;
    }
    bursts.push_back(Ms(log.Lengths[0]));
    halts.push_back(Ms(log.Starts[1] - log.Starts[0]) - Ms(log.Lengths[0]));
  }
  haltMs = Percentile(halts, 50);
  return Percentile(bursts, 50);
}

void BusyBeaver(const std::string& examples, double engineRate) {
  test::TScriptedDialogs dialogs;
  Application().SetDialogs(&dialogs);
  auto frm = OpenWindow(dialogs);
  Load(*frm, dialogs, examples + "/busy-beaver-5.mdt", examples + "/blank.dat");
  frm->cmbSpeed.SetItemIndex(0);
  TMachine& machine = TfrmMainProbe::Machine(*frm);
  // Without the loop check and (nearly) without history: one checkpoint at the start only.
  machine.SetLoopCheck(false);
  machine.SetHistorySpacing(int64_t{1} << 60, 320);
  double haltPlain = 0, haltFull = 0;
  const double plain = BusyBeaverBursts(*frm, haltPlain);
  // As the window runs it.
  machine.SetLoopCheck(true);
  machine.SetHistorySpacing(int64_t{1} << 22, 320);
  const double full = BusyBeaverBursts(*frm, haltFull);
  if (plain == 0 || full == 0) return;
  const auto rate = [](double ms) { return kBusyBeaverSteps / ms / 1000.0; };
  std::printf(
      "window, speed 0:     busy beaver burst, median of %d runs: %.1f ms, %.0f M steps/s "
      "(%.0f %% of the engine) without loop check and history; %.1f ms, %.0f M steps/s with "
      "them: %.1f %% of the speed without; halt marked %.0f ms after the burst ended\n",
      kRepeats, plain, rate(plain), 100.0 * rate(plain) / engineRate, full, rate(full),
      100.0 * plain / full, haltFull);

  // Going back through the history of that run.
  const int64_t top = machine.Steps();
  std::vector<double> backs;
  std::mt19937_64 random(11);
  for (int i = 0; i < 40; ++i) {
    // Half the presses at the end of the run, half from a random depth.
    if (i % 2 == 1) machine.GoToStep(1 + static_cast<int64_t>(random() % top));
    const auto start = TClock::now();
    frm->btnBack.Click();
    backs.push_back(Ms(TClock::now() - start));
    if (i % 2 == 0) machine.GoToStep(top);
  }
  // The engine's share: the same presses without the window's redraw.
  std::vector<double> engineBacks;
  for (int i = 0; i < 40; ++i) {
    machine.GoToStep(i % 2 == 1 ? 1 + static_cast<int64_t>(random() % top) : top);
    const auto start = TClock::now();
    machine.StepBack();
    engineBacks.push_back(Ms(TClock::now() - start));
  }
  std::vector<double> jumps;
  for (int i = 0; i < 40; ++i) {
    frm->edtGoToStep.SetText(std::to_string(random() % (top + 1)));
    int key = 13;
    const auto start = TClock::now();
    frm->edtGoToStep.OnKeyDown(key, 0);
    jumps.push_back(Ms(TClock::now() - start));
  }
  std::printf(
      "history:             %.1f MB for %lld steps; \"Indietro\" (40 presses, at the end and "
      "at random depths) median %.1f ms, max %.1f ms; \"Vai al passo\" to 40 random steps "
      "median %.1f ms, max %.1f ms (each with the window's redraw of tape, mark and labels); "
      "the engine's StepBack alone median %.1f ms, max %.1f ms\n",
      machine.HistoryBytes() / 1048576.0, static_cast<long long>(top), Percentile(backs, 50),
      Percentile(backs, 100), Percentile(jumps, 50), Percentile(jumps, 100),
      Percentile(engineBacks, 50), Percentile(engineBacks, 100));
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
  // Never halts and never loops: marks cell 0, then walks round and round the tape adding one
  // to a binary number after the mark at every round.
  const std::string file = std::filesystem::temp_directory_path() / "nastro-measure-walker.mdt";
  std::ofstream(file) << "(S,_,A,M,>)\n(A,_,A,_,>)\n(A,1,A,1,>)\n(A,M,C,M,>)\n(C,1,C,_,>)\n"
                         "(C,_,A,1,>)\n";
  const std::string blank = std::filesystem::temp_directory_path() / "nastro-measure-blank.dat";
  std::ofstream(blank) << "_\n";
  Load(*frm, dialogs, file, blank);

  TReceived received;
  g_signal_connect(frm->Window(), "key-press-event", G_CALLBACK(KeySeen), &received);
  // Clicks go to the "Vai al passo" box, which only takes the focus ("Ferma" would end the run).
  GtkWidget* button = frm->edtGoToStep.Widget();
  g_signal_connect(button, "button-press-event", G_CALLBACK(ClickSeen), &received);

  TTickLog log;
  log.Attach(*frm);
  TSender sender;
  sender.Toplevel = GDK_WINDOW_XID(frm->Window()->window);
  sender.Button = GDK_WINDOW_XID(GTK_ENTRY(button)->text_area);
  sender.ButtonX = 10;
  sender.ButtonY = 5;
  // The burst never ends by itself: once the sender is done, closing the window ends it.
  bool burstWentOn = false;
  std::function<bool()> watch = [&] {
    if (!sender.Done) return true;
    burstWentOn = log.Lengths.empty() && !log.Starts.empty();  // the keys and clicks do not end it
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
