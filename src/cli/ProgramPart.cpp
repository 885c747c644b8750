#include "ProgramPart.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "FileKind.h"
#include "core/Platform.h"

namespace zefra::cli {

namespace {

// What the header of a program file says: its format (ELF on Linux, PE on Windows), word
// size, byte order and processor, and whether it is a program rather than an object file
// or a library.
struct ProgramFormat {
  enum class Kind { None, Elf, Pe } kind = Kind::None;
  int wordClass = 0;  // ELF: 1 for 32-bit, 2 for 64-bit
  int byteOrder = 0;  // ELF: 1 little-endian, 2 big-endian
  uint16_t machine = 0;
  bool program = false;
};

uint16_t Read16(const unsigned char* p, bool bigEndian) {
  return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1])
                   : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

ProgramFormat ReadProgramFormat(const std::string& path) {
  ProgramFormat f;
  std::ifstream in(path, std::ios::binary);
  unsigned char h[64] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  const std::streamsize got = in.gcount();
  if (got >= 20 && std::memcmp(h, "\x7f" "ELF", 4) == 0) {
    f.kind = ProgramFormat::Kind::Elf;
    f.wordClass = h[4];
    f.byteOrder = h[5];
    const bool big = f.byteOrder == 2;
    const uint16_t type = Read16(h + 16, big);
    f.machine = Read16(h + 18, big);
    f.program = type == 2 || type == 3;  // ET_EXEC, ET_DYN
  } else if (got == sizeof h && h[0] == 'M' && h[1] == 'Z') {
    const uint32_t peAt = uint32_t{h[60]} | uint32_t{h[61]} << 8 | uint32_t{h[62]} << 16 |
                          uint32_t{h[63]} << 24;
    unsigned char pe[24] = {};
    in.seekg(peAt);
    in.read(reinterpret_cast<char*>(pe), sizeof pe);
    if (in.gcount() == sizeof pe && std::memcmp(pe, "PE\0\0", 4) == 0) {
      f.kind = ProgramFormat::Kind::Pe;
      f.machine = Read16(pe + 4, false);
      const uint16_t characteristics = Read16(pe + 22, false);
      // IMAGE_FILE_EXECUTABLE_IMAGE, and not IMAGE_FILE_DLL
      f.program = (characteristics & 0x0002) != 0 && (characteristics & 0x2000) == 0;
    }
  }
  return f;
}

}  // namespace

std::string NotAProgramOfThisSystem(const std::string& path) {
  const ProgramFormat own = ReadProgramFormat(platform::RunningProgramPath());
  if (own.kind == ProgramFormat::Kind::None) return "";  // nothing to compare with
  const ProgramFormat f = ReadProgramFormat(path);
  if (f.kind != own.kind) {
    switch (KindOfFile(path)) {
      case FileKind::Empty: return "an empty file";
      case FileKind::Settings: return "a settings file";
      case FileKind::SRecordImage: return "an S-record image";
      default: return "not a program";
    }
  }
  if (f.wordClass != own.wordClass || f.byteOrder != own.byteOrder)
    return "a program for another processor";
  if (!f.program) return "not a program (an object file or core dump)";
  if (f.machine != own.machine) return "a program for another processor";
  return "";
}

}  // namespace zefra::cli
