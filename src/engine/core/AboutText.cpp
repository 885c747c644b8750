/*
 * Builds the About box's version line from the release name, and its notice from a fixed prefix
 * and the brand name.
 */
#include "core/AboutText.h"

#include "core/ZefraVersion.h"

namespace zefra {

const char* const kAboutNoticePrefix = "Licensed for the upgrade of modems sold as ";

std::string AboutVersionLine() {
  return std::string("Zefra for Windows 95/NT Version ") + kZefraReleaseName;
}

std::string AboutNotice(const std::string& brandName) { return kAboutNoticePrefix + brandName; }

}  // namespace zefra
