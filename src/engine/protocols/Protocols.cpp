/*
 * Creates the download dialogues' shared holder and the once-per-run failure report. The
 * constructor keeps the run's context, serial link and validator, and builds the rack link over
 * the same context and link. ReportUpgradeFailure logs the failure and shows the failure box, and
 * m_bFailureReported guards it.
 */
#include "protocols/Protocols.h"

#include "core/EngineContext.h"
#include "core/FrontEnd.h"
#include "package/ZefraDoc.h"
#include "protocols/RackLink.h"

namespace zefra {

Protocols::Protocols(EngineContext& ctx, SerialLink& link, ModemValidator& validator,
                     LineDiscovery* lines)
    : ctx_(ctx),
      link_(link),
      validator_(validator),
      lines_(lines),
      rack_(std::make_unique<RackLink>(ctx, link)) {}

// Defined here, where RackLink is a complete type, so the unique_ptr can delete it.
Protocols::~Protocols() = default;

void Protocols::ReportUpgradeFailure() {
  if (m_bFailureReported) return;
  const CZefraDoc& doc = ctx_.doc;
  // The person stopped the run: the modem did not fail, and the run ends as aborted.
  if (doc.m_bUserAborted) {
    // Still marked as reported, so later calls in this run stay silent as well.
    m_bFailureReported = 1;
    return;
  }
  ctx_.ui.AppendLogLine("Modem failed firmware upgrade!");
  const std::string contact =
      "Contact " + doc.m_strBrandName + " customer support at " + doc.m_strSupportPhone;
  ctx_.ui.AppendLogLine(contact);
  StandardMessage(ctx_.ui, "Failed firmware upgrade\n" + contact + "\n");
  m_bFailureReported = 1;
}

}  // namespace zefra
