#include "package/WindowProgramMark.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/Platform.h"

namespace zefra {

const char* const kWindowProgramSection = ".zefra";
const char* const kWindowProgramMark = "Korvo Zefra window program";

namespace {

// Reads pieces of a file; a piece past its end reads as nothing.
class FileBytes {
 public:
  explicit FileBytes(const std::string& path) : in_(platform::PathFromUtf8(path), std::ios::binary) {}
  bool IsOpen() const { return static_cast<bool>(in_); }

  std::string At(uint64_t offset, uint64_t count) {
    if (count > (64u << 20)) return {};  // no header or section of ours is that large
    std::string s(static_cast<size_t>(count), '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(s.data(), static_cast<std::streamsize>(count));
    if (in_.gcount() != static_cast<std::streamsize>(count)) return {};
    return s;
  }

 private:
  std::ifstream in_;
};

// A number of `size` bytes at `at`, in the byte order given.
uint64_t Number(const std::string& b, size_t at, size_t size, bool bigEndian) {
  if (at + size > b.size()) return 0;
  uint64_t v = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = static_cast<uint8_t>(b[bigEndian ? at + i : at + size - 1 - i]);
    v = (v << 8) | byte;
  }
  return v;
}

bool Marked(const std::string& section) {
  return section.compare(0, std::strlen(kWindowProgramMark), kWindowProgramMark) == 0;
}

// The identification, type and machine of the program running this code, when it is an ELF
// file (a Windows program: none, so every ELF file is for another system).
std::string OwnElfHeader() {
  FileBytes own(platform::RunningProgramPath());
  const std::string head = own.IsOpen() ? own.At(0, 20) : std::string();
  return head.compare(0, 4, "\x7f" "ELF") == 0 ? head : std::string();
}

ProgramPartKind CheckElf(FileBytes& f, const std::string& head) {
  const bool is64 = head[4] == 2, big = head[5] == 2;
  const std::string own = OwnElfHeader();
  const uint64_t type = Number(head, 16, 2, big), machine = Number(head, 18, 2, big);
  if (own.size() < 20 || own[4] != head[4] || own[5] != head[5] ||
      Number(own, 18, 2, big) != machine) {
    return ProgramPartKind::OtherProcessor;
  }
  if (type != 2 && type != 3) return ProgramPartKind::NotExecutable;  // ET_EXEC, ET_DYN
  const uint64_t shoff = Number(head, is64 ? 40 : 32, is64 ? 8 : 4, big);
  const uint64_t shentsize = Number(head, is64 ? 58 : 46, 2, big);
  const uint64_t shnum = Number(head, is64 ? 60 : 48, 2, big);
  const uint64_t shstrndx = Number(head, is64 ? 62 : 50, 2, big);
  if (shnum == 0 || shstrndx >= shnum || shentsize < (is64 ? 64u : 40u)) {
    return ProgramPartKind::OtherProgram;
  }
  const std::string table = f.At(shoff, shnum * shentsize);
  struct Section {
    uint64_t name, type, offset, size;
  };
  auto section = [&](uint64_t i) {
    const size_t at = static_cast<size_t>(i * shentsize);
    return is64 ? Section{Number(table, at, 4, big), Number(table, at + 4, 4, big),
                          Number(table, at + 24, 8, big), Number(table, at + 32, 8, big)}
                : Section{Number(table, at, 4, big), Number(table, at + 4, 4, big),
                          Number(table, at + 16, 4, big), Number(table, at + 20, 4, big)};
  };
  if (table.empty()) return ProgramPartKind::OtherProgram;
  const Section names = section(shstrndx);
  const std::string strings = f.At(names.offset, names.size);
  const std::string wanted = std::string(kWindowProgramSection) + '\0';
  for (uint64_t i = 0; i < shnum; ++i) {
    const Section s = section(i);
    if (s.type == 8 || s.name >= strings.size()) continue;  // SHT_NOBITS holds no bytes
    if (strings.compare(static_cast<size_t>(s.name), wanted.size(), wanted) != 0) continue;
    if (Marked(f.At(s.offset, s.size))) return ProgramPartKind::WindowProgram;
  }
  return ProgramPartKind::OtherProgram;
}

// The planned Win32 window program: a PE image for x86 or x86-64 with the same section.
ProgramPartKind CheckPe(FileBytes& f) {
  const std::string dos = f.At(0, 64);
  const uint64_t pe = Number(dos, 0x3C, 4, false);
  const std::string coff = f.At(pe, 24);
  if (coff.compare(0, 4, std::string("PE\0\0", 4)) != 0) return ProgramPartKind::NotAProgram;
  const uint64_t machine = Number(coff, 4, 2, false);
  if (machine != 0x14C && machine != 0x8664) return ProgramPartKind::OtherProcessor;
  const uint64_t characteristics = Number(coff, 22, 2, false);
  if (!(characteristics & 0x0002) || (characteristics & 0x2000)) {  // an image, not a DLL
    return ProgramPartKind::NotExecutable;
  }
  const uint64_t sections = Number(coff, 6, 2, false);
  const uint64_t optional = Number(coff, 20, 2, false);
  const std::string table = f.At(pe + 24 + optional, sections * 40);
  std::string wanted(kWindowProgramSection);
  wanted.resize(8, '\0');
  for (uint64_t i = 0; i < sections && !table.empty(); ++i) {
    const size_t at = static_cast<size_t>(i * 40);
    if (table.compare(at, 8, wanted) != 0) continue;
    const uint64_t virtualSize = Number(table, at + 8, 4, false);
    const uint64_t rawSize = Number(table, at + 16, 4, false);
    const uint64_t rawAt = Number(table, at + 20, 4, false);
    if (Marked(f.At(rawAt, std::min(virtualSize, rawSize)))) return ProgramPartKind::WindowProgram;
  }
  return ProgramPartKind::OtherProgram;
}

}  // namespace

ProgramPartKind KindOfProgramPart(const std::string& path) {
  FileBytes f(path);
  if (!f.IsOpen()) return ProgramPartKind::NotAProgram;
  const std::string head = f.At(0, 64);
  if (head.size() == 64 && head.compare(0, 4, "\x7f" "ELF") == 0 && (head[4] == 1 || head[4] == 2)) {
    return CheckElf(f, head);
  }
  if (head.size() == 64 && head.compare(0, 2, "MZ") == 0) return CheckPe(f);
  return ProgramPartKind::NotAProgram;
}

std::string DescribeProgramPart(ProgramPartKind kind) {
  switch (kind) {
    case ProgramPartKind::WindowProgram: return "";
    case ProgramPartKind::NotAProgram: return "not a program";
    case ProgramPartKind::OtherProcessor: return "a program for another processor";
    case ProgramPartKind::NotExecutable: return "not a program (an object file, library or core dump)";
    case ProgramPartKind::OtherProgram: return "another program";
  }
  return "not a program";
}

}  // namespace zefra
