#pragma once
#include <windows.h>

#include <string>

namespace zefra::win32 {

// One key of the engine's accelerator table ("Ctrl+Ins", "Alt+Backspace", "Shift+F6") as a
// virtual-key accelerator; false for a text it does not know.
bool AcceleratorOf(const std::string& keys, int id, ACCEL& accel);

// Accelerator table 128, from the engine's table.
HACCEL CreateFrameAccelerators();

}  // namespace zefra::win32
