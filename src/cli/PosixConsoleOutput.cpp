#include "ConsoleOutput.h"

namespace zefra::cli {

// A terminal takes the bytes as they are.
void ShowUtf8OnConsole() {}

}  // namespace zefra::cli
