// The application's own operations: run the event loop, process pending events once,
// sleep, end the program, and report a failure that leaves an event handler.
#pragma once

#include <exception>
#include <new>
#include <string>

namespace nastro::ui {

class TDialogs;

class TApplication {
 public:
  // Every event waiting now is handled; returns when none is left.
  void ProcessMessages();
  void Sleep(int milliseconds);
  // Waits until the display has carried out every request sent so far, so that what they
  // cause (a window appearing, its exposure) is among the pending events.
  void Sync();
  void Run();        // the event loop, until Terminate
  void Terminate();  // leaves the event loop, if one runs

  // The general error report: a modal message box with the failure's text.
  void ShowException(const std::string& message);

  // Where modal questions go; the GTK dialogs unless set.
  TDialogs& Dialogs();
  void SetDialogs(TDialogs* dialogs) { FDialogs = dialogs; }

 private:
  TDialogs* FDialogs = nullptr;
};

TApplication& Application();

// Runs an event handler; a failure that leaves it goes to the general error report
// instead of unwinding into GTK's C code.
template <typename F>
void Guarded(F&& handler) noexcept {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    // Its own text is English and says nothing to a student.
    Application().ShowException("Impossibile completare il comando: memoria insufficiente.");
  } catch (const std::exception& e) {
    Application().ShowException(e.what());
  } catch (...) {
    Application().ShowException("Errore sconosciuto");
  }
}

}  // namespace nastro::ui
