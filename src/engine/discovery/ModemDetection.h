#pragma once
#include <functional>

namespace zefra {

class CZefraDoc;
class FrontEnd;
class LineDiscovery;
class PortProber;
struct EngineContext;

// Probes the serial ports for modems and fills the modem list; nonzero when one answered.
using PortProbe = std::function<int()>;

// The modem detection a loaded settings record asks for (m_bDetectRequested), run by the
// front ends when they refresh the Upgrade command: the per-port tables are emptied, then
// the telephony lines are listed (ports reached through lines, any family but the Calvent
// rack) and lines named "Calvent" marked as rack modems; without line devices, or for the
// rack, the ports are probed. Finding nothing is told to the person and leaves
// m_bModemsDetected clear; a probe the person stopped before a modem answered is not told
// and sets m_bProbeStopped.
void DetectModems(CZefraDoc& doc, FrontEnd& ui, LineDiscovery& lines,
                  const PortProbe& probeModemPorts);
// The same with the probe over COM1 to COM65.
void DetectModems(EngineContext& ctx, LineDiscovery& lines, PortProber& prober);

}  // namespace zefra
