/*
 * Fills the document's port and modem state when a detection was asked for. It uses the telephony
 * service's line list when the open mode allows it, and probes the ports otherwise.
 * m_bDetectRequested is cleared on every path, so each request runs at most once. An earlier
 * successful detection only clears the request.
 */
#include "discovery/ModemDetection.h"

#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "discovery/LineDiscovery.h"
#include "discovery/PortProber.h"
#include "package/ZefraDoc.h"

namespace zefra {

void DetectModems(CZefraDoc& doc, FrontEnd& ui, LineDiscovery& lines,
                  const PortProbe& probeModemPorts) {
  if (!doc.m_bDetectRequested) return;
  if (doc.m_bModemsDetected) {
    doc.m_bDetectRequested = 0;
    return;
  }

  doc.m_anPortActive.fill(0);
  doc.m_anPortSaved.fill(0);
  doc.m_abRackPort.fill(0);
  for (int i = 0; i < kMaxPorts - 1; ++i) doc.m_astrLineNames[i].clear();

  bool probe = true;
  // The line list is used only for open modes above 3 outside the rack family.
  if (doc.m_nPortOpenMode > 3 && doc.m_nModemFamily != kFamilyCalvent) {
    doc.m_nTapiResult = lines.EnumerateModemLines();
    doc.m_bModemsDetected = 1;
    if (!doc.m_bNoLineDevices) {
      for (int i = 0; i < doc.m_nPortCount && i < kMaxPorts; ++i) {
        // A line whose name contains the family name searched for marks its port as a rack port.
        if (doc.m_astrLineNames[i].find("Calvent") != std::string::npos) {
          doc.m_abRackPort[i] = 1;
          doc.m_bRackModemsPresent = 1;
        }
      }
      probe = false;
    } else {
      // No modem lines: reach the ports by name, as probing finds them.
      doc.m_nPortOpenMode = 3;
    }
  }
  doc.m_bProbeStopped = 0;
  if (probe) {
    doc.m_bModemsDetected = 1;
    // A missing probe counts the same as one that found nothing.
    if (!probeModemPorts || probeModemPorts() == 0) {
      // A probe the person stopped found nothing because it was stopped.
      if (ui.ProbingCancelled())
        doc.m_bProbeStopped = 1;
      else
        StandardMessage(ui, "No modems found on system, Check power and cables");
      // Detection is marked undone, so a later request tries again.
      doc.m_bModemsDetected = 0;
    }
  }
  doc.m_bDetectRequested = 0;
}

void DetectModems(EngineContext& ctx, LineDiscovery& lines, PortProber& prober) {
  // The prober's true or false becomes the 1 or 0 the probe callback returns.
  DetectModems(ctx.doc, ctx.ui, lines, [&prober] { return prober.ProbeModemPorts() ? 1 : 0; });
}

}  // namespace zefra
