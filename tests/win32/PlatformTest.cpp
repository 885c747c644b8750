#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Platform.h"

namespace zefra::platform {

TEST(Win32Platform, PathsAreUtf8OutsideAndUtf16Inside) {
  // "Prüfung € 📞.txt": two-byte, three-byte and four-byte (surrogate pair) characters.
  const std::string name = "Pr\xc3\xbc" "fung \xe2\x82\xac \xf0\x9f\x93\x9e.txt";
  const std::wstring wide = WideFromUtf8(name);
  EXPECT_EQ(wide, L"Pr\u00fcfung \u20ac \U0001F4DE.txt");
  EXPECT_EQ(Utf8FromWide(wide), name);

  const auto dir = std::filesystem::temp_directory_path() / L"zefra-platform-test";
  std::filesystem::create_directories(dir);
  const std::string path = Utf8FromWide(dir.wstring()) + "\\" + name;
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("old", f);
  std::fclose(f);
  EXPECT_TRUE(std::filesystem::exists(dir / wide)) << "the name reached the system as UTF-16";

  // Replacing an existing file, which rename() refuses on Windows.
  const std::string temp = Utf8FromWide(dir.wstring()) + "\\new.tmp";
  f = OpenFile(temp, "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  EXPECT_TRUE(SyncFile(f));
  std::fclose(f);
  EXPECT_TRUE(MoveIntoPlace(temp, path));
  f = OpenFile(path, "rb");
  ASSERT_NE(f, nullptr);
  char text[8] = {};
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_STREQ(text, "new");
  EXPECT_FALSE(std::filesystem::exists(dir / L"new.tmp"));
  std::filesystem::remove_all(dir);
}

TEST(Win32Platform, RunningProgramPathIsThisTestProgram) {
  const std::string self = RunningProgramPath();
  EXPECT_EQ(std::filesystem::path(self).filename(), "test_win32.exe");
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WideFromUtf8(self))));
}

}  // namespace zefra::platform
