#pragma once
#include <cstdint>
#include <string>

namespace zefra {

class FrontEnd;

// The progress window of a long transfer (image download, source-file extraction): the logic
// of status line, bar and percentage. The window itself belongs to the front end, which
// disables the main window while it exists. Construct on the stack, Create, drive the bar;
// the destructor removes the window on every return path.
//
// Positions and bounds are full ints: the bar keeps no 16-bit limit, so images longer than
// 65535 bytes need no scaling. Like a progress bar control, the bar position stays inside the
// range; the percentage is computed from the requested position.
class CUpgradeProgressDlg {
 public:
  // nCaptionId 0 selects string 103, "Firmware Upgrade". The product name is the settings'
  // own string, read when the window is shown; a temporary would not outlive the window.
  CUpgradeProgressDlg(FrontEnd& ui, const std::string& strProductName, unsigned nCaptionId = 0);
  CUpgradeProgressDlg(FrontEnd& ui, std::string&& strProductName, unsigned nCaptionId = 0) = delete;
  ~CUpgradeProgressDlg();
  CUpgradeProgressDlg(const CUpgradeProgressDlg&) = delete;
  CUpgradeProgressDlg& operator=(const CUpgradeProgressDlg&) = delete;

  // Shows the window with caption product name + " " + the caption string, range, step and
  // position m_nLower. False when the front end cannot show it; the object then stays inert.
  bool Create();
  // Removes the window now (the destructor does it otherwise). Harmless when there is none.
  void DestroyWindow();
  bool IsCreated() const { return m_bCreated != 0; }

  // While the window does not exist these do nothing and return 0.
  void SetStatusText(const std::string& text);
  // A line of its own below the bar: what a long wait waits for; empty clears it.
  void SetWaitText(const std::string& text);
  void SetBarRange(int nLower, int nUpper);
  int SetBarStep(int nStep);          // returns the previous step
  int SetBarPosition(int nPos);       // pumps, moves, shows percent; returns previous position
  int AdvanceBar(int nDelta);         // pumps, moves by delta, shows percent; previous position
  void ShowPercent(int nPos);
  // The image bytes sent of all of them, for a front end that shows them (no pump).
  void ShowBytes(uint64_t sent, uint64_t total);

  // The percentage text for a position: (pos - lower) * 100 / (upper - lower), truncated,
  // taken modulo 100 unless exactly 100, formatted "37%". An empty range shows "100%": there
  // is nothing to send, so the transfer is complete.
  static std::string PercentText(int64_t nPos, int nLower, int nUpper);

  std::string Caption() const;
  unsigned CaptionId() const { return m_nCaptionId; }
  int Lower() const { return m_nLower; }
  int Upper() const { return m_nUpper; }
  int Step() const { return m_nStep; }
  int Position() const { return m_nPos; }
  const std::string& PercentShown() const { return m_strPercent; }

  static const char* const kInitialPercentText;  // " 0 %", as the window first shows it

 private:
  void MoveBar(int64_t nRequested);
  void ShowPercentOf(int64_t nPos);

  FrontEnd& m_ui;
  const std::string& m_strProductName;
  unsigned m_nCaptionId;
  int m_nLower = 0;
  int m_nUpper = 100;
  int m_nStep = 10;
  int m_nPos = 0;
  int m_bCreated = 0;
  std::string m_strPercent;
};

}  // namespace zefra
