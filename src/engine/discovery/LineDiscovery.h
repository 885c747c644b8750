#pragma once
#include <array>
#include <cstdint>

#include "core/EngineContext.h"
#include "core/RunState.h"
#include "discovery/LineBuffer.h"
#include "discovery/Telephony.h"
#include "serial/LineComPortOpener.h"

namespace zefra {

// The modem lines of the telephony service: lists them with their names into the document's
// modem list, and reaches the port behind the chosen line for the port set-up.
class LineDiscovery : public LineComPortOpener {
 public:
  static constexpr const char* kAppName = "Korvo Zefra";
  static constexpr const char* kLineUnnamed = "Line Unnamed";
  static constexpr const char* kLineNameEmpty = "Line Name is Empty";
  static constexpr uint32_t kBufferSize = 2024;

  explicit LineDiscovery(EngineContext& ctx);
  // What it works with: the document, the application flags, the person and the service.
  LineDiscovery(CZefraDoc& doc, AppState& app, FrontEnd& ui, Telephony& telephony);

  // Fills m_astrLineNames from entry 0 and sets m_nPortCount (at most 66 lines), or sets
  // m_bNoLineDevices when the service has no line devices or cannot be reached. Always 0.
  int EnumerateModemLines();
  // Stores the label of one line device at m_nLineIndex.
  void ReadLineDeviceInfo(uint32_t dwDevice);
  // 1 when the line gave its port: its name in m_strPortName (m_bWin98OrNT), or an open port
  // in m_hPort with the line kept open (m_bLineOpen); 0 otherwise.
  int OpenLineComPort(int index) override;
  // Hands back a line that lent its port, once that port is closed: drops the call, closes
  // the line and shuts the service down. Nothing to do when no line is held.
  void ReleaseLine();

  // The telephony state of the frame.
  HLINEAPP m_hLineApp = 0;
  uint32_t m_dwLineCount = 0;
  LineBuffer m_devCaps{kBufferSize};       // grown when a line needs more
  LineBuffer m_providerList{kBufferSize};  // grown the same way
  LineBuffer m_deviceId{kBufferSize};      // the answer area of lineGetID
  LineBuffer m_lineStatus{DevStatus::kFixedSize};
  LINECALLPARAMS m_callParams{};

 private:
  void Report(const char* format, int32_t code);
  void ShutdownService();
  bool GetProviderList();

  CZefraDoc& doc_;
  AppState& app_;
  FrontEnd& ui_;
  Telephony& tapi_;
  // The API version each listed line accepted, so that a line is opened with its own.
  std::array<uint32_t, kMaxPorts> lineApiVersions_{};
};

}  // namespace zefra
