#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zefra {

// One piece a build wrote: what it is, where its bytes came from and where they stand.
struct WrittenPiece {
  std::string what;    // "program part", "settings file", "loader module", "firmware"
  std::string source;  // the file copied
  uint64_t offset = 0;
  uint32_t size = 0;
};

// Reads the package at path back as an upgrade executable reads it (package start, settings
// record, blocks, trailer, the pieces at the offsets the reader computes) and compares each
// piece with its source. Empty when everything reads back as written; otherwise what differs
// first, naming the piece and the offset, e.g. "the firmware fw.s37 differs at byte 12 (file
// offset 4410)".
std::string VerifyWrittenPackage(const std::string& path, const std::vector<WrittenPiece>& pieces);

}  // namespace zefra
