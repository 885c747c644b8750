#pragma once
#include <array>
#include <cstdint>

#include "core/RunState.h"
#include "core/UpgradeTrail.h"
#include "serial/ModemResponse.h"

namespace zefra {

struct EngineContext;
class SerialLink;

// The link to every modem of a Calvent rack at once: the ports of the rack table whose
// m_anPortActive entry is nonzero take part. A port that fails to take a write or to answer
// drops out: its m_anPortActive value moves to m_anPortSaved and it stays out of every later
// write and wait of the run.
class RackLink {
 public:
  RackLink(EngineContext& ctx, SerialLink& link);

  // Writes the bytes to every active port; a port that cannot take them all within 3000 ms
  // of its first shortfall drops out. True when at least one port took them, and at once
  // (nothing written) when no port is open or the abort flag is set; an abort raised while
  // one port is written ends the write there, before the next port.
  bool WriteToRackModems(uint32_t cb, const char* pData);

  // Waits on every active port at once for any of the answers, each port the whole time-out;
  // afterwards m_hPort is the last active port. Ports that do not answer, or answer "ERROR",
  // drop out (none does on an abort). 0 when some port answered, -1 when none did, no port is open or the
  // abort flag is set.
  int WaitForRackResponse(uint32_t nCount, ModemResponse* pResponses, double dTimeoutMs);
  // What port k answered in the last WaitForRackResponse: the index of its answer, -1 when
  // it gave none or was not asked.
  int LastAnswer(int k) const { return k >= 0 && k < kMaxPorts ? lastAnswer_[k] : -1; }

  // Reads and throws away whatever waits on every active port, cb bytes (at most 1024) a read.
  int DrainRackModems(uint32_t cb);

  // Closes every active rack port and opens them again without the set-up's log line and
  // baud handshake.
  void ReopenRackPorts();

 private:
  // Where the run is, for the trail of a port that drops out now.
  PortTrail Here() const;

  EngineContext& ctx_;
  SerialLink& link_;
  std::array<int, kMaxPorts> lastAnswer_{};
};

}  // namespace zefra
