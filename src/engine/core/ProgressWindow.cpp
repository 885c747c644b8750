/*
 * Drives a progress window owned by the front end, keeping range, step, position and the last
 * percentage text here and forwarding each change to FrontEnd calls only while m_bCreated is set.
 * Create shows the window and pushes range and position; DestroyWindow, also run by the
 * destructor, hides it. SetBarPosition and AdvanceBar pump waiting messages and then check the
 * flag again, because a handler may close the window. MoveBar then clamps the position into the
 * range, and ShowPercentOf sends new percentage text only when it differs from the text last
 * shown.
 */
#include "core/ProgressWindow.h"

#include <algorithm>

#include "core/FrontEnd.h"
#include "core/StringTable.h"

namespace zefra {

const char* const CUpgradeProgressDlg::kInitialPercentText = " 0 %";

CUpgradeProgressDlg::CUpgradeProgressDlg(FrontEnd& ui, const std::string& strProductName,
                                         unsigned nCaptionId)
    : m_ui(ui),
      m_strProductName(strProductName),
      m_nCaptionId(nCaptionId != 0 ? nCaptionId : kIdsFirmwareUpgrade),
      m_strPercent(kInitialPercentText) {}

CUpgradeProgressDlg::~CUpgradeProgressDlg() { DestroyWindow(); }

std::string CUpgradeProgressDlg::Caption() const {
  return m_strProductName + " " + ResourceString(m_nCaptionId);
}

bool CUpgradeProgressDlg::Create() {
  if (m_bCreated) return true;
  if (!m_ui.ProgressCreate(Caption())) return false;
  m_bCreated = 1;
  // Range and step survive a DestroyWindow, so a second Create shows the old range but starts
  // again at its lower bound with the initial text.
  m_strPercent = kInitialPercentText;
  m_nPos = m_nLower;
  m_ui.ProgressSetRange(m_nLower, m_nUpper);
  m_ui.ProgressSetPosition(m_nPos);
  return true;
}

void CUpgradeProgressDlg::DestroyWindow() {
  if (!m_bCreated) return;
  // The flag drops before the front-end call, so any member reached while the window is being
  // removed finds no window and does nothing.
  m_bCreated = 0;
  m_ui.ProgressDestroy();
}

void CUpgradeProgressDlg::SetStatusText(const std::string& text) {
  if (m_bCreated) m_ui.ProgressSetStatus(text);
}

void CUpgradeProgressDlg::SetWaitText(const std::string& text) {
  if (m_bCreated) m_ui.ProgressSetWaitText(text);
}

void CUpgradeProgressDlg::SetBarRange(int nLower, int nUpper) {
  if (!m_bCreated) return;
  m_nLower = nLower;
  m_nUpper = nUpper;
  m_ui.ProgressSetRange(nLower, nUpper);
  // A bar keeps its position inside a new range.
  MoveBar(m_nPos);
}

int CUpgradeProgressDlg::SetBarStep(int nStep) {
  // The step is only stored and handed back; neither SetBarPosition nor AdvanceBar reads it.
  if (!m_bCreated) return 0;
  const int previous = m_nStep;
  m_nStep = nStep;
  return previous;
}

int CUpgradeProgressDlg::SetBarPosition(int nPos) {
  if (!m_bCreated) return 0;
  m_ui.PumpWaitingMessages();
  // The pump may have run a handler that closed the window.
  if (!m_bCreated) return 0;
  const int previous = m_nPos;
  MoveBar(nPos);
  ShowPercentOf(nPos);
  return previous;
}

int CUpgradeProgressDlg::AdvanceBar(int nDelta) {
  if (!m_bCreated) return 0;
  m_ui.PumpWaitingMessages();
  if (!m_bCreated) return 0;
  const int previous = m_nPos;
  // Widened so previous + nDelta cannot overflow int; e.g. position 90 plus 30 in 0..100 puts the
  // bar at 100 while the percentage is computed from 120.
  const int64_t requested = static_cast<int64_t>(previous) + nDelta;
  MoveBar(requested);
  ShowPercentOf(requested);
  return previous;
}

void CUpgradeProgressDlg::ShowPercent(int nPos) { ShowPercentOf(nPos); }

void CUpgradeProgressDlg::ShowBytes(uint64_t sent, uint64_t total) {
  if (m_bCreated) m_ui.ProgressSetBytes(sent, total);
}

void CUpgradeProgressDlg::MoveBar(int64_t nRequested) {
  // Ordered first because std::clamp needs lo <= hi and a range may be set reversed; e.g. range
  // 100..0 with a request of 150 gives 100.
  const int64_t lo = std::min(m_nLower, m_nUpper);
  const int64_t hi = std::max(m_nLower, m_nUpper);
  m_nPos = static_cast<int>(std::clamp(nRequested, lo, hi));
  m_ui.ProgressSetPosition(m_nPos);
}

void CUpgradeProgressDlg::ShowPercentOf(int64_t nPos) {
  if (!m_bCreated) return;
  std::string text = PercentText(nPos, m_nLower, m_nUpper);
  // Equal text sends nothing, so positions that round to the same whole percent cost no front-end
  // update.
  if (text == m_strPercent) return;
  m_strPercent = std::move(text);
  m_ui.ProgressSetPercentText(m_strPercent);
}

std::string CUpgradeProgressDlg::PercentText(int64_t nPos, int nLower, int nUpper) {
  if (nUpper == nLower) return "100%";
  // 64-bit so that images of many megabytes do not overflow the product.
  int64_t p = (nPos - nLower) * 100 / (static_cast<int64_t>(nUpper) - nLower);
  // Example: position 150 in 100..300 gives 50 * 100 / 200 = 25, shown as "25%"; the upper bound
  // itself gives 100, which is kept as it is.
  if (p != 100) p %= 100;
  return std::to_string(p) + '%';
}

}  // namespace zefra
