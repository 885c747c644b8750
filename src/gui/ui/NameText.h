#pragma once
#include <QString>
#include <string>

namespace zefra::gui {

// Texts that may hold file names are the file system's bytes: shown as UTF-8, or as Latin-1
// when they are no UTF-8 (a settings text, or a name an older system wrote).
QString FromNameBytes(const std::string& bytes);

}  // namespace zefra::gui
