/*
 * Turns Ctrl-C and Ctrl-Break into a manual-reset event that callers wait on through Descriptor
 * and consume with Take. The handler reaches the event through g_event, which the constructor sets
 * and the destructor clears.
 */
#include <windows.h>

#include "InterruptSignal.h"

namespace zefra::cli {

namespace {

HANDLE g_event = nullptr;

// Runs on a thread of its own that the system starts for each Ctrl-C or Ctrl-Break.
BOOL WINAPI OnControl(DWORD type) {
  // Other events, or a press with no live event, return FALSE so that the next handler in the
  // chain deals with them.
  if ((type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) || !g_event) return FALSE;
  SetEvent(g_event);
  return TRUE;
}

}  // namespace

InterruptSignal::InterruptSignal() {
  event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event_) return;
  g_event = static_cast<HANDLE>(event_);
  installed_ = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}

InterruptSignal::~InterruptSignal() {
  if (installed_) SetConsoleCtrlHandler(OnControl, FALSE);
  g_event = nullptr;
  if (event_) CloseHandle(static_cast<HANDLE>(event_));
}

int InterruptSignal::Descriptor() const {
  return event_ ? HandleToLong(static_cast<HANDLE>(event_)) : -1;
}

bool InterruptSignal::Take() {
  if (!event_) return false;
  if (WaitForSingleObject(static_cast<HANDLE>(event_), 0) != WAIT_OBJECT_0) return false;
  ResetEvent(static_cast<HANDLE>(event_));
  return true;
}

}  // namespace zefra::cli
