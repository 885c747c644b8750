/*
 * Each line* override records the call as text in `calls` (the operation, plus the device and the
 * version in hex where the call takes them) and keeps the arguments tests check. It then asks
 * Failure for a scripted error code. A nonzero code is returned without reaching
 * DeviceListTelephony; otherwise the call passes on to it. Line and UnnamedLine build the entries
 * tests put in `devices`, Count tallies recorded calls, and ProviderFiles names as many provider
 * files as providerCount.
 */
#include "FakeTelephony.h"

#include <algorithm>
#include <cstdio>

namespace zefra::test {
namespace {

// Lowercase hex with a 0x prefix and no padding, e.g. 65539 gives "0x10003". Sixteen characters
// hold "0xffffffff" and its terminator.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", v);
  return text;
}

}  // namespace

LineDevice FakeTelephony::Line(std::string name, std::string port) {
  LineDevice d;
  d.name = std::move(name);
  d.portName = std::move(port);
  return d;
}

// Clears hasName, so the device has no name at all. Line instead sets a name, possibly an empty
// one, and leaves hasName at its default.
LineDevice FakeTelephony::UnnamedLine(std::string port) {
  LineDevice d;
  d.hasName = false;
  d.portName = std::move(port);
  return d;
}

// A record counts when it equals op or starts with op followed by a space. Count("lineOpen")
// counts "lineOpen 2 v=0x10003", and Count("lineOpen 2") counts only opens of device 2.
// Count("lineGet") counts none of "lineGetID x" or "lineGetDevCaps 0 ...", since no record starts
// with "lineGet ".
int FakeTelephony::Count(const std::string& op) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
    return c == op || c.rfind(op + " ", 0) == 0;
  }));
}

// A failure set for all devices (device -1) is checked first and wins over one for the given
// device. After Fail("lineOpen", E) and Fail("lineOpen", F, 2), lineOpen on device 2 answers E. 0
// means no failure.
int32_t FakeTelephony::Failure(const std::string& op, int device) const {
  auto any = failures_.find({op, -1});
  if (any != failures_.end()) return any->second;
  auto one = failures_.find({op, device});
  return one != failures_.end() ? one->second : 0;
}

// Names run fakeprov0.tsp, fakeprov1.tsp and so on. A providerCount of 0 or less gives an empty
// list.
std::vector<std::string> FakeTelephony::ProviderFiles() const {
  std::vector<std::string> files;
  for (int i = 0; i < providerCount; ++i) files.push_back("fakeprov" + std::to_string(i) + ".tsp");
  return files;
}

int32_t FakeTelephony::lineInitialize(HLINEAPP* app, const std::string& name,
                                      uint32_t* numDevs) {
  // The call and appName are recorded before the failure check, so a failed call still shows in
  // `calls`.
  calls.push_back("lineInitialize");
  appName = name;
  if (int32_t e = Failure("lineInitialize")) return e;
  return DeviceListTelephony::lineInitialize(app, name, numDevs);
}

int32_t FakeTelephony::lineGetProviderList(uint32_t version, LineBuffer& list) {
  calls.push_back("lineGetProviderList " + Hex(version));
  // One size is appended per call, failed ones included. A caller that retries with a bigger
  // buffer leaves each size in order.
  providerBufferSizes.push_back(list.TotalSize());
  if (int32_t e = Failure("lineGetProviderList")) return e;
  return DeviceListTelephony::lineGetProviderList(version, list);
}

int32_t FakeTelephony::lineGetDevCaps(HLINEAPP app, uint32_t device, uint32_t version,
                                      uint32_t ext, LineBuffer& caps) {
  calls.push_back("lineGetDevCaps " + std::to_string(device) + " v=" + Hex(version));
  devCapsBufferSizes.push_back(caps.TotalSize());
  // The device number lets a failure set with Fail(op, code, device) hit one line only.
  if (int32_t e = Failure("lineGetDevCaps", static_cast<int>(device))) return e;
  return DeviceListTelephony::lineGetDevCaps(app, device, version, ext, caps);
}

int32_t FakeTelephony::lineOpen(HLINEAPP app, uint32_t device, HLINE* line, uint32_t version,
                                uint32_t ext, uintptr_t instance, uint32_t privs,
                                uint32_t modes, const LINECALLPARAMS* params) {
  calls.push_back("lineOpen " + std::to_string(device) + " v=" + Hex(version));
  privileges.push_back(privs);
  mediaModes.push_back(modes);
  callbackInstances.push_back(instance);
  // callParams keeps a copy of the last non-null params passed to lineOpen or lineMakeCall. A null
  // pointer leaves the earlier copy in place.
  openedWithParams.push_back(params != nullptr);
  if (params) callParams = *params;
  if (int32_t e = Failure("lineOpen", static_cast<int>(device))) return e;
  return DeviceListTelephony::lineOpen(app, device, line, version, ext, instance, privs, modes,
                                       params);
}

int32_t FakeTelephony::lineGetLineDevStatus(HLINE line, LineBuffer& status) {
  calls.push_back("lineGetLineDevStatus");
  if (int32_t e = Failure("lineGetLineDevStatus")) return e;
  return DeviceListTelephony::lineGetLineDevStatus(line, status);
}

int32_t FakeTelephony::lineMakeCall(HLINE line, HCALL* call, const char* dest, uint32_t country,
                                    const LINECALLPARAMS* params) {
  // Only whether a destination was given is recorded, not its text.
  calls.push_back(std::string("lineMakeCall") + (dest ? " dest" : ""));
  if (params) callParams = *params;
  if (int32_t e = Failure("lineMakeCall")) return e;
  return DeviceListTelephony::lineMakeCall(line, call, dest, country, params);
}

int32_t FakeTelephony::lineGetID(HLINE line, uint32_t address, HCALL call, uint32_t select,
                                 LineBuffer& id, const std::string& deviceClass) {
  calls.push_back("lineGetID " + deviceClass);
  // deviceClasses keeps each class in call order, failed calls included.
  deviceClasses.push_back(deviceClass);
  if (int32_t e = Failure("lineGetID")) return e;
  return DeviceListTelephony::lineGetID(line, address, call, select, id, deviceClass);
}

int32_t FakeTelephony::lineDrop(HCALL call, const char* info, uint32_t size) {
  calls.push_back("lineDrop");
  if (int32_t e = Failure("lineDrop")) return e;
  return DeviceListTelephony::lineDrop(call, info, size);
}

int32_t FakeTelephony::lineClose(HLINE line) {
  calls.push_back("lineClose");
  if (int32_t e = Failure("lineClose")) return e;
  return DeviceListTelephony::lineClose(line);
}

int32_t FakeTelephony::lineShutdown(HLINEAPP app) {
  calls.push_back("lineShutdown");
  if (int32_t e = Failure("lineShutdown")) return e;
  return DeviceListTelephony::lineShutdown(app);
}

}  // namespace zefra::test
