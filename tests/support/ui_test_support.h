// Shared by the window tests: a private X server per test process, running the real
// event loop for a while, and dialogs answered by script.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/toolkit/dialogs.h"

namespace nastro::ui::test {

// Runs the event loop for this long, handling everything that falls due.
void RunLoopFor(int milliseconds);
// Runs the event loop until done() holds or the time is up; returns done().
bool RunLoopUntil(const std::function<bool()>& done, int timeoutMilliseconds);
// Milliseconds on a monotonic clock.
double NowMs();

// Waits until the window is on the screen with its final size and painted.
bool WaitMapped(GtkWidget* window, int timeoutMilliseconds = 3000);

// 0xRRGGBB of a point of a window as it is on the screen (window coordinates).
uint32_t ScreenPixel(GtkWidget* window, int x, int y);

// A double click of the first button at a point of a window (real X events), then the
// events it causes are handled.
void DoubleClick(GdkWindow* window, int x, int y);

// Position of a top-level window in the X stacking order, bottom first; -1 if absent.
int StackIndex(GtkWidget* window);

class TScriptedDialogs : public TDialogs {
 public:
  struct TMessage {
    std::string Text, Caption;
    int Flags;
  };
  std::deque<int> MessageAnswers;
  std::deque<std::optional<std::string>> FileAnswers;

  std::vector<TMessage> Messages;
  std::vector<TFileDialogOptions> OpenAsked, SaveAsked;
  std::vector<std::string> Urls;

  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    Messages.push_back({text, caption, flags});
    if (MessageAnswers.empty()) throw std::logic_error("unexpected message box: " + text);
    const int answer = MessageAnswers.front();
    MessageAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> OpenFile(const TFileDialogOptions& options) override {
    OpenAsked.push_back(options);
    return NextFile();
  }
  std::optional<std::string> SaveFile(const TFileDialogOptions& options) override {
    SaveAsked.push_back(options);
    return NextFile();
  }
  void OpenUrl(const std::string& url) override { Urls.push_back(url); }

 private:
  std::optional<std::string> NextFile() {
    if (FileAnswers.empty()) throw std::logic_error("unexpected file dialog");
    auto answer = FileAnswers.front();
    FileAnswers.pop_front();
    return answer;
  }
};

}  // namespace nastro::ui::test
