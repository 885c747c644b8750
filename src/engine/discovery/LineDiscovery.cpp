/*
 * Lists the telephony service's line devices into the document and reaches the port behind a
 * chosen line. EnumerateModemLines initializes the service, fetches the provider list, and calls
 * ReadLineDeviceInfo for each line up to kMaxPorts. ReadLineDeviceInfo reads the line's
 * capabilities, opens it briefly and stores its label. The service is shut down when enumeration
 * ends. OpenLineComPort initializes again, opens the line with the version remembered per line,
 * makes a call, and asks lineGetID for a port name or a lent port. A lent port keeps its line and
 * call in the document until ReleaseLine returns them.
 */
#include "discovery/LineDiscovery.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/AppState.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"

namespace zefra {

LineDiscovery::LineDiscovery(EngineContext& ctx)
    : LineDiscovery(ctx.doc, ctx.app, ctx.ui, ctx.telephony) {}

LineDiscovery::LineDiscovery(CZefraDoc& doc, AppState& app, FrontEnd& ui, Telephony& telephony)
    : doc_(doc), app_(app), ui_(ui), tapi_(telephony) {}

void LineDiscovery::Report(const char* format, int32_t code) {
  char text[160];
  // The format must carry exactly one %s for the error's name; snprintf cuts longer text at 160
  // bytes.
  std::snprintf(text, sizeof text, format, LineErrorText(code).c_str());
  StandardMessage(ui_, text);
}

void LineDiscovery::ShutdownService() {
  tapi_.lineShutdown(m_hLineApp);
  // Zeroing the handle keeps later code from using an application that no longer exists.
  m_hLineApp = 0;
}

bool LineDiscovery::GetProviderList() {
  int32_t err = tapi_.lineGetProviderList(kTapiVersion14, m_providerList);
  // The loop repeats only while calls succeed but report a larger need. For example, if 3000 bytes
  // are needed, the buffer is grown from 2024 to 3000 and the list is requested again.
  while (err == 0 && m_providerList.TooSmall()) {
    m_providerList.Grow(m_providerList.NeededSize());
    err = tapi_.lineGetProviderList(kTapiVersion14, m_providerList);
  }
  return err == 0;
}

int LineDiscovery::EnumerateModemLines() {
  CZefraDoc& doc = doc_;
  // Both flags are reset before any service call, so every early return leaves them in a known
  // state.
  doc.m_bNoLineDevices = 0;
  app_.m_bDiscoveryDone = 1;
  if (int32_t err = tapi_.lineInitialize(&m_hLineApp, kAppName, &m_dwLineCount)) {
    Report("lineInitialize failed: %s.\n", err);
    // No service means no line devices: detection then finds the modems by probing.
    m_hLineApp = 0;
    doc.m_bNoLineDevices = 1;
    return 0;
  }
  if (!GetProviderList()) {
    ShutdownService();
    doc.m_bNoLineDevices = 1;
    return 0;
  }
  if (m_dwLineCount == 0) {
    doc.m_bNoLineDevices = 1;
    ShutdownService();
    return 0;
  }
  // With more lines than kMaxPorts, only the first kMaxPorts are read.
  doc.m_nPortCount = static_cast<int>(std::min<uint32_t>(m_dwLineCount, kMaxPorts));
  for (int i = 0; i < doc.m_nPortCount; ++i) {
    // The label is stored at m_nLineIndex, not at the device id, so the index is set before each
    // read.
    doc.m_nLineIndex = i;
    ReadLineDeviceInfo(static_cast<uint32_t>(i));
  }
  ShutdownService();
  return 0;
}

void LineDiscovery::ReadLineDeviceInfo(uint32_t dwDevice) {
  CZefraDoc& doc = doc_;
  for (;;) {
    doc.m_dwTapiApiVersion = kTapiVersion14;
    // Version 1.4 is tried first and 1.3 second. The accepted version is left in the document for
    // the lineOpen below.
    if (tapi_.lineGetDevCaps(m_hLineApp, dwDevice, doc.m_dwTapiApiVersion, 0, m_devCaps) != 0) {
      doc.m_dwTapiApiVersion = kTapiVersion13;
      if (tapi_.lineGetDevCaps(m_hLineApp, dwDevice, doc.m_dwTapiApiVersion, 0, m_devCaps) != 0)
        return;
    }
    // A too-small answer grows the buffer to the needed size and repeats both tries.
    if (!m_devCaps.TooSmall()) break;
    m_devCaps.Grow(m_devCaps.NeededSize());
  }
  // The version is remembered per line so OpenLineComPort can reopen the line with the same
  // version.
  if (dwDevice < lineApiVersions_.size()) lineApiVersions_[dwDevice] = doc.m_dwTapiApiVersion;

  HLINE hLine = 0;
  if (int32_t err = tapi_.lineOpen(m_hLineApp, dwDevice, &hLine, doc.m_dwTapiApiVersion, 0, 0,
                                  LINECALLPRIVILEGE_NONE, 0, nullptr)) {
    Report("lineOpen error: %s\n", err);
    return;
  }
  if (int32_t err = tapi_.lineGetLineDevStatus(hLine, m_lineStatus)) {
    // The line is released by the shutdown that ends the enumeration.
    Report("lineGetLineDevStatus error: %s\n", err);
    return;
  }

  std::string label = kLineUnnamed;
  const uint32_t size = m_devCaps.Word(DevCaps::kLineNameSize);
  const uint32_t offset = m_devCaps.Word(DevCaps::kLineNameOffset);
  if (size != 0 && offset != 0 &&
      m_devCaps.Word(DevCaps::kStringFormat) == STRINGFORMAT_ASCII) {
    // The size counts the terminator, so one byte fewer is read and the name is cut at any NUL.
    // For size 8 at offset 64 holding "Modem A\0", the label is "Modem A".
    std::string name = m_devCaps.Bytes(offset, size - 1);
    name = name.substr(0, name.find('\0'));
    // A name that reads as empty gets its own label, distinct from the unnamed one.
    label = name.empty() ? kLineNameEmpty : name;
  }
  if (doc.m_nLineIndex >= 0 && doc.m_nLineIndex < static_cast<int>(doc.m_astrLineNames.size()))
    doc.m_astrLineNames[doc.m_nLineIndex] = label;
  // Only the line is closed; the application stays until EnumerateModemLines shuts it down.
  tapi_.lineClose(hLine);
}

int LineDiscovery::OpenLineComPort(int index) {
  CZefraDoc& doc = doc_;
  const uint32_t dwDevice = static_cast<uint32_t>(index);

  m_callParams = LINECALLPARAMS{};
  // The size word must cover the whole record, or lineOpen and lineMakeCall refuse the parameters.
  m_callParams.dwTotalSize = sizeof(LINECALLPARAMS);
  m_callParams.dwBearerMode = LINEBEARERMODE_PASSTHROUGH;
  m_callParams.dwMediaMode = LINEMEDIAMODE_DATAMODEM;

  if (int32_t err = tapi_.lineInitialize(&m_hLineApp, kAppName, &m_dwLineCount)) {
    Report("lineInitialize failed: %s.\n", err);
    m_hLineApp = 0;
    return 0;
  }
  // Without a remembered version, the document's last version is used.
  if (index >= 0 && dwDevice < lineApiVersions_.size() && lineApiVersions_[dwDevice] != 0)
    doc.m_dwTapiApiVersion = lineApiVersions_[dwDevice];

  HLINE hLine = 0;
  if (int32_t err = tapi_.lineOpen(m_hLineApp, dwDevice, &hLine, doc.m_dwTapiApiVersion, 0,
                                  reinterpret_cast<uintptr_t>(this), LINECALLPRIVILEGE_NONE,
                                  LINEMEDIAMODE_DATAMODEM, &m_callParams)) {
    Report("Tapi line open failed: %s.\n", err);
    ShutdownService();
    return 0;
  }

  HCALL hCall = 0;
  // A non-negative result counts as success, since a made call returns a request id.
  bool callMade = tapi_.lineMakeCall(hLine, &hCall, nullptr, 0, &m_callParams) >= 0;
  if (callMade) {
    ui_.PumpWaitingMessages();
    // The flag chooses between asking for a port name and asking for a lent port.
    const char* deviceClass = doc.m_bWin98OrNT ? kClassPortName : kClassDataModem;
    if (tapi_.lineGetID(hLine, 0, 0, LINECALLSELECT_LINE, m_deviceId, deviceClass) == 0) {
      const uint32_t offset = m_deviceId.Word(VarString::kStringOffset);
      const uint32_t size = m_deviceId.Word(VarString::kStringSize);
      // A zero size yields an empty answer, which neither road below accepts.
      const std::string answer = size != 0 ? m_deviceId.Bytes(offset, size) : std::string();
      if (doc.m_bWin98OrNT) {
        const std::string portName = answer.substr(0, answer.find('\0'));
        if (!portName.empty()) {
          doc.m_strPortName = portName;
          tapi_.lineDrop(hCall, nullptr, 0);
          tapi_.lineClose(hLine);
          // Nothing stays open on this road, so the service is not kept either.
          ShutdownService();
          return 1;
        }
      } else if (answer.size() >= 4) {
        uint32_t handle = 0;
        // The first four bytes are the handle that LentPort resolves to the port.
        std::memcpy(&handle, answer.data(), sizeof handle);
        if (PortHandle port = tapi_.LentPort(handle)) {
          doc.m_hPort = port;
          doc.m_bPortOpen = 1;
          // The line, call and service stay open while the port is used; ReleaseLine hands them
          // back later.
          doc.m_hLine = hLine;
          doc.m_hCall = hCall;
          doc.m_bLineOpen = 1;
          return 1;
        }
      }
    }
  }
  // Each failed road ends here, and the call is dropped only if one was made.
  if (callMade) tapi_.lineDrop(hCall, nullptr, 0);
  tapi_.lineClose(hLine);
  ShutdownService();
  return 0;
}

void LineDiscovery::ReleaseLine() {
  CZefraDoc& doc = doc_;
  // The flag guard makes a second call, or a call made when no port was lent, do nothing.
  if (!doc.m_bLineOpen) return;
  tapi_.lineDrop(doc.m_hCall, nullptr, 0);
  tapi_.lineClose(doc.m_hLine);
  ShutdownService();
  doc.m_hCall = 0;
  doc.m_hLine = 0;
  doc.m_bLineOpen = 0;
}

}  // namespace zefra
