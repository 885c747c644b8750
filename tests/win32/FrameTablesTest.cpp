// The frame's tables made from the engine's: accelerators and file dialog filters.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Accelerators.h"
#include "FileDialogs.h"
#include "run/CommandIds.h"
#include "run/CommandTable.h"

namespace zefra::win32 {
namespace {

TEST(FrameAccelerators, EveryKeyOfTheTableIsTaken) {
  // Every entry of the table must parse, and its command id must pass through unchanged into the
  // ACCEL.
  for (const Accelerator& a : AcceleratorTable()) {
    ACCEL accel{};
    EXPECT_TRUE(AcceleratorOf(a.keys, a.id, accel)) << a.keys;
    EXPECT_EQ(accel.cmd, a.id) << a.keys;
  }
}

TEST(FrameAccelerators, KeysAndModifiers) {
  struct Case {
    const char* keys;
    BYTE flags;
    WORD key;
  };
  // Named keys map to virtual-key codes and letters to their upper-case character; every result
  // has FVIRTKEY plus one flag per modifier.
  const Case cases[] = {
      {"Ctrl+N", FVIRTKEY | FCONTROL, 'N'},
      {"Ctrl+Ins", FVIRTKEY | FCONTROL, VK_INSERT},
      {"Alt+Backspace", FVIRTKEY | FALT, VK_BACK},
      {"Shift+Del", FVIRTKEY | FSHIFT, VK_DELETE},
      {"F6", FVIRTKEY, VK_F6},
      {"Shift+F1", FVIRTKEY | FSHIFT, VK_F1},
  };
  for (const Case& c : cases) {
    ACCEL accel{};
    ASSERT_TRUE(AcceleratorOf(c.keys, ID_EDIT_COPY, accel)) << c.keys;
    EXPECT_EQ(accel.fVirt, c.flags) << c.keys;
    EXPECT_EQ(accel.key, c.key) << c.keys;
  }
  ACCEL accel{};
  // An unknown modifier, a missing key, a function key out of range and an unknown key name are
  // each refused.
  for (const char* unknown : {"Hyper+N", "Ctrl+", "F0", "Ctrl+Nope"})
    EXPECT_FALSE(AcceleratorOf(unknown, ID_EDIT_COPY, accel)) << unknown;
}

TEST(FrameFileDialogs, FilterTextIsPairsEndingInTwoNuls) {
  // The length is given because the text holds NULs and would otherwise stop at the first one; 50
  // counts each part's NUL plus the final one.
  const std::wstring expected(L"Zefra Settings (*.zsp)\0*.zsp\0All Files (*.*)\0*.*\0\0", 50);
  EXPECT_EQ(DialogFilterText("Zefra Settings (*.zsp) | *.zsp | All Files (*.*) | *.* ||"),
            expected);
  // A ';'-separated pattern list stays whole within its part: 14 + 1 + 11 + 1 + 1 gives 28.
  const std::wstring two(L"Images (*.s37)\0*.s37;*.S37\0\0", 28);
  EXPECT_EQ(DialogFilterText("Images (*.s37) | *.s37;*.S37 ||"), two);
}

}  // namespace
}  // namespace zefra::win32
