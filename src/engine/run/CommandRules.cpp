/*
 * Turns the document and application state into eight flags and decides, per command id, whether a
 * command is enabled. FlagsOf reads the flags once; StateRule holds each command's own rule;
 * RuleEnables then turns every ruled command off while the preview is shown, except About and the
 * file-type pane. Ids without a rule come back empty, so the caller keeps its own handling for
 * them.
 */
#include "run/CommandRules.h"

#include "core/AppState.h"
#include "package/ZefraDoc.h"
#include "run/CommandIds.h"

namespace zefra {

CommandFlags FlagsOf(const CZefraDoc& doc, const AppState& app) {
  CommandFlags f;
  f.L = doc.m_bSettingsLoaded != 0;
  f.P = doc.m_bUpgradeInProgress != 0;
  f.C = app.m_bCommandsEnabled != 0;
  f.U = app.m_bUpgradeExe != 0;
  // A negative line count counts as an empty log, the same as zero.
  f.N = doc.m_nLineCount > 0;
  f.S = doc.m_bSettingsChanged != 0;
  f.A = doc.m_bAbortRequested != 0;
  f.V = doc.m_bPreviewActive != 0;
  return f;
}

namespace {

std::optional<bool> StateRule(int id, const CommandFlags& f) {
  switch (id) {
    case ID_APP_ABOUT:
      return !f.P;
    case ID_FILE_PRINT_SETUP:
      return !f.P && f.C;
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_EXTRACT_FROM_OTHER_EXE:
      return !f.P && f.C && !f.U;
    case ID_FILE_SAVE_AS:
    case ID_BUILD_EXECUTABLE:
      return f.L && !f.P && f.C && !f.U;
    case ID_FILE_SAVE:
      return f.L && !f.P && f.S && f.C && !f.U;
    case ID_EXTRACT_SOURCE_FILES:
      return f.L && !f.P && f.C && f.U;
    case ID_CONFIGURE_AUTO:
    case ID_CONFIGURE_MANUAL:
    case ID_SELECT_UPGRADE_FILES:
    case ID_DETECT_MODEMS:
      return f.L && !f.P && f.C;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_SAVE_UPGRADE_RESULTS:
    case ID_EDIT_COPY:
      return f.L && !f.P && f.N && f.C;
    case ID_INITIATE_UPGRADE:
      return f.L && !f.P && !f.A && f.C;
    case ID_FILE_TYPE:
      return f.L;
    // No value, as opposed to false, tells RuleEnables and its caller that this id has no rule
    // here.
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<bool> RuleEnables(int id, const CommandFlags& f) {
  const std::optional<bool> enabled = StateRule(id, f);
  // Example: Print with L, N and C set and P clear is true from StateRule, but with V also set it
  // becomes false; ID_FILE_TYPE keeps its value.
  if (enabled && f.V && id != ID_APP_ABOUT && id != ID_FILE_TYPE) return false;
  return enabled;
}

}  // namespace zefra
