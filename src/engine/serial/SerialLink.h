#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/LineConfig.h"
#include "core/PortHandle.h"
#include "core/UpgradeTrail.h"
#include "serial/ModemResponse.h"
#include "serial/PortNotices.h"
#include "serial/SerialPortFactory.h"

namespace zefra {

struct EngineContext;
class LineComPortOpener;

// The link to the modem: byte-level writes and reads on the document's port (m_hPort while
// m_bPortOpen is set), the waits that keep the front end alive, the answer matching of the AT
// dialogue and the port set-up of an upgrade run.
//
// Rules every operation keeps:
//  - It returns at once (writes: true, reads: 0, waits: -1) when the port is not open or the
//    document's m_bAbortRequested is set, and tests that flag again on every turn.
//  - Every turn dispatches the front end's pending events (FrontEnd::PumpWaitingMessages), so
//    handlers (the close request) run inside a wait; they may only raise flags.
//  - A turn that found nothing to do sleeps in FrontEnd::WaitForEvents on the port's
//    descriptor, bounded by the time left: waits never spin.
//  - Time-outs are measured on the 32-bit millisecond Clock; a deadline that would wrap ends
//    the wait at once.
//  - A port that went away (IsLost: hang-up, unplugged) ends every wait like a time-out.
class SerialLink {
 public:
  // opener may be null: the telephony open mode (4) then fails like a port that did not open.
  explicit SerialLink(EngineContext& ctx, LineComPortOpener* opener = nullptr);

  // Flags other subsystems read and set (32-bit, 0 or 1).
  int m_bSlowLink = 0;     // set by every set-up, cleared when 115200 bit/s was configured
  int m_bQuietReopen = 0;  // a reopen inside a run: no set-up log line, no baud handshake
  int m_bProbing = 0;      // ports are being probed: 2 ms per byte, no last write attempt

  // Hands cb bytes to the port. Budget: 2 ms a byte while probing, else 8000 ms (Tessin) or
  // 3000 ms; a full output queue makes a turn write nothing. After the budget, unless
  // probing, one last write decides. True when all bytes went out (and at once when the port
  // is closed or the abort flag is set).
  bool WriteToModem(uint32_t cb, const char* pData);
  bool WriteToModem(const std::string& s) {
    return WriteToModem(static_cast<uint32_t>(s.size()), s.data());
  }

  // Copies what has arrived, at most cbMax bytes, in reads of at most 1024 bytes; never
  // waits. The buffer is not terminated.
  uint32_t ReadAvailable(uint32_t cbMax, char* pBuf);

  // Reads and throws away everything that has arrived: what the modem said before a command
  // is no answer to it.
  void DiscardInput();

  // Throws away what was written but has not gone out yet, so that the modem hears the next
  // command at once. False when the port cannot.
  bool PurgeOutput();

  // Reads and clears the port's error mask (CE_* bits); 0 without a port.
  uint32_t GetPortErrors();

  // Pauses dwMs while dispatching events; ends early on the abort flag.
  void DelayWithMessages(uint32_t dwMs);

  // Dispatches every pending event of the front end.
  void PumpWaitingMessages();

  // Told the milliseconds left on every idle turn of a wait or pause while set; a turn then
  // sleeps at most a second, so that what is shown of the time left stays current.
  using WaitObserver = std::function<void(uint32_t msLeft)>;
  void SetWaitObserver(WaitObserver observer) { waitObserver_ = std::move(observer); }

  // Waits up to dTimeoutMs (fraction dropped) for any of the answers to arrive complete
  // anywhere in the byte stream, reading one byte at a time; echo and other text before an
  // answer are passed over. Returns the index of the first answer completed, or -1 (time-out,
  // abort, port closed or lost, nCount 0). A stream that never pauses keeps the wait alive:
  // the clock is read only when a read finds nothing.
  int WaitForResponse(uint32_t nCount, ModemResponse* pResponses, double dTimeoutMs);
  // The same, offering every byte read to `seen` too, before the answers (a modem that
  // reports more while the answer is awaited).
  int WaitForResponse(uint32_t nCount, ModemResponse* pResponses, double dTimeoutMs,
                      const std::function<void(char)>& seen);
  int WaitForResponse(std::vector<ModemResponse>& responses, double dTimeoutMs) {
    return WaitForResponse(static_cast<uint32_t>(responses.size()), responses.data(),
                           dTimeoutMs);
  }

  // The port set-up of an upgrade run from the document's settings: closes a port still open,
  // opens m_strPortName (mode 3), the telephony line's port (mode 4) or every active entry of
  // the rack table (Calvent), applies the line settings, searches the baud rate ("Auto") and
  // chooses m_strDownloadCommand. Afterwards m_bPortOpen tells whether a port is ready;
  // failures have been shown in a "Port Error" box and some raise m_bAbortRequested. Does
  // nothing once the abort flag is set.
  void OpenModemPort();

  // Changes the rate of the open port(s) and logs it. False when no port is open or the
  // change was refused; true also when the configuration could not be read back.
  bool ResetBaudRate(uint32_t dwBaud);

  // Clears the error mask and closes m_hPort; on success m_bPortOpen is 0 and m_hPort
  // empty. False (and nothing changed) when the close failed.
  bool CloseModemPort();

  // Takes rack port k out of the run (its in-use value moves to its dropped-out value) and
  // notes where and why in the trail; the port report names it as failed.
  void DropRackPort(int k, PortTrail where);

  // Opens a port by name through the factory, trying a little longer while the system says
  // the refusal may pass (a device that has just appeared). Tells the detail of a failure.
  OpenResult OpenPortByName(const std::string& name);

  // Why ports cannot be used, told once per detection or run.
  PortNotices& Notices() { return notices_; }

 private:
  bool HandshakeAtf();
  void PortError(const std::string& text);
  void ShowOpenFailure(const OpenResult& result);
  bool CloseAllOpened(bool rack);
  // Applies op to the one port or to every active rack port (dropping those that refuse);
  // false when no port is left.
  template <typename Op>
  bool ApplyToPorts(bool rack, PortHandle& single, Op op);
  // The sleep of an idle wait turn: the time left, or at most a second while observed.
  uint32_t ObservedTurn(uint32_t now, uint32_t deadline);

  EngineContext& ctx_;
  LineComPortOpener* opener_;
  PortNotices notices_;
  WaitObserver waitObserver_;
};

}  // namespace zefra
