#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/PackageWorkspace.h"
#include "core/Platform.h"
#ifndef _WIN32
#include "AllocationProbe.h"
#endif
#include "fakes/WindowProgramStandIn.h"
#include "package/WindowProgramMark.h"

namespace zefra::test {
namespace {

void Put(std::string& b, size_t at, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
}

// A PE image as the planned Win32 window program is: a DOS header, the PE and COFF headers,
// one section holding `content`.
std::string PeImage(const std::string& sectionName, const std::string& content,
                    uint16_t machine = 0x8664, uint16_t characteristics = 0x0022) {
  std::string b(128, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put(b, 0x3C, 64, 4);
  b.replace(64, 4, std::string("PE\0\0", 4));
  Put(b, 68, machine, 2);
  Put(b, 70, 1, 2);                 // one section
  Put(b, 84, 0, 2);                 // no optional header in this sketch
  Put(b, 86, characteristics, 2);
  std::string name = sectionName;
  name.resize(8, '\0');
  b.replace(88, 8, name);
  Put(b, 96, content.size(), 4);    // virtual size
  Put(b, 104, content.size(), 4);   // raw size
  Put(b, 108, 128, 4);              // raw data right behind the table
  return b + content;
}

// A PE image with `count` sections named ".zefra": the first holds `first`, right behind the
// table; every other one claims `claimed` bytes at offset `otherAt`.
std::string PeWithSections(uint32_t count, const std::string& first, uint32_t claimed,
                           uint32_t otherAt = 0) {
  std::string b = PeImage(".zefra", "");
  Put(b, 70, count, 2);
  const size_t data = 88 + 40 * size_t(count);
  b.resize(data, '\0');
  Put(b, 96, first.size(), 4);
  Put(b, 104, first.size(), 4);
  Put(b, 108, data, 4);
  for (uint32_t i = 1; i < count; ++i) {
    const size_t at = 88 + 40 * size_t(i);
    b.replace(at, 6, ".zefra");
    Put(b, at + 8, claimed, 4);
    Put(b, at + 16, claimed, 4);
    Put(b, at + 20, otherAt, 4);
  }
  return b + first;
}

// The headers of an x86-64 Linux program without sections: a program of the machine this
// test runs on for Linux, of another system on Windows.
std::string LinuxProgramHeaders() {
  std::string b(64, '\0');
  b.replace(0, 4, "\x7f" "ELF");
  b[4] = 2;  // 64-bit
  b[5] = 1;  // little-endian
  Put(b, 16, 2, 2);     // ET_EXEC
  Put(b, 18, 0x3E, 2);  // x86-64
  return b;
}

TEST(WindowProgramMark, OnlyAProgramCarryingTheMarkIsTheWindowProgram) {
  PackageWorkspace ws;
  const std::string standIn = PackageWorkspace::Read(WindowProgramStandIn());
  std::string damaged = standIn;
  damaged.replace(damaged.find(kWindowProgramMark), 5, "Kxrvo");
  const std::string mark = std::string(kWindowProgramMark) + '\0';
  struct Case {
    const char* name;
    std::string path;
    ProgramPartKind kind;
  };
  std::vector<Case> cases = {
      {"the stand-in", WindowProgramStandIn(), ProgramPartKind::WindowProgram},
      {"this test program", platform::RunningProgramPath(), ProgramPartKind::OtherProgram},
      {"the mark damaged", ws.Write("damaged", damaged), ProgramPartKind::OtherProgram},
      {"an S-record image", ws.Write("fw.s37", MakeSRecords(3, 1)), ProgramPartKind::NotAProgram},
      {"missing", ws.Path("missing"), ProgramPartKind::NotAProgram},
      {"the Win32 window program", ws.Write("w.exe", PeImage(".zefra", mark)),
       ProgramPartKind::WindowProgram},
      {"a Win32 program without the mark", ws.Write("o.exe", PeImage(".data", mark)),
       ProgramPartKind::OtherProgram},
      {"a Win32 program for ARM", ws.Write("a.exe", PeImage(".zefra", mark, 0x1C0)),
       ProgramPartKind::OtherProcessor},
      {"a Win32 library", ws.Write("l.dll", PeImage(".zefra", mark, 0x8664, 0x2022)),
       ProgramPartKind::NotExecutable},
      // The first section of the name decides; a marked one behind it is not looked for.
      {"a Win32 program whose second mark section is marked",
       ws.Write("2.exe", PeWithSections(2, "unmarked", mark.size(), 88 + 80 + 8) + mark), ProgramPartKind::OtherProgram},
      {"a Win32 program whose mark section lies past its end",
       ws.Write("p.exe", PeImage(".zefra", mark).substr(0, 128 + 8)),
       ProgramPartKind::OtherProgram},
  };
#ifdef _WIN32
  cases.push_back({"a Linux program", ws.Write("linux", LinuxProgramHeaders()),
                   ProgramPartKind::OtherProcessor});
#else
  // The stand-in is an ELF program here, so its headers can be bent.
  std::string object = standIn, foreign = standIn;
  object[16] = 1;                                       // ET_REL
  foreign[18] = static_cast<char>(foreign[18] ^ 0x40);  // another machine
  cases.push_back({"a system program", "/bin/ls", ProgramPartKind::OtherProgram});
  cases.push_back({"an object file", ws.Write("object", object), ProgramPartKind::NotExecutable});
  cases.push_back({"another processor", ws.Write("foreign", foreign),
                   ProgramPartKind::OtherProcessor});
#if defined(__x86_64__)
  cases.push_back({"a program without sections", ws.Write("linux", LinuxProgramHeaders()),
                   ProgramPartKind::OtherProgram});
#endif
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KindOfProgramPart(c.path), c.kind);
  }
  EXPECT_EQ(DescribeProgramPart(ProgramPartKind::OtherProgram), "another program");
  EXPECT_EQ(DescribeProgramPart(ProgramPartKind::WindowProgram), "");
}

#ifndef _WIN32
// A crafted program part is refused without reading what its headers only claim: mark
// sections of 64 MB each in a file of a few hundred bytes cost no allocation beyond the file's
// own length and the stream's buffer.
TEST(WindowProgramMark, SizesTheHeadersClaimAreHeldAgainstTheFile) {
  PackageWorkspace ws;
  const uint32_t claimed = (64u << 20) - 1;
  std::string crafted = PeWithSections(16, "not the mark", claimed);
  Put(crafted, 96, claimed, 4);  // the first one claims as much
  Put(crafted, 104, claimed, 4);
  const std::string path = ws.Write("crafted.exe", crafted);
  AllocationProbe probe;
  EXPECT_EQ(KindOfProgramPart(path), ProgramPartKind::OtherProgram);
  EXPECT_LT(probe.Largest(), 16u * 1024);
}
#endif

}  // namespace
}  // namespace zefra::test
