#pragma once

namespace zefra::gui {

// The state an update handler gives a command: enabled, and checked for toggles.
struct CCmdUI {
  int m_nID = 0;
  bool m_bEnabled = true;
  bool m_bChecked = false;
  bool m_bCheckSet = false;
  void Enable(bool on = true) { m_bEnabled = on; }
  void SetCheck(bool on = true) {
    m_bChecked = on;
    m_bCheckSet = true;
  }
};

}  // namespace zefra::gui
