// Every Windows program carries the version resource, the program icon and a manifest that
// runs it as the invoker; the upgrade executables, copies of zefra.exe, carry them too.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Platform.h"
#include "core/ZefraVersion.h"

namespace {

using zefra::platform::WideFromUtf8;

// One built program: its path and the FileDescription its version resource must carry.
struct Program {
  const char* path;
  const wchar_t* description;
};

// Looks the name up in the one string table the key names. A missing or empty value comes back as
// an empty string, so an absent entry fails the comparison instead of dereferencing null.
std::wstring StringValue(const std::vector<char>& info, const wchar_t* name) {
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"";
  return static_cast<const wchar_t*>(value);
}

// Sets the flag passed through the LONG_PTR and returns FALSE to stop the enumeration at the first
// name, since one icon group is enough.
BOOL CALLBACK NoteFound(HMODULE, LPCWSTR, LPWSTR, LONG_PTR found) {
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// A resource of the program file, read without running it.
std::string Resource(HMODULE module, LPCWSTR type, LPCWSTR name) {
  // FindResourceW takes the name before the type, the reverse of this helper's parameters.
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return "";
  HGLOBAL loaded = LoadResource(module, found);
  // A resource need not end in a zero byte, so the string is built from its size rather than read
  // up to a terminator.
  return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
}

TEST(VersionResource, EveryProgramCarriesVersionIconAndManifest) {
  const Program programs[] = {
      {ZEFRA_WINDOW_PROGRAM, L"Zefra firmware upgrade for Korvo modems"},
      {ZEFRA_CLI_PROGRAM, L"Zefra firmware upgrades from the command line"},
  };
  const std::wstring version = WideFromUtf8(zefra::kZefraVersion);
  for (const Program& p : programs) {
    SCOPED_TRACE(p.path);
    const std::wstring path = WideFromUtf8(p.path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root block "\\" yields the fixed-size version record, not a string.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Builds major.minor.patch from the high and low words. For example, dwFileVersionMS
    // 0x00020005 and dwFileVersionLS 0x00010000 give "2.5.1". The fourth word is never compared.
    const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, version);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(StringValue(info, L"FileVersion"), version);
    EXPECT_EQ(StringValue(info, L"ProductVersion"), version);
    EXPECT_EQ(StringValue(info, L"CompanyName"), L"Korvo");
    EXPECT_EQ(StringValue(info, L"ProductName"), L"Zefra");
    EXPECT_EQ(StringValue(info, L"FileDescription"), p.description);

    // Mapped only as data and resources, so none of the program's code runs and its imports are
    // not loaded.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    // Stays false if the enumeration fails or finds no icon group.
    bool icon = false;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, NoteFound,
                       reinterpret_cast<LONG_PTR>(&icon));
    EXPECT_TRUE(icon) << "no program icon";
    // A missing manifest gives an empty string, so the find below fails and prints that empty
    // text.
    const std::string manifest = Resource(module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    // A plain text search for the attribute, with no XML parsing. Other spacing or single quotes
    // would fail it.
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
    FreeLibrary(module);
  }
}

}  // namespace
