#include "CliCommand.h"

int main(int argc, char** argv) { return zefra::cli::RunCli(argc, argv); }
