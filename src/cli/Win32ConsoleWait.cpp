#include <windows.h>

#include "ConsoleWait.h"
#include "core/Platform.h"

namespace zefra::cli {

namespace {

bool Ready(int descriptor) {
  return descriptor != -1 && WaitForSingleObject(LongToHandle(descriptor), 0) == WAIT_OBJECT_0;
}

}  // namespace

void WaitForInterruptOrPort(int interrupt, int port, uint64_t timeoutUs) {
  platform::HoldFineTimer();
  HANDLE handles[2];
  DWORD n = 0;
  if (interrupt != -1) handles[n++] = LongToHandle(interrupt);
  if (port != -1) handles[n++] = LongToHandle(port);
  const uint64_t ms = (timeoutUs + 999u) / 1000u;
  const DWORD wait = ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
  if (n == 0) Sleep(wait);
  else WaitForMultipleObjects(n, handles, FALSE, wait);
}

int ReadInputByte(int interrupt, char& c) {
  if (Ready(interrupt)) return -1;
  DWORD got = 0;
  BOOL ok;
  do {  // a line typed on the console ends in CR LF
    ok = ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr);
  } while (ok && got == 1 && c == '\r');
  if (ok && got == 1) return 1;
  // Ctrl-C ends a console read early; its handler runs on a thread of its own and may not
  // have set the event yet.
  if (interrupt != -1 &&
      WaitForSingleObject(LongToHandle(interrupt), 200) == WAIT_OBJECT_0)
    return -1;
  return 0;
}

}  // namespace zefra::cli
