/*
 * Tests that check reports, for each file, its line count, record counts, address range and first
 * fault; that check and build accept and reject the same images; and that inspect fails with a
 * message when length prefixes claim more memory than the process may have. The fixture's Cli
 * builds one shell command that changes to a fresh workspace, runs an optional prelude, runs
 * zefra-cli with the arguments, and sends both output streams to files. Those files are then read
 * back into a CliRun, so the tests compare whole outputs exactly.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "fakes/PackageWorkspace.h"
#include "fakes/WindowProgramStandIn.h"
#include "fakes/ZspBytes.h"

namespace zefra::test {
namespace {

const std::string kCli = std::string(ZEFRA_BINARY_DIR) + "/src/cli/zefra-cli";

struct CliRun {
  int exit = -1;  // the shell's status: 128 + signal when zefra-cli was killed
  std::string out, err;
};

// Wraps s in single quotes for sh, closing and reopening the quotes around each embedded quote:
// it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class CheckCommandTest : public ::testing::Test {
 protected:
  PackageWorkspace ws;

  // zefra-cli with the arguments, in the workspace, after the shell's `prelude`.
  CliRun Cli(const std::string& args, const std::string& prelude = "") {
    // args are spliced in unquoted so a caller can pass several words; a prelude must end in its
    // own separator, as "ulimit -v 262144; " does.
    const std::string cmd = "cd " + Quote(ws.Dir()) + " && " + prelude + Quote(kCli) + " " +
                            args + " >" + Quote(ws.Path("out.txt")) + " 2>" +
                            Quote(ws.Path("err.txt"));
    CliRun r;
    // The whole command is quoted again as one argument to sh -c, so the cd, the prelude,
    // zefra-cli and the redirections all run in a single shell.
    const int status = std::system(("sh -c " + Quote(cmd)).c_str());
    // -1 when the status is not a normal exit.
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = PackageWorkspace::Read(ws.Path("out.txt"));
    r.err = PackageWorkspace::Read(ws.Path("err.txt"));
    return r;
  }
};

// A fault in one file sets exit 1 but reporting goes on with the next; an unreadable file goes to
// stderr; no file at all is a usage error, exit 2.
TEST_F(CheckCommandTest, EachFileGetsItsCountsRangeAndFirstFault) {
  ws.Write("good.s37", MakeSRecords(3, 1));
  ws.Write("empty.s37", "");
  ws.Write("bad.s37", MakeSRecords(1, 2) + "S1061000010203E4\r\nS1061000010203X3\r\n");

  // Three S3 records spanning 0x00010000-0x0001002F, 0x30 bytes, 16 each.
  CliRun r = Cli("check good.s37 empty.s37");
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out,
            "good.s37: OK\n  5 lines; records: S0 1, S3 3, S7 1; addresses: "
            "0x00010000-0x0001002F\n"
            "empty.s37: OK\n  0 lines; records: none; addresses: none\n");
  EXPECT_EQ(r.err, "");

  r = Cli("check bad.s37 good.s37 missing.s37");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out,
            "bad.s37 line 4: checksum mismatch\n  5 lines; records: S0 1, S3 1, S7 1; "
            "addresses: 0x00010000-0x0001000F\n"
            "good.s37: OK\n  5 lines; records: S0 1, S3 3, S7 1; addresses: "
            "0x00010000-0x0001002F\n");
  EXPECT_EQ(r.err, "zefra-cli: cannot read missing.s37: No such file or directory\n");

  EXPECT_EQ(Cli("check").exit, 2) << "a file is required";
}

// What check accepts, build accepts, and the other way round: one set of rules.
TEST_F(CheckCommandTest, CheckAndBuildJudgeImagesAlike) {
  const std::string image = MakeSRecords(3, 1);
  // Five image lines, then one empty line and the 0x1A byte: seven lines, all accepted.
  ws.Write("dos.s37", image + "\r\n\x1A");
  // One data line dropped: the S5 record still counts three.
  const size_t second = image.find("\r\n") + 2, third = image.find("\r\n", second) + 2;
  ws.Write("dropped.s37", image.substr(0, second) + image.substr(third, image.rfind("S7") - third) +
                              "S5030003F9\r\n" + image.substr(image.rfind("S7")));

  CliRun r = Cli("check dos.s37 dropped.s37");
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out,
            "dos.s37: OK\n  7 lines; records: S0 1, S3 3, S7 1; addresses: 0x00010000-0x0001002F; "
            "ends in 1 empty line and the end-of-file byte 0x1A (accepted)\n"
            "dropped.s37 line 4: data record count mismatch: the count record gives 3, 2 data "
            "records precede it\n  5 lines; records: S0 1, S3 2, S5 1, S7 1; addresses: "
            "0x00010010-0x0001002F\n");

  ws.Write("zefra", PackageWorkspace::Read(WindowProgramStandIn()), 0755);
  // Each image becomes the firmware of a settings file with no loader; build must take dos.s37
  // unchanged, trailing 0x1A included, and refuse dropped.s37 with the same message check gave.
  for (const char* fw : {"dos.s37", "dropped.s37"}) {
    SCOPED_TRACE(fw);
    ws.WriteSettings(std::string(fw) + ".zsp", 1, "NOFILEHERE", fw);
    r = Cli(std::string("build -o out.exe ") + fw + ".zsp");
    if (std::string(fw) == "dos.s37") {
      EXPECT_EQ(r.exit, 0) << r.err;
      const std::string built = PackageWorkspace::Read(ws.Path("out.exe"));
      EXPECT_NE(built.find(image + "\r\n\x1A"), std::string::npos) << "copied byte for byte";
    } else {
      EXPECT_EQ(r.exit, 1);
      EXPECT_NE(r.err.find("dropped.s37 line 4: data record count mismatch"), std::string::npos)
          << r.err;
    }
  }
}

// A file whose length prefixes claim nearly all of its gigabyte: inspect must end with a
// message, not an abort, however little memory the process may have.
TEST_F(CheckCommandTest, HostileLengthsUnderAnAddressSpaceLimitEndWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and AddressSanitizer do not go together";
#endif
  // Both length prefixes stay below this size, so they fit inside the file and cannot be rejected
  // by the file's size alone.
  const uint32_t gib = 1u << 30;
  const struct {
    const char* name;
    std::string head;
    std::string message;
  } cases[] = {
      {"tag", "\xFF\xFF\xFF" + Num(gib - 16), "Zefra: Invalid or Corrupt ZSP file\n"},
      {"field", Str(TagText(7)) + Num(0) + Num(0) + Num(0) + Num(0) + Num(0) + "\xFF\xFF\xFF" +
                    Num(gib - 128),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ws.Write("big.zsp", c.head);
    // Extends the file to 1 GiB without writing the bytes, so the disk holds little while the
    // claimed lengths still fit.
    ASSERT_EQ(::truncate(path.c_str(), off_t{gib}), 0);  // sparse
    // Caps the shell and zefra-cli at 262144 KiB, 256 MiB of address space, far below the
    // near-gigabyte the prefixes claim, so allocating that much has to fail.
    const CliRun r = Cli("inspect big.zsp", "ulimit -v 262144; ");
    EXPECT_EQ(r.exit, 1) << r.err;
    // An empty message marks the field case, whose whole stderr is checked below; the tag case
    // checks only the prefix and that no bad_alloc text escaped.
    if (!c.message.empty()) {
      // The window's text first; the terminal may add a line naming the file's kind.
      EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
      EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "Zefra: Could not read " + path + ": Cannot allocate memory.\n");
    }
  }
}

}  // namespace
}  // namespace zefra::test
