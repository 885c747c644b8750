#include "ProgramPart.h"

#include <elf.h>

#include <cstdio>
#include <cstring>

#include "FileKind.h"
#include "core/InputFile.h"

namespace zefra::cli {
namespace {

// The start of an ELF header: identification, type and machine.
struct ElfStart {
  unsigned char ident[EI_NIDENT];
  uint16_t type;
  uint16_t machine;
};

bool ReadElfStart(const std::string& path, ElfStart& h) {
  std::FILE* in = OpenInputStream(path, nullptr);
  if (!in) return false;
  const size_t n = std::fread(&h, 1, sizeof h, in);
  std::fclose(in);
  return n == sizeof h && std::memcmp(h.ident, ELFMAG, SELFMAG) == 0;
}

}  // namespace

std::string NotAProgramOfThisSystem(const std::string& path) {
  ElfStart own{}, h{};
  if (!ReadElfStart("/proc/self/exe", own)) return "";  // nothing to compare with
  if (!ReadElfStart(path, h)) {
    switch (KindOfFile(path)) {
      case FileKind::Empty: return "an empty file";
      case FileKind::Settings: return "a settings file";
      case FileKind::SRecordImage: return "an S-record image";
      default: return "not a program";
    }
  }
  if (h.ident[EI_CLASS] != own.ident[EI_CLASS] || h.ident[EI_DATA] != own.ident[EI_DATA])
    return "a program for another processor";
  if (h.type != ET_EXEC && h.type != ET_DYN) return "not a program (an object file or core dump)";
  if (h.machine != own.machine) return "a program for another processor";
  return "";
}

}  // namespace zefra::cli
