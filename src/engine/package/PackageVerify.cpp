/*
 * Checks a freshly built package by reading it back with the same functions an upgrade executable
 * uses, then comparing each written piece with its source file block by block. The first problem
 * found is returned as text, and an empty result means every check passed.
 */
#include "package/PackageVerify.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/InputFile.h"
#include "package/Archive.h"
#include "package/PackageInfo.h"
#include "package/SettingsFile.h"
#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra {

namespace {

// A deleter, so each opened stream is closed on every return path.
struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, Closer>;

std::string Named(const WrittenPiece& p) { return "the " + p.what + " " + p.source; }

std::string At(uint64_t offset) { return "offset " + std::to_string(offset); }

// Compares `size` bytes of the package from `offset` with the piece's source. Empty when
// they agree and the sizes do too.
std::string ComparePiece(const std::string& path, const WrittenPiece& piece, uint64_t offset,
                         uint64_t size) {
  FilePtr out(OpenInputStream(path, nullptr));
  FilePtr src(OpenInputStream(piece.source, nullptr));
  // The package is read from the piece's offset, while the source is read from its start.
  if (!out || !src || ::fseeko(out.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
    return Named(piece) + " cannot be read back";
  }
  constexpr size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> a(new char[kBlock]), b(new char[kBlock]);
  // Only the bytes both sides should have are compared here; a difference in size is reported
  // after the loop.
  const uint64_t common = std::min<uint64_t>(size, piece.size);
  uint64_t done = 0;
  while (done < common) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(common - done, kBlock));
    const size_t na = std::fread(a.get(), 1, want, out.get());
    const size_t nb = std::fread(b.get(), 1, want, src.get());
    const size_t n = std::min(na, nb);
    const auto diff = std::mismatch(a.get(), a.get() + n, b.get());
    // A short read on either side also ends the loop. For example, with want 65536 and only 100
    // bytes read from the package, a mismatch is reported at done + 100.
    if (diff.first != a.get() + n || n < want) {
      const uint64_t at = done + static_cast<uint64_t>(diff.first - a.get());
      return Named(piece) + " differs at byte " + std::to_string(at) + " (file " +
             At(offset + at) + ")";
    }
    done += n;
  }
  // Contents come first, so when the shorter side matches throughout, the report is about the
  // size.
  if (size != piece.size) {
    return Named(piece) + " reads back as " + std::to_string(size) + " bytes instead of " +
           std::to_string(piece.size) + " (file " + At(offset) + ")";
  }
  return {};
}

const WrittenPiece* Find(const std::vector<WrittenPiece>& pieces, const char* what) {
  for (const WrittenPiece& p : pieces) {
    if (p.what == what) return &p;
  }
  return nullptr;
}

}  // namespace

std::string VerifyWrittenPackage(const std::string& path, const std::vector<WrittenPiece>& pieces) {
  const WrittenPiece* program = Find(pieces, "program part");
  const WrittenPiece* settings = Find(pieces, "settings file");
  const WrittenPiece* module = Find(pieces, "loader module");
  const WrittenPiece* firmware = Find(pieces, "firmware");
  // The loader module is optional; the other three must have been written.
  if (!program || !settings || !firmware) return "the package is incomplete";

  Archive ar(path, Archive::Mode::Load);
  if (!ar.IsOpen()) return "it cannot be read back: " + DescribeOpenError(ar.OpenErrno());
  PackageInfo r;
  // A start found elsewhere than the program part's size puts it is told as such below.
  const PackageStatus start = FindPackageStart(ar, r);
  // BlocksMoved is let through so that the position check below reports the start with its
  // offsets.
  if (start != PackageStatus::Ok && start != PackageStatus::BlocksMoved) {
    return "no package start is found behind " + Named(*program) + " (" +
           At(program->offset + program->size) + ")";
  }
  // This value serves only the message below.
  const uint64_t startBlock = ar.GetPosition() - (std::strlen(CZefraDoc::kMarkerExeEnd) + 10);
  // The settings record must begin exactly where the settings piece was written.
  if (ar.GetPosition() != settings->offset) {
    return "the package start is found at " + At(startBlock) + " instead of " +
           At(program->offset + program->size) + ", inside " + Named(*program);
  }
  int version = 0;
  SettingsRecord record;
  // A version tag of 0 is refused just as a failed read is.
  if (!ReadVersionTag(ar, version) || version == 0 || !ReadRecordFields(ar, record, version)) {
    return Named(*settings) + " does not read back as a settings record (" +
           At(settings->offset) + ")";
  }
  const WrittenPiece& last = *firmware;
  if (ReadPackageBlocks(ar, r) != PackageStatus::Ok) {
    return "the blocks behind " + Named(*settings) + " do not read back up to the trailer at " +
           At(uint64_t{last.offset} + last.size + std::strlen(CZefraDoc::kMarkerFirmwareEnd) + 10);
  }
  // A written module and a module block found on reading must both be present or both be absent.
  if ((module != nullptr) != (r.m_bLoadModuleBlock != 0)) {
    return module ? "the block of " + Named(*module) + " is not found"
                  : std::string("a loader-module block is found where none was written");
  }
  const bool withModule = r.m_bLoadModuleBlock != 0;
  struct Check {
    const WrittenPiece* piece;
    uint64_t offset, size;
  };
  // The offsets come from the reader's own functions applied to the sizes it read, so a layout
  // that differs from the writer's shows up as a content difference.
  const Check checks[] = {
      {program, 0, r.m_nExeSize},
      {settings, SettingsOffset(r), r.m_nSettingsSize},
      {module, withModule ? LoadModuleOffset(r) : 0, r.m_nLoadModuleSize},
      {firmware, FirmwareOffset(r, withModule), r.m_nFirmwareSize},
  };
  for (const Check& c : checks) {
    if (!c.piece) continue;
    std::string problem = ComparePiece(path, *c.piece, c.offset, c.size);
    if (!problem.empty()) return problem;
  }
  // The file must end at the trailer.
  if (ar.Remaining() != 0) {
    return "bytes follow the trailer (" + At(ar.GetPosition()) + ")";
  }
  return {};
}

}  // namespace zefra
