#pragma once
#include <string>

namespace zefra {

// "Zefra for Windows 95/NT Version 2.15": the release this build is, as the About box words it.
std::string AboutVersionLine();

// The About box's notice: a fixed prefix ahead of the settings' brand name.
extern const char* const kAboutNoticePrefix;
std::string AboutNotice(const std::string& brandName);

}  // namespace zefra
