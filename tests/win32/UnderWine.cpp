/*
 * Tells Wine from Windows by an export that only Wine's ntdll carries.
 */
#include <windows.h>

#include "UnderWine.h"

namespace zefra::test {

bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace zefra::test
