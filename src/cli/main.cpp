#include "CliCommand.h"
#include "package/PendingFiles.h"

int main(int argc, char** argv) {
  zefra::InstallFileSignalHandling();
  return zefra::cli::RunCli(argc, argv);
}
