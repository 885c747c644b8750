// Names cross between the settings' single-byte text and the system's UTF-8 in one place.
#include <gtest/gtest.h>

#include "core/StoredText.h"
#include "package/FileNames.h"

namespace zefra {
namespace {

// Each stored byte string must convert to UTF-8 and back to exactly the same bytes, including the
// empty string.
TEST(StoredText, NamesCrossBetweenWindows1252AndUtf8) {
  struct Case {
    std::string stored, utf8;
  };
  const Case cases[] = {
      {"fw.s37", "fw.s37"},
      {"firmw\xE4re \xE9.s37", "firmw\xC3\xA4re \xC3\xA9.s37"},
      {"\x80 \x93q\x94 \x9F", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xB8"},  // € “q” Ÿ
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromStored(c.stored), c.utf8) << c.utf8;
    std::string back;
    EXPECT_TRUE(StoredFromUtf8(c.utf8, back)) << c.utf8;
    EXPECT_EQ(back, c.stored) << c.utf8;
  }
  // The five unassigned bytes read as the controls Windows reads them as, and go back.
  const std::string unassigned = "\x81\x8D\x8F\x90\x9D";
  std::string back;
  EXPECT_EQ(Utf8FromStored(unassigned), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
  EXPECT_TRUE(StoredFromUtf8(Utf8FromStored(unassigned), back));
  EXPECT_EQ(back, unassigned);
}

// On a character with no single-byte form, the conversion fails and reports that character's UTF-8
// bytes in the third argument.
TEST(StoredText, ACharacterWithoutAByteIsRefusedAndNamed) {
  struct Case {
    std::string utf8, unstorable;
  };
  const Case cases[] = {
      {"\xE5\x9B\xBA\xE4\xBB\xB6.s37", "\xE5\x9B\xBA"},       // 固件.s37
      {"fw \xF0\x9F\x93\x9E.s37", "\xF0\x9F\x93\x9E"},          // a four-byte character
      {"\xC2\x80", "\xC2\x80"},  // U+0080: Windows-1252 puts € at 0x80, not this control
      {"\xC4\x80", "\xC4\x80"},  // Ā
  };
  for (const Case& c : cases) {
    std::string stored = "kept", letter;
    EXPECT_FALSE(StoredFromUtf8(c.utf8, stored, &letter)) << c.utf8;
    EXPECT_EQ(letter, c.unstorable);
  }
}

// Input that is not valid UTF-8, such as a lone lead byte, an encoded surrogate, an overlong form
// or a five-byte form, is copied byte for byte. LooksLikeUtf8 rejects it, so ShownUtf8 converts it
// as stored text.
TEST(StoredText, TextThatIsNoUtf8IsTakenByteForByte) {
  for (const std::string bytes : {"\xE9t\xE9", "\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xF8\x88\x80\x80\x80"}) {
    std::string stored;
    EXPECT_TRUE(StoredFromUtf8(bytes, stored));
    EXPECT_EQ(stored, bytes);
    EXPECT_FALSE(LooksLikeUtf8(bytes));
    EXPECT_EQ(ShownUtf8(bytes), Utf8FromStored(bytes));
  }
  // Plain ASCII does not count as UTF-8; only text with a valid multi-byte sequence does.
  EXPECT_FALSE(LooksLikeUtf8("plain"));
  EXPECT_TRUE(LooksLikeUtf8("d\xC3\xA9"));
  EXPECT_EQ(ShownUtf8("d\xC3\xA9"), "d\xC3\xA9");
}

// A relative stored name is converted to UTF-8 and appended to the settings folder; an absolute
// one ignores the folder, and an empty name stays empty.
TEST(StoredText, AnImageNameIsTheStoredNameInTheSettingsFolder) {
#ifdef _WIN32
  const std::string folder = "C:\\d\xC3\xA9\\", absolute = "C:\\fw\\f\xE9.s37";
  const std::string expected = "C:\\d\xC3\xA9\\f\xC3\xA9.s37", absoluteName = "C:\\fw\\f\xC3\xA9.s37";
#else
  const std::string folder = "/d\xC3\xA9/", absolute = "/fw/f\xE9.s37";
  const std::string expected = "/d\xC3\xA9/f\xC3\xA9.s37", absoluteName = "/fw/f\xC3\xA9.s37";
#endif
  EXPECT_EQ(ImagePathOf("f\xE9.s37", folder), expected);
  EXPECT_EQ(ImagePathOf("f\xE9.s37", ""), "f\xC3\xA9.s37");
  EXPECT_EQ(ImagePathOf(absolute, folder), absoluteName);
  EXPECT_EQ(ImagePathOf("", folder), "");
}

}  // namespace
}  // namespace zefra
