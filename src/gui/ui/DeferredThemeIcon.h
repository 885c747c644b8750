#pragma once
#include <QIcon>
#include <QString>
#include <QStyle>

namespace zefra::gui {

// The desktop theme's icon `themeName`, else the application style's `fallback`, looked up
// when it is first drawn or measured: a window with many such icons then shows without
// reading them first. Never null (every style draws its standard icons).
QIcon DeferredThemeIcon(const QString& themeName, QStyle::StandardPixmap fallback);

}  // namespace zefra::gui
