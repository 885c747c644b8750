/*
 * Builds an icon that looks up its desktop theme image only when it is first painted, measured or
 * asked for its sizes or name. Every QIcon query goes through the engine's Icon(), which runs the
 * theme lookup on first call and caches the result, with the style's standard pixmap as fallback.
 */
#include "ui/DeferredThemeIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>

namespace zefra::gui {
namespace {

class DeferredThemeIconEngine : public QIconEngine {
 public:
  DeferredThemeIconEngine(QString themeName, QStyle::StandardPixmap fallback)
      : m_themeName(std::move(themeName)), m_fallback(fallback) {}

  // Sizes come in device pixels here; the icon looked up is asked at a ratio of 1 so that
  // they are not scaled twice.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // The cached icon is built and reused here, so the theme lookup happens at most once for each
    // engine copy.
    return Icon().pixmap(size, 1.0, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return pixmap(size, mode, state).size();
  }
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  QString iconName() override { return Icon().name(); }
  // Answers false without a lookup, so asking whether the icon is null never reads the theme.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("DeferredThemeIcon"); }
  // The copy takes the cached icon and the looked-up flag with it, so a copy made after first use
  // does not look up again.
  QIconEngine* clone() const override { return new DeferredThemeIconEngine(*this); }

 private:
  const QIcon& Icon() {
    if (!m_looked) {
      m_icon = QIcon::fromTheme(m_themeName, QApplication::style()->standardIcon(m_fallback));
      m_looked = true;
    }
    return m_icon;
  }

  QString m_themeName;
  QStyle::StandardPixmap m_fallback;
  QIcon m_icon;
  // Set once the lookup has run, even when the theme has no such icon and the fallback is kept.
  bool m_looked = false;
};

}  // namespace

QIcon DeferredThemeIcon(const QString& themeName, QStyle::StandardPixmap fallback) {
  return QIcon(new DeferredThemeIconEngine(themeName, fallback));
}

}  // namespace zefra::gui
