/*
 * Builds one label per indicator id from the command table: the separator id becomes the
 * stretching message pane, and every other id a sunken, centred, fixed-width permanent pane. Each
 * Pane keeps its text and enabled flag apart from what its label shows; Show brings the label in
 * line, so a disabled pane keeps its text and shows it again once enabled. Unknown ids are ignored
 * by the setters and read as empty or disabled.
 */
#include "app/ZefraStatusBar.h"

#include <QFontMetrics>
#include <QLabel>

#include "run/CommandIds.h"
#include "run/CommandTable.h"

namespace zefra::gui {
namespace {

QString IndicatorText(int id) {
  switch (id) {
    case ID_FILE_TYPE: return QStringLiteral("FILETYPE");
    // Every id other than the file type pane starts as Ready, and for an indicator that text also
    // sets its width.
    default: return QStringLiteral("Ready");
  }
}

}  // namespace

CZefraStatusBar::CZefraStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar59393"));
  for (int id : StatusBarIndicators()) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Pane%1").arg(id));
    const QString text = IndicatorText(id);
    if (id == ID_SEPARATOR) {
      addWidget(label, 1);
    } else {
      label->setFrameShape(QFrame::Panel);
      label->setFrameShadow(QFrame::Sunken);
      label->setAlignment(Qt::AlignCenter);
      const QFontMetrics fm(label->font());
      // The room for the resource text plus two average characters is fixed here and does not
      // change with text set later.
      label->setFixedWidth(fm.horizontalAdvance(text) + 2 * fm.averageCharWidth());
      addPermanentWidget(label);
    }
    // Every pane starts enabled with its resource text.
    m_panes.push_back({id, label, text, true});
    // The new label is empty, so this sets its first text.
    Show(m_panes.back());
  }
}

CZefraStatusBar::Pane* CZefraStatusBar::Find(int id) {
  for (auto& p : m_panes)
    if (p.id == id) return &p;
  return nullptr;
}

const CZefraStatusBar::Pane* CZefraStatusBar::Find(int id) const {
  for (const auto& p : m_panes)
    if (p.id == id) return &p;
  return nullptr;
}

void CZefraStatusBar::Show(Pane& pane) {
  // A disabled pane shows nothing but keeps its text.
  const QString shown = pane.enabled ? pane.text : QString();
  // An unchanged text skips the forced repaint, so frequent updates with the same text cost
  // nothing.
  if (pane.label->text() == shown) return;
  pane.label->setText(shown);
  // Shown at once, even inside a long operation that pumps rarely.
  pane.label->repaint();
}

void CZefraStatusBar::SetPaneText(int id, const QString& text) {
  if (Pane* p = Find(id)) {
    p->text = text;
    Show(*p);
  }
}

QString CZefraStatusBar::PaneText(int id) const {
  const Pane* p = Find(id);
  return p ? p->text : QString();
}

void CZefraStatusBar::SetPaneEnabled(int id, bool enabled) {
  if (Pane* p = Find(id)) {
    p->enabled = enabled;
    Show(*p);
  }
}

bool CZefraStatusBar::IsPaneEnabled(int id) const {
  const Pane* p = Find(id);
  return p && p->enabled;
}

QString CZefraStatusBar::ShownText(int id) const {
  const Pane* p = Find(id);
  // This reads the label, so it is empty for a disabled pane while PaneText still returns the kept
  // text.
  return p ? p->label->text() : QString();
}

std::vector<int> CZefraStatusBar::PaneIds() const {
  std::vector<int> ids;
  // The ids come in the order the panes were created, the order of the table.
  for (const auto& p : m_panes) ids.push_back(p.id);
  return ids;
}

}  // namespace zefra::gui
