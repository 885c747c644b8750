/*
 * Implements the line operations over per-application device lists. lineInitialize stores a fresh
 * copy of the subclass's devices under a new application handle. lineOpen and lineMakeCall hand
 * out line and call handles from one counter, and the query calls fill caller-owned LineBuffer
 * records through FillRecord. Three maps hold all state: apps_ owns each application's device
 * list, lines_ ties a line to its application and device index, and calls_ ties a call to its
 * line. Calls follow initialize, open, then call; lineClose and lineShutdown free lines and their
 * calls through ReleaseLine.
 */
#include "discovery/DeviceListTelephony.h"

namespace zefra {
namespace {

// Both bounds are inclusive, so with the default range both kTapiVersion13 and kTapiVersion14
// pass.
bool VersionAccepted(const LineDevice& d, uint32_t version) {
  return version >= d.lowestApiVersion && version <= d.highestApiVersion;
}

// Sets the needed and used sizes of a record whose fixed head is fixedSize bytes and whose
// string area holds `strings`; writes the strings behind the head when they fit.
bool FillRecord(LineBuffer& buf, uint32_t fixedSize, const std::string& strings) {
  // Word 1 always gets the full need so the caller knows how far to grow. For example, a 24-byte
  // head with 15 string bytes needs 39; a 32-byte buffer then gets used size 24, no strings, and
  // false.
  const uint32_t needed = fixedSize + static_cast<uint32_t>(strings.size());
  buf.SetWord(1, needed);
  if (needed > buf.TotalSize()) {
    buf.SetWord(2, fixedSize);
    return false;
  }
  buf.PutBytes(fixedSize, strings);
  buf.SetWord(2, needed);
  return true;
}

// Packs a value as its four bytes in host order, the layout SetWord writes, so it can be spliced
// into a string area.
std::string Word(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

int32_t DeviceListTelephony::lineInitialize(HLINEAPP* lphLineApp, const std::string& appName,
                                            uint32_t* lpdwNumDevs) {
  // An empty name is refused before any devices are loaded, so no handle is consumed.
  if (appName.empty()) return LINEERR_INVALAPPNAME;
  std::vector<LineDevice> devices;
  // A LoadDevices failure returns its own code with nothing stored.
  if (int32_t err = LoadDevices(devices)) return err;
  // Applications, lines and calls all draw from this one counter starting at 0x101, so handles of
  // the three kinds do not repeat one another.
  const HLINEAPP app = nextHandle_++;
  *lpdwNumDevs = static_cast<uint32_t>(devices.size());
  // Each application keeps its own copy, so devices loaded later leave an earlier application's
  // list unchanged.
  apps_[app] = std::move(devices);
  *lphLineApp = app;
  return 0;
}

int32_t DeviceListTelephony::lineGetProviderList(uint32_t dwAPIVersion, LineBuffer& buf) {
  if (dwAPIVersion < kTapiVersion13 || dwAPIVersion > kTapiVersion14)
    return LINEERR_INCOMPATIBLEAPIVERSION;
  if (buf.TotalSize() < ProviderList::kFixedSize) return LINEERR_STRUCTURETOOSMALL;
  const std::vector<std::string> files = ProviderFiles();
  const uint32_t n = static_cast<uint32_t>(files.size());
  // The name strings start right after the entry table. With two providers, the table ends at 24 +
  // 2 * 12 = 48.
  const uint32_t tableEnd = ProviderList::kFixedSize + n * ProviderList::kEntrySize;
  std::string entries, names;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t nameOffset = tableEnd + static_cast<uint32_t>(names.size());
    // Each entry holds a 1-based id, the name size including its terminator, and an offset from
    // the record start. For "a.tsp" and "bb.tsp" this gives {1, 6, 48} and {2, 7, 54}, and 61
    // bytes are needed.
    entries += Word(i + 1) + Word(static_cast<uint32_t>(files[i].size() + 1)) + Word(nameOffset);
    names += files[i] + '\0';
  }
  // The count, size and offset words are set only when everything fit. Otherwise the caller sees
  // just the needed size with a 0 result, grows the buffer and asks again.
  if (FillRecord(buf, ProviderList::kFixedSize, entries + names)) {
    buf.SetWord(ProviderList::kNumProviders, n);
    buf.SetWord(ProviderList::kProviderListSize, static_cast<uint32_t>(entries.size()));
    buf.SetWord(ProviderList::kProviderListOffset, ProviderList::kFixedSize);
  }
  return 0;
}

int32_t DeviceListTelephony::lineGetDevCaps(HLINEAPP hLineApp, uint32_t dwDeviceID,
                                            uint32_t dwAPIVersion, uint32_t dwExtVersion,
                                            LineBuffer& buf) {
  auto app = apps_.find(hLineApp);
  if (app == apps_.end()) return LINEERR_INVALAPPHANDLE;
  // The device id is an index into this application's own list.
  if (dwDeviceID >= app->second.size()) return LINEERR_BADDEVICEID;
  const LineDevice& d = app->second[dwDeviceID];
  if (!VersionAccepted(d, dwAPIVersion)) return LINEERR_INCOMPATIBLEAPIVERSION;
  if (dwExtVersion != 0) return LINEERR_INCOMPATIBLEEXTVERSION;
  if (buf.TotalSize() < DevCaps::kFixedSize) return LINEERR_STRUCTURETOOSMALL;
  // The name carries its terminator. A device without a name adds no string bytes.
  const std::string name = d.hasName ? d.name + '\0' : std::string();
  const bool filled = FillRecord(buf, DevCaps::kFixedSize, name);
  // The name words stay 0 both for an unnamed device and when the buffer was too small for the
  // name.
  const bool named = filled && d.hasName;
  buf.SetWord(DevCaps::kLineNameSize, named ? static_cast<uint32_t>(name.size()) : 0);
  buf.SetWord(DevCaps::kLineNameOffset, named ? DevCaps::kFixedSize : 0);
  // The fixed words are written even when the strings did not fit, because the head's size was
  // checked against the buffer above.
  buf.SetWord(DevCaps::kStringFormat, STRINGFORMAT_ASCII);
  // Permanent ids are 1-based: device 0 reports 1.
  buf.SetWord(DevCaps::kPermanentLineId, dwDeviceID + 1);
  buf.SetWord(DevCaps::kNumAddresses, 1);
  buf.SetWord(DevCaps::kBearerModes, LINEBEARERMODE_PASSTHROUGH);
  buf.SetWord(DevCaps::kMediaModes, LINEMEDIAMODE_DATAMODEM);
  return 0;
}

int32_t DeviceListTelephony::lineOpen(HLINEAPP hLineApp, uint32_t dwDeviceID, HLINE* lphLine,
                                      uint32_t dwAPIVersion, uint32_t dwExtVersion, uintptr_t,
                                      uint32_t dwPrivileges, uint32_t,
                                      const LINECALLPARAMS* params) {
  auto app = apps_.find(hLineApp);
  if (app == apps_.end()) return LINEERR_INVALAPPHANDLE;
  if (dwDeviceID >= app->second.size()) return LINEERR_BADDEVICEID;
  if (!VersionAccepted(app->second[dwDeviceID], dwAPIVersion))
    return LINEERR_INCOMPATIBLEAPIVERSION;
  if (dwExtVersion != 0) return LINEERR_INCOMPATIBLEEXTVERSION;
  if (dwPrivileges == 0) return LINEERR_INVALPRIVSELECT;
  // Parameters are optional, but when given they must declare at least the full 112-byte record.
  if (params && params->dwTotalSize < sizeof(LINECALLPARAMS)) return LINEERR_INVALCALLPARAMS;
  const HLINE line = nextHandle_++;
  // Opening the same device again gives a second, independent line handle.
  lines_[line] = {hLineApp, dwDeviceID};
  *lphLine = line;
  return 0;
}

int32_t DeviceListTelephony::lineGetLineDevStatus(HLINE hLine, LineBuffer& buf) {
  if (!lines_.count(hLine)) return LINEERR_INVALLINEHANDLE;
  if (buf.TotalSize() < DevStatus::kFixedSize) return LINEERR_STRUCTURETOOSMALL;
  // With no strings, both the needed and used words become the fixed size.
  FillRecord(buf, DevStatus::kFixedSize, {});
  uint32_t activeCalls = 0;
  // Only calls made on this line count toward its active calls.
  for (const auto& call : calls_) activeCalls += call.second == hLine;
  buf.SetWord(DevStatus::kNumOpens, 1);
  buf.SetWord(DevStatus::kOpenMediaModes, LINEMEDIAMODE_DATAMODEM);
  buf.SetWord(DevStatus::kNumActiveCalls, activeCalls);
  return 0;
}

int32_t DeviceListTelephony::lineMakeCall(HLINE hLine, HCALL* lphCall, const char*, uint32_t,
                                          const LINECALLPARAMS* params) {
  if (!lines_.count(hLine)) return LINEERR_INVALLINEHANDLE;
  if (params && params->dwTotalSize < sizeof(LINECALLPARAMS)) return LINEERR_INVALCALLPARAMS;
  const HCALL call = nextHandle_++;
  calls_[call] = hLine;
  *lphCall = call;
  // Success is a positive request id counting up from 1 rather than 0, so callers treat any
  // non-negative result as success.
  return nextRequest_++;
}

int32_t DeviceListTelephony::lineGetID(HLINE hLine, uint32_t, HCALL, uint32_t dwSelect,
                                       LineBuffer& buf, const std::string& deviceClass) {
  // Only line selection is served; the address id and call handle are ignored.
  if (dwSelect != LINECALLSELECT_LINE) return LINEERR_INVALCALLSELECT;
  const LineDevice* d = DeviceOf(hLine);
  if (!d) return LINEERR_INVALLINEHANDLE;
  if (buf.TotalSize() < VarString::kFixedSize) return LINEERR_STRUCTURETOOSMALL;
  std::string answer;
  uint32_t format = STRINGFORMAT_ASCII;
  if (deviceClass == kClassPortName) {
    if (d->portName.empty()) return LINEERR_OPERATIONFAILED;
    answer = d->portName + '\0';
  } else if (deviceClass == kClassDataModem) {
    // The data-modem class is answered only by devices that lend a port.
    if (!d->lentPort) return LINEERR_INVALDEVICECLASS;
    // The lent port's handle comes first, the device's name behind it.
    answer = Word(hLine) + d->name + '\0';
    format = STRINGFORMAT_BINARY;
  } else {
    return LINEERR_INVALDEVICECLASS;
  }
  const bool filled = FillRecord(buf, VarString::kFixedSize, answer);
  buf.SetWord(VarString::kStringFormat, format);
  // The format word is always set, but size and offset are 0 unless the answer fit.
  buf.SetWord(VarString::kStringSize, filled ? static_cast<uint32_t>(answer.size()) : 0);
  buf.SetWord(VarString::kStringOffset, filled ? VarString::kFixedSize : 0);
  return 0;
}

int32_t DeviceListTelephony::lineDrop(HCALL hCall, const char*, uint32_t) {
  // erase returns 0 for an unknown call. A dropped call shares the request-id counter with
  // lineMakeCall.
  if (!calls_.erase(hCall)) return LINEERR_INVALCALLHANDLE;
  return nextRequest_++;
}

int32_t DeviceListTelephony::lineClose(HLINE hLine) {
  if (!lines_.count(hLine)) return LINEERR_INVALLINEHANDLE;
  ReleaseLine(hLine);
  return 0;
}

int32_t DeviceListTelephony::lineShutdown(HLINEAPP hLineApp) {
  if (!apps_.erase(hLineApp)) return LINEERR_INVALAPPHANDLE;
  // Shutting down releases whatever the application still held.
  std::vector<HLINE> held;
  // Held lines are collected first because ReleaseLine erases from lines_, which would invalidate
  // this loop's iterator.
  for (const auto& line : lines_)
    if (line.second.app == hLineApp) held.push_back(line.first);
  for (HLINE line : held) ReleaseLine(line);
  return 0;
}

void DeviceListTelephony::ReleaseLine(HLINE hLine) {
  lines_.erase(hLine);
  // Erasing through the returned iterator keeps the walk valid while calls of this line are
  // removed.
  for (auto it = calls_.begin(); it != calls_.end();)
    it = it->second == hLine ? calls_.erase(it) : std::next(it);
}

PortHandle DeviceListTelephony::LentPort(uint32_t handle) {
  // The handle is read as a line handle, the value lineGetID puts at the front of a data-modem
  // answer. The result is null when the line is unknown or lends no port.
  const LineDevice* d = DeviceOf(handle);
  return d ? d->lentPort : nullptr;
}

const LineDevice* DeviceListTelephony::DeviceOf(HLINE hLine) const {
  auto line = lines_.find(hLine);
  if (line == lines_.end()) return nullptr;
  auto app = apps_.find(line->second.app);
  // Returns null once the line's application was shut down or its index lies outside the list. The
  // pointer stays valid only while that application's entry exists.
  if (app == apps_.end() || line->second.device >= app->second.size()) return nullptr;
  return &app->second[line->second.device];
}

}  // namespace zefra
