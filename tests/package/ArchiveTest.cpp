/*
 * Checks Archive, the binary file reader and writer: four-byte little-endian numbers, strings with
 * a length prefix in three sizes plus a UTF-16 form read back as 8-bit text, and failing with
 * EndOfFile before allocating when a length runs past the file. It also covers raw reads, the
 * stored path, open failures, and Store mode, which replaces the target only on Commit, keeping
 * its permissions.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "AllocationProbe.h"
#include "fakes/ZspBytes.h"
#include "package/Archive.h"

namespace zefra {
namespace {

using test::TempDir;

// Writes through the callback, commits, and returns the file's bytes. It uses EXPECT so that a
// failure here still returns something.
std::string Stored(const TempDir& dir, const std::function<void(Archive&)>& write) {
  const std::string path = dir.File("out.bin");
  Archive ar(path, Archive::Mode::Store);
  EXPECT_TRUE(ar.IsOpen());
  write(ar);
  EXPECT_TRUE(ar.Commit());
  return TempDir::Read(path);
}

TEST(Archive, NumbersAreFourBytesLeastSignificantFirst) {
  TempDir dir;
  std::string bytes = Stored(dir, [](Archive& ar) {
    ar.WriteNumber(0x12345678);
    ar.WriteNumber(0xFFFFFFFE);
  });
  EXPECT_EQ(bytes, std::string("\x78\x56\x34\x12\xFE\xFF\xFF\xFF", 8));

  Archive in(dir.File("out.bin"), Archive::Mode::Load);
  uint32_t a = 0, b = 0, c = 0;
  EXPECT_TRUE(in.ReadNumber(a));
  EXPECT_TRUE(in.ReadNumber(b));
  EXPECT_EQ(a, 0x12345678u);
  EXPECT_EQ(b, 0xFFFFFFFEu);
  // After two numbers, 8 bytes in all, nothing is left, so the third read fails with EndOfFile.
  EXPECT_FALSE(in.ReadNumber(c));
  EXPECT_EQ(in.GetError(), ArchiveError::EndOfFile);
}

TEST(Archive, StringPrefixesFollowTheLength) {
  struct Case {
    size_t length;
    std::string prefix;
  };
  // 254 is the largest one-byte length and 65533 the largest two-byte one; longer lengths use FF
  // FF FF and four bytes. 833 is 0x0341, stored as FF 41 03, and 70000 is 0x00011170, stored as FF
  // FF FF 70 11 01 00. 65534 already takes the long form, since FF FE starts the UTF-16 form
  // below.
  const Case cases[] = {
      {0, std::string("\x00", 1)},
      {1, "\x01"},
      {254, "\xFE"},
      {255, std::string("\xFF\xFF\x00", 3)},
      {833, "\xFF\x41\x03"},
      {65533, "\xFF\xFD\xFF"},
      {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
      {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    TempDir dir;
    std::string text(c.length, 'x');
    // A high last byte shows that 8-bit bytes pass through unchanged both ways.
    if (c.length) text[c.length - 1] = '\xE9';
    std::string bytes = Stored(dir, [&](Archive& ar) { ar.WriteString(text); });
    EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix);
    EXPECT_EQ(bytes.size(), c.prefix.size() + c.length);

    Archive in(dir.File("out.bin"), Archive::Mode::Load);
    std::string back;
    EXPECT_TRUE(in.ReadString(back));
    EXPECT_EQ(back, text);
  }
}

TEST(Archive, ReadsLongerPrefixFormsForShortStrings) {
  TempDir dir;
  // The reader accepts a longer prefix form than the length needs.
  const std::string bytes = std::string("\xFF\x03\x00" "abc", 6) +
                            std::string("\xFF\xFF\xFF\x02\x00\x00\x00" "de", 9);
  Archive in(dir.Write("f", bytes), Archive::Mode::Load);
  std::string a, b;
  EXPECT_TRUE(in.ReadString(a));
  EXPECT_TRUE(in.ReadString(b));
  EXPECT_EQ(a, "abc");
  EXPECT_EQ(b, "de");
}

TEST(Archive, Utf16StringsAreNarrowedToEightBits) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  // After FF FE FF, a count of 16-bit units follows, each stored low byte first, and each is
  // narrowed to one Windows-1252 byte: Latin-1 letters stay as they are, 0x20AC becomes 0x80, and
  // anything without a byte, including a whole surrogate pair, becomes '?'.
  const Case cases[] = {
      {"short", std::string("\xFF\xFE\xFF\x03" "A\0\xE9\0z\0", 10), "A\xE9z"},
      {"the euro sign is 0x80, as the settings' text has it",
       std::string("\xFF\xFE\xFF\x02\xAC\x20" "b\0", 8), "\x80" "b"},
      {"outside Windows-1252 becomes ?", std::string("\xFF\xFE\xFF\x02\xFA\x56" "b\0", 8), "?b"},
      {"a surrogate pair counts once", std::string("\xFF\xFE\xFF\x03\x3D\xD8\x00\xDE!\0", 10),
       "?!"},
      {"empty", std::string("\xFF\xFE\xFF\x00", 4), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The trailing one-character string shows the read stopped exactly at the end of the UTF-16
    // units.
    Archive in(dir.Write("f", c.bytes + "\x01Q"), Archive::Mode::Load);
    std::string s, next;
    EXPECT_TRUE(in.ReadString(s));
    EXPECT_EQ(s, c.text);
    EXPECT_TRUE(in.ReadString(next));  // the stream stands right behind the string
    EXPECT_EQ(next, "Q");
  }

  // 300 units: the second prefix takes its two-byte form.
  std::string units;
  for (int i = 0; i < 300; ++i) units += std::string("k\0", 2);
  TempDir dir;
  // 300 is 0x012C, so the unit count is FF 2C 01.
  Archive in(dir.Write("f", std::string("\xFF\xFE\xFF\xFF\x2C\x01", 6) + units), Archive::Mode::Load);
  std::string s;
  EXPECT_TRUE(in.ReadString(s));
  EXPECT_EQ(s, std::string(300, 'k'));
}

TEST(Archive, APrefixBeyondTheFileEndsBeforeAnythingIsAllocated) {
  const std::string cases[] = {
      std::string("\x05" "abcd", 5),                             // one byte short
      std::string("\xFF\xFD\xFF" "tiny", 7),                     // 65533 claimed
      std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "tiny", 11),     // 4 GiB claimed
      std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10),  // 2^31 UTF-16 units
      std::string("\xFF\x01", 2),                                // the prefix itself is cut
  };
  for (const auto& bytes : cases) {
    TempDir dir;
    Archive in(dir.Write("f", bytes), Archive::Mode::Load);
    std::string s = "before";
    test::AllocationProbe probe;
    EXPECT_FALSE(in.ReadString(s));
    // No allocation may be larger than the whole file, so the claimed length is checked against
    // the file before any buffer is made.
    EXPECT_LE(probe.Largest(), bytes.size());
    EXPECT_EQ(in.GetError(), ArchiveError::EndOfFile);
    // A failed read leaves the target string unchanged.
    EXPECT_EQ(s, "before");
    // The error sticks: nothing more is read.
    uint32_t n;
    EXPECT_FALSE(in.ReadNumber(n));
  }
}

TEST(Archive, RawReadsReturnShortCountsWithoutError) {
  TempDir dir;
  Archive in(dir.Write("f", "abc"), Archive::Mode::Load);
  char buf[8];
  // A short raw read returns the byte count actually read and is not an error. Only Seek past the
  // end fails.
  EXPECT_EQ(in.Read(buf, 8), 3u);
  EXPECT_EQ(in.Read(buf, 8), 0u);
  EXPECT_FALSE(in.Failed());
  EXPECT_TRUE(in.Seek(1));
  EXPECT_EQ(in.Read(buf, 1), 1u);
  EXPECT_EQ(buf[0], 'b');
  EXPECT_FALSE(in.Seek(4));
}

TEST(Archive, KnowsItsAbsolutePath) {
  TempDir dir;
  dir.Write("f.zsp", "x");
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::current_path(dir.path());
  Archive in("./sub/../f.zsp", Archive::Mode::Load);
  EXPECT_TRUE(in.IsOpen());
  // "." goes; ".." stays for the system, which alone knows whether sub is a link.
  EXPECT_EQ(in.GetFilePath(), dir.File("sub/../f.zsp"));
}

TEST(Archive, OpenFailuresAreReported) {
  TempDir dir;
  Archive missing(dir.File("nope"), Archive::Mode::Load);
  EXPECT_FALSE(missing.IsOpen());
  // The reason for a failed open is kept as errno, so a caller can report it.
  EXPECT_EQ(missing.OpenErrno(), ENOENT);
  Archive directory(dir.path(), Archive::Mode::Load);
  EXPECT_FALSE(directory.IsOpen());
  Archive noDir(dir.File("no/such/dir/f"), Archive::Mode::Store);
  EXPECT_FALSE(noDir.IsOpen());
}

TEST(Archive, StoringLeavesTheTargetAloneUntilCommit) {
  TempDir dir;
  const std::string target = dir.Write("s.zsp", "old contents");
  {
    Archive ar(target, Archive::Mode::Store);
    ASSERT_TRUE(ar.IsOpen());
    ar.WriteString("new");
    EXPECT_EQ(TempDir::Read(target), "old contents");
    // No Commit: the archive is dropped.
  }
  EXPECT_EQ(TempDir::Read(target), "old contents");
  // Store writes to another file, and dropping the archive without Commit leaves nothing behind.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"s.zsp"});

  Archive ar(target, Archive::Mode::Store);
  ar.WriteString("new");
  EXPECT_TRUE(ar.Commit());
  // Three is below 255, so the one-byte prefix holds it.
  EXPECT_EQ(TempDir::Read(target), "\x03new");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"s.zsp"});
}

TEST(Archive, AWriteErrorEndsTheOperationAndKeepsTheTarget) {
  TempDir dir;
  const std::string target = dir.Write("s.zsp", "old contents");
  // The file-size limit makes the system refuse the write, as a full disk does.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // 100 bytes are far too few for the 200000-byte string below.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool committed = true;
  ArchiveError error = ArchiveError::None;
  {
    Archive ar(target, Archive::Mode::Store);
    ar.WriteString(std::string(200000, 'z'));
    committed = ar.Commit();
    error = ar.GetError();
  }
  // The limits are restored before any checks, so later tests can write normally.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(committed);
  EXPECT_EQ(error, ArchiveError::WriteFailed);
  EXPECT_EQ(TempDir::Read(target), "old contents");
  // Only the target remains, with its old bytes, and no temporary file is left.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"s.zsp"});
}

TEST(Archive, StoringKeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  const std::string target = dir.Write("s.zsp", "x");
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  Archive ar(target, Archive::Mode::Store);
  ar.WriteString("y");
  ASSERT_TRUE(ar.Commit());
  // The replacement file gets the 0640 mode of the file it replaced.
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
}

}  // namespace
}  // namespace zefra
