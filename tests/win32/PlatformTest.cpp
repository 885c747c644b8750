/*
 * Tests the Win32 side of the platform layer, where names are held as UTF-8 in the program and
 * turned into UTF-16 for the system. Each test round-trips such names through file creation,
 * replacement, locking, identity, folders, the environment and the command line. Most tests make
 * their own folder under the temp directory and check results through std::filesystem with wide
 * paths, independently of the code under test, then remove that folder at the end. Non-ASCII names
 * are used so that a path that went through the ANSI code page would fail to match.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "UnderWine.h"
#include "core/InputFile.h"
#include "core/Platform.h"
#include "package/FileIdentity.h"

namespace zefra::platform {

TEST(Win32Platform, PathsAreUtf8OutsideAndUtf16Inside) {
  // "Prüfung € 📞.txt": two-byte, three-byte and four-byte (surrogate pair) characters.
  const std::string name = "Pr\xc3\xbc" "fung \xe2\x82\xac \xf0\x9f\x93\x9e.txt";
  const std::wstring wide = WideFromUtf8(name);
  EXPECT_EQ(wide, L"Pr\u00fcfung \u20ac \U0001F4DE.txt");
  // Converting back must give the same bytes, surrogate pair included.
  EXPECT_EQ(Utf8FromWide(wide), name);

  const auto dir = std::filesystem::temp_directory_path() / L"zefra-platform-test";
  std::filesystem::create_directories(dir);
  const std::string path = Utf8FromWide(dir.wstring()) + "\\" + name;
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("old", f);
  std::fclose(f);
  // Checked through a wide path, so it shows the file exists under the UTF-16 name.
  EXPECT_TRUE(std::filesystem::exists(dir / wide)) << "the name reached the system as UTF-16";

  // Replacing an existing file, which rename() refuses on Windows.
  const std::string temp = Utf8FromWide(dir.wstring()) + "\\new.tmp";
  f = OpenFile(temp, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  EXPECT_TRUE(SyncFile(f));
  std::fclose(f);
  // The target already exists, so this must replace it; afterwards the target reads the new text
  // and the temporary name is gone.
  EXPECT_TRUE(MoveIntoPlace(temp, path));
  f = OpenFile(path, "rb");
  ASSERT_NE(f, nullptr);
  char text[8] = {};
  // Reads at most 7 bytes into the zeroed buffer, so it stays NUL-terminated.
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_STREQ(text, "new");
  EXPECT_FALSE(std::filesystem::exists(dir / L"new.tmp"));
  std::filesystem::remove_all(dir);
}

TEST(Win32Platform, RunningProgramPathIsThisTestProgram) {
  const std::string self = RunningProgramPath();
  EXPECT_EQ(std::filesystem::path(self).filename(), "test_win32.exe");
  // Checked via the wide path, so the UTF-8 result must resolve even under non-ASCII folder names.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WideFromUtf8(self))));
}

// The settings lock and the input checks: only files on disk are read; a locked settings file
// stays readable by everyone while a second locker is refused; identity is the file's own,
// not its inode number (always 0 here).
TEST(Win32Platform, RegularFilesLocksAndIdentity) {
  const auto dir = std::filesystem::temp_directory_path() / L"zefra-platform-lock";
  std::filesystem::create_directories(dir);
  const std::string folder = Utf8FromWide(dir.wstring());
  const std::string a = folder + "\\a.zsp", b = folder + "\\b.zsp";
  for (const std::string& path : {a, b}) {
    std::FILE* f = OpenFile(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("settings", f);
    std::fclose(f);
  }

  int error = 0;
  // A folder, a device name and a missing path each fail with their own error code.
  EXPECT_EQ(OpenRegularFile(folder, &error), -1);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(OpenRegularFile("NUL", &error), -1);
  EXPECT_EQ(error, kNotRegularFile);
  EXPECT_EQ(OpenRegularFile(folder + "\\missing", &error), -1);
  EXPECT_EQ(error, ENOENT);

  const int first = OpenRegularFile(a, &error);
  const int second = OpenRegularFile(a, &error);
  const int other = OpenRegularFile(b, &error);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_GE(other, 0);
  // The first lock holds; a second descriptor on the same file is refused with EWOULDBLOCK rather
  // than waiting.
  EXPECT_EQ(TryLockFile(first), 0);
  EXPECT_EQ(TryLockFile(second), EWOULDBLOCK);
  char text[9] = {};
  // Read through the refused descriptor while the lock is held.
  EXPECT_EQ(_read(second, text, 8), 8) << "the locked file is still readable";
  EXPECT_STREQ(text, "settings");
  // A lock on a different file is independent of the first.
  EXPECT_EQ(TryLockFile(other), 0);

  // Identity compares a descriptor with a path: the same file matches, while another file or a
  // missing path does not.
  EXPECT_TRUE(IsSameFile(second, a));
  EXPECT_FALSE(IsSameFile(second, b));
  EXPECT_FALSE(IsSameFile(second, folder + "\\missing"));
  for (int fd : {first, second, other}) _close(fd);
  std::filesystem::remove_all(dir);
}

TEST(Win32Platform, NamedFilesAreOneWhateverTheSpelling) {
  // The running program's own file, as a trace or an output may name it another way.
  const std::filesystem::path program(WideFromUtf8(RunningProgramPath()));
  const std::string folder = Utf8FromWide(program.parent_path().wstring());
  const std::string name = Utf8FromWide(program.filename().wstring());
  const std::string above = Utf8FromWide(program.parent_path().filename().wstring());
  const std::string self = RunningProgramPath();
  // Spellings through '.' and through '..' back into the same folder must name the same file as
  // the plain path.
  EXPECT_TRUE(zefra::IsSameFile(self, folder + "\\.\\" + name));
  EXPECT_TRUE(zefra::IsSameFile(self, folder + "\\..\\" + above + "\\" + name));

  // A name outside the ANSI code page reaches the system as UTF-16.
  const auto dir = std::filesystem::temp_directory_path() / L"zefra-platform-identity";
  std::filesystem::create_directories(dir);
  const std::string here = Utf8FromWide(dir.wstring());
  const std::string a = here + "\\\xe2\x82\xac.zsp", b = here + "\\b.zsp";
  for (const std::string& path : {a, b}) {
    std::FILE* f = OpenFile(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // The same file reached through '.' must match, while another file or a missing name must not.
  EXPECT_TRUE(zefra::IsSameFile(a, here + "\\.\\\xe2\x82\xac.zsp"));
  EXPECT_FALSE(zefra::IsSameFile(a, b));
  EXPECT_FALSE(zefra::IsSameFile(a, here + "\\missing"));
  std::filesystem::remove_all(dir);
}

// A folder named in letters of three scripts: every path made from a name, the current
// folder, the environment and the checks that try the operation itself.
TEST(Win32Platform, NamesOfAnyLanguageReachTheSystemWhole) {
  const std::string root = Utf8FromPath(std::filesystem::temp_directory_path()) +
                           "\\zefra-d\xc3\xa9 \xe2\x82\xac \xe5\x9b\xba";
  // The folder name mixes three scripts; PathFromUtf8 and Utf8FromPath must round-trip it exactly.
  const std::filesystem::path path = PathFromUtf8(root);
  EXPECT_EQ(path.filename().wstring(), L"zefra-d\u00e9 \u20ac \u56fa");
  EXPECT_EQ(Utf8FromPath(path), root);
  std::filesystem::create_directories(path);

  FileFacts facts;
  ASSERT_TRUE(FactsOf(root, facts));
  EXPECT_TRUE(facts.directory);
  EXPECT_FALSE(facts.regular);
  // MayCreateIn tries a trial file in the folder; the next check shows the folder is empty again.
  EXPECT_TRUE(MayCreateIn(root));
  EXPECT_TRUE(std::filesystem::is_empty(path)) << "the trial file is gone";
  // In a missing folder it fails and leaves ENOENT in errno.
  EXPECT_FALSE(MayCreateIn(root + "\\missing"));
  EXPECT_EQ(errno, ENOENT);

  const std::string file = root + "\\\xe5\x9b\xba\xe4\xbb\xb6.s37";
  std::FILE* f = OpenFile(file, "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_TRUE(FactsOf(file, facts));
  EXPECT_TRUE(facts.regular);
  // These facts were taken before the attribute changed, so the later true result shows
  // IsReadOnlyFile looks at the attribute itself.
  EXPECT_FALSE(IsReadOnlyFile(file, facts));
  EXPECT_TRUE(MayReadWrite(file));
  SetFileAttributesW(WideFromUtf8(file).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(IsReadOnlyFile(file, facts));
  // Wine run by root opens it for writing all the same, as Linux lets root.
  if (!zefra::test::UnderWine()) EXPECT_FALSE(MayReadWrite(file)) << "opened to find out, refused";
  // Cleared again so the file can be removed at the end.
  SetFileAttributesW(WideFromUtf8(file).c_str(), FILE_ATTRIBUTE_NORMAL);

  const std::string before = CurrentFolder();
  // Compared as paths rather than strings, then restored so later tests run where they started.
  ASSERT_TRUE(ChangeFolder(root));
  EXPECT_TRUE(std::filesystem::equivalent(PathFromUtf8(CurrentFolder()), path));
  EXPECT_TRUE(ChangeFolder(before));

  SetEnvironmentVariableW(L"ZEFRA_NAME_TEST", WideFromUtf8(file).c_str());
  // The wide value comes back as its UTF-8 bytes, and as an empty string once the variable is
  // removed.
  EXPECT_EQ(Environment("ZEFRA_NAME_TEST"), file);
  SetEnvironmentVariableW(L"ZEFRA_NAME_TEST", nullptr);
  EXPECT_EQ(Environment("ZEFRA_NAME_TEST"), "");

  EXPECT_TRUE(RemoveFile(file.c_str()));
  // After RemoveFile, FactsOf fails for the file that is gone.
  EXPECT_FALSE(FactsOf(file, facts));
  std::filesystem::remove_all(path);
}

TEST(Win32Platform, ArgumentsComeFromTheWideCommandLine) {
  // With a count of 0 and no argv, the arguments come from the wide command line.
  const std::vector<std::string> args = ProgramArguments(0, nullptr);
  ASSERT_FALSE(args.empty());
  // args[0] may name the program by another spelling or without its extension, so either the same
  // file or the same stem passes.
  EXPECT_TRUE(zefra::IsSameFile(args[0], RunningProgramPath()) ||
              PathFromUtf8(args[0]).stem() == PathFromUtf8(RunningProgramPath()).stem())
      << args[0];
}

}  // namespace zefra::platform
