/*
 * Implements each telephony operation by looking up the TAPI function of that name in TAPI32.DLL
 * at call time and calling it with the Windows signature. Handles returned by lineInitialize,
 * lineOpen and lineMakeCall are stored in handles_, and the engine receives their 1-based
 * position. Every operation that takes a handle turns the engine's number back into the pointer
 * through Handle before calling. A missing library or function gives LINEERR_OPERATIONUNAVAIL.
 * Record buffers go to the service as the pointer from LineBuffer::Data().
 */
#include <windows.h>

#include "discovery/Win32Telephony.h"

namespace zefra {

namespace {

// The service's handles (HLINEAPP, HLINE, HCALL) and its callback, as TAPI declares them.
using TapiHandle = void*;
using Callback = void(CALLBACK*)(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR);

// The program does not follow the service's messages.
void CALLBACK IgnoreMessage(DWORD, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

}  // namespace

// A failed load leaves library_ null, so Function returns null for every name and each operation
// reports the operation unavailable.
Win32Telephony::Win32Telephony() : library_(LoadLibraryW(L"TAPI32.DLL")) {}

Win32Telephony::~Win32Telephony() {
  if (library_) FreeLibrary(static_cast<HMODULE>(library_));
}

void* Win32Telephony::Function(const char* name) const {
  return library_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library_), name))
                  : nullptr;
}

// Each stored handle gets the next number: the first is 1, the second 2, so 0 stays free for a
// null handle. Numbers are never reused and the vector only grows, even after lineClose or
// lineShutdown, and the same pointer stored twice gets two numbers.
uint32_t Win32Telephony::Number(void* handle) {
  if (!handle) return 0;
  handles_.push_back(handle);
  return static_cast<uint32_t>(handles_.size());
}

// Any number outside 1..size, including 0, becomes a null handle that is passed to the service as
// it is.
void* Win32Telephony::Handle(uint32_t number) const {
  return number >= 1 && number <= handles_.size() ? handles_[number - 1] : nullptr;
}

// Calls the service's function of that name with the given signature, or answers
// LINEERR_OPERATIONUNAVAIL when the library lacks it.
#define ZEFRA_TAPI_CALL(name, signature, ...)                                   \
  do {                                                                          \
    auto fn = reinterpret_cast<LONG(WINAPI*) signature>(Function(name));        \
    return fn ? static_cast<int32_t>(fn(__VA_ARGS__)) : LINEERR_OPERATIONUNAVAIL; \
  } while (0)

int32_t Win32Telephony::lineInitialize(HLINEAPP* lphLineApp, const std::string& appName,
                                       uint32_t* lpdwNumDevs) {
  auto fn = reinterpret_cast<LONG(WINAPI*)(TapiHandle*, HINSTANCE, Callback, LPCSTR, LPDWORD)>(
      Function("lineInitialize"));
  if (!fn) return LINEERR_OPERATIONUNAVAIL;
  TapiHandle app = nullptr;
  DWORD devices = 0;
  // GetModuleHandleW(nullptr) is the running program's instance, and IgnoreMessage is the
  // callback. The outputs are written only when the call returns 0.
  const LONG r = fn(&app, GetModuleHandleW(nullptr), IgnoreMessage, appName.c_str(), &devices);
  if (r == 0) {
    *lphLineApp = Number(app);
    *lpdwNumDevs = devices;
  }
  return r;
}

int32_t Win32Telephony::lineGetProviderList(uint32_t dwAPIVersion, LineBuffer& providerList) {
  // The macro returns from the enclosing function, so it has to be the method's last statement.
  ZEFRA_TAPI_CALL("lineGetProviderList", (DWORD, void*), dwAPIVersion, providerList.Data());
}

int32_t Win32Telephony::lineGetDevCaps(HLINEAPP hLineApp, uint32_t dwDeviceID,
                                       uint32_t dwAPIVersion, uint32_t dwExtVersion,
                                       LineBuffer& devCaps) {
  ZEFRA_TAPI_CALL("lineGetDevCaps", (TapiHandle, DWORD, DWORD, DWORD, void*), Handle(hLineApp),
                  dwDeviceID, dwAPIVersion, dwExtVersion, devCaps.Data());
}

int32_t Win32Telephony::lineOpen(HLINEAPP hLineApp, uint32_t dwDeviceID, HLINE* lphLine,
                                 uint32_t dwAPIVersion, uint32_t dwExtVersion,
                                 uintptr_t dwCallbackInstance, uint32_t dwPrivileges,
                                 uint32_t dwMediaModes, const LINECALLPARAMS* params) {
  using LineOpen = LONG(WINAPI*)(TapiHandle, DWORD, TapiHandle*, DWORD, DWORD, DWORD_PTR, DWORD,
                                 DWORD, const void*);
  auto fn = reinterpret_cast<LineOpen>(Function("lineOpen"));
  if (!fn) return LINEERR_OPERATIONUNAVAIL;
  TapiHandle line = nullptr;
  // dwCallbackInstance passes through unchanged; params goes to the service as an untyped pointer,
  // null included.
  const LONG r = fn(Handle(hLineApp), dwDeviceID, &line, dwAPIVersion, dwExtVersion,
                    dwCallbackInstance, dwPrivileges, dwMediaModes, params);
  if (r == 0) *lphLine = Number(line);
  return r;
}

int32_t Win32Telephony::lineGetLineDevStatus(HLINE hLine, LineBuffer& lineDevStatus) {
  ZEFRA_TAPI_CALL("lineGetLineDevStatus", (TapiHandle, void*), Handle(hLine),
                  lineDevStatus.Data());
}

int32_t Win32Telephony::lineMakeCall(HLINE hLine, HCALL* lphCall, const char* destAddress,
                                     uint32_t dwCountryCode, const LINECALLPARAMS* params) {
  auto fn = reinterpret_cast<LONG(WINAPI*)(TapiHandle, TapiHandle*, LPCSTR, DWORD, const void*)>(
      Function("lineMakeCall"));
  if (!fn) return LINEERR_OPERATIONUNAVAIL;
  TapiHandle call = nullptr;
  const LONG r = fn(Handle(hLine), &call, destAddress, dwCountryCode, params);
  // The call handle is filled when the request is accepted (a request id of 0 or more).
  if (r >= 0) *lphCall = Number(call);
  return r;
}

int32_t Win32Telephony::lineGetID(HLINE hLine, uint32_t dwAddressID, HCALL hCall,
                                  uint32_t dwSelect, LineBuffer& deviceID,
                                  const std::string& deviceClass) {
  // Both hLine and hCall go through Handle, so a call number of 0, as in a selection by line,
  // reaches the service as a null call handle.
  ZEFRA_TAPI_CALL("lineGetID", (TapiHandle, DWORD, TapiHandle, DWORD, void*, LPCSTR),
                  Handle(hLine), dwAddressID, Handle(hCall), dwSelect, deviceID.Data(),
                  deviceClass.c_str());
}

int32_t Win32Telephony::lineDrop(HCALL hCall, const char* userUserInfo, uint32_t dwSize) {
  ZEFRA_TAPI_CALL("lineDrop", (TapiHandle, LPCSTR, DWORD), Handle(hCall), userUserInfo, dwSize);
}

int32_t Win32Telephony::lineClose(HLINE hLine) {
  ZEFRA_TAPI_CALL("lineClose", (TapiHandle), Handle(hLine));
}

int32_t Win32Telephony::lineShutdown(HLINEAPP hLineApp) {
  ZEFRA_TAPI_CALL("lineShutdown", (TapiHandle), Handle(hLineApp));
}

}  // namespace zefra
