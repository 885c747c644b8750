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

// Reads pieces of a file. Every size comes from the file itself, so each is held against the
// file's length before anything is allocated: a piece past its end reads as nothing.
class FileBytes {
 public:
  explicit FileBytes(const std::string& path) : in_(platform::PathFromUtf8(path), std::ios::binary | std::ios::ate) {
    const std::streamoff end = in_ ? static_cast<std::streamoff>(in_.tellg()) : -1;
    size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
  }
  bool IsOpen() const { return static_cast<bool>(in_); }

  std::string At(uint64_t offset, uint64_t count) {
    if (offset > size_ || count > size_ - offset) return {};
    std::string s(static_cast<size_t>(count), '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(s.data(), static_cast<std::streamsize>(count));
    if (in_.gcount() != static_cast<std::streamsize>(count)) return {};
    return s;
  }

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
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

// Whether the section of `size` bytes at `offset` begins with the mark; only the mark's
// length is read.
bool Marked(FileBytes& f, uint64_t offset, uint64_t size) {
  const size_t length = std::strlen(kWindowProgramMark);
  return size >= length && f.At(offset, length) == kWindowProgramMark;
}

// The ELF class, byte order and machine this program was built for: a window program must
// run where the builder runs. Known at build time, so no file of the running system is asked
// (a chroot or container may have no /proc). A Windows build has none: every ELF file is for
// another system there.
struct ElfTarget {
  int elfClass = 0, data = 0;  // 1 or 2 each; 0: no ELF target
  uint64_t machine = 0;
};

constexpr ElfTarget OwnElfTarget() {
#if defined(_WIN32)
  return {};
#else
  const int elfClass = sizeof(void*) == 8 ? 2 : 1;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  const int data = 2;
#else
  const int data = 1;
#endif
#if defined(__x86_64__)
  return {elfClass, data, 62};  // EM_X86_64 (x32 too)
#elif defined(__i386__)
  return {elfClass, data, 3};  // EM_386
#elif defined(__aarch64__)
  return {elfClass, data, 183};  // EM_AARCH64
#elif defined(__arm__)
  return {elfClass, data, 40};  // EM_ARM
#elif defined(__riscv)
  return {elfClass, data, 243};  // EM_RISCV
#elif defined(__powerpc64__)
  return {elfClass, data, 21};  // EM_PPC64
#elif defined(__powerpc__)
  return {elfClass, data, 20};  // EM_PPC
#elif defined(__s390x__)
  return {elfClass, data, 22};  // EM_S390
#elif defined(__loongarch64)
  return {elfClass, data, 258};  // EM_LOONGARCH
#elif defined(__mips__)
  return {elfClass, data, 8};  // EM_MIPS
#else
#error "the ELF machine of this processor is not known here"
#endif
#endif
}

ProgramPartKind CheckElf(FileBytes& f, const std::string& head) {
  const bool is64 = head[4] == 2, big = head[5] == 2;
  constexpr ElfTarget own = OwnElfTarget();
  const uint64_t type = Number(head, 16, 2, big), machine = Number(head, 18, 2, big);
  if (own.elfClass != head[4] || own.data != head[5] || own.machine != machine) {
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
  // The first section of that name decides: a program has it once.
  for (uint64_t i = 0; i < shnum; ++i) {
    const Section s = section(i);
    if (s.name >= strings.size()) continue;
    if (strings.compare(static_cast<size_t>(s.name), wanted.size(), wanted) != 0) continue;
    const bool holdsBytes = s.type != 8;  // SHT_NOBITS
    return holdsBytes && Marked(f, s.offset, s.size) ? ProgramPartKind::WindowProgram
                                                     : ProgramPartKind::OtherProgram;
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
  // The first section of that name decides: a program has it once.
  for (uint64_t i = 0; i < sections && !table.empty(); ++i) {
    const size_t at = static_cast<size_t>(i * 40);
    if (table.compare(at, 8, wanted) != 0) continue;
    const uint64_t virtualSize = Number(table, at + 8, 4, false);
    const uint64_t rawSize = Number(table, at + 16, 4, false);
    const uint64_t rawAt = Number(table, at + 20, 4, false);
    return Marked(f, rawAt, std::min(virtualSize, rawSize)) ? ProgramPartKind::WindowProgram
                                                            : ProgramPartKind::OtherProgram;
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
