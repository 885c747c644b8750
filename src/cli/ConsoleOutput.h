#pragma once

namespace zefra::cli {

// What zefra-cli writes is UTF-8. On Windows a console shows it through the console's own
// UTF-16 calls (in its code page it would come out as other letters); redirected output stays
// UTF-8 bytes. Nothing to do elsewhere. Once, from main, for the life of the program.
void ShowUtf8OnConsole();

}  // namespace zefra::cli
