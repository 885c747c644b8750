/*
 * Sets up signal handling and console output first, then hands RunCli the arguments as UTF-8 in an
 * argv-style array.
 */
#include <string>
#include <vector>

#include "CliCommand.h"
#include "ConsoleOutput.h"
#include "core/Platform.h"
#include "package/PendingFiles.h"

int main(int argc, char** argv) {
  zefra::InstallFileSignalHandling();
  zefra::cli::ShowUtf8OnConsole();
  // Every name is UTF-8 inside, on Windows too.
  std::vector<std::string> args = zefra::platform::ProgramArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& a : args) pointers.push_back(a.data());
  // The pointers point into args, which lives until RunCli returns; the final null ends the array
  // as argv does.
  pointers.push_back(nullptr);
  return zefra::cli::RunCli(static_cast<int>(args.size()), pointers.data());
}
