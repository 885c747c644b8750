#include "FileKind.h"

#include "package/Archive.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {

bool LooksLikeUpgradeExecutable(const std::string& path) {
  Archive ar(path, Archive::Mode::Load);
  if (!ar.IsOpen()) return false;
  std::string found;
  uint32_t number = 0;
  return ScanForMarker(ar, {CZefraDoc::kMarkerExeEnd}, found, number) == ScanResult::Found;
}

}  // namespace zefra::cli
