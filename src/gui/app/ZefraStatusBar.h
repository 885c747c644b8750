#pragma once
#include <QStatusBar>
#include <QString>
#include <vector>

class QLabel;

namespace zefra::gui {

// The status bar with its panes: the message pane (id 0) and pane 32788. An indicator shows
// its text only while enabled; its resource text sets its width.
// Tips shown while the pointer is over a command cover the message pane for that time only.
class CZefraStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit CZefraStatusBar(QWidget* parent = nullptr);

  void SetPaneText(int id, const QString& text);
  QString PaneText(int id) const;
  void SetPaneEnabled(int id, bool enabled);
  bool IsPaneEnabled(int id) const;
  // What the pane shows at the moment (nothing for a disabled indicator).
  QString ShownText(int id) const;
  std::vector<int> PaneIds() const;

 private:
  struct Pane {
    int id;
    QLabel* label;
    QString text;
    bool enabled;
  };
  Pane* Find(int id);
  const Pane* Find(int id) const;
  void Show(Pane& pane);

  std::vector<Pane> m_panes;
};

}  // namespace zefra::gui
