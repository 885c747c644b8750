#pragma once
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Processes.h"

namespace zefra::test {

struct CliResult {
  int code = -1;
  std::string out, err;
};

// Runs zefra-cli in this process with its output streams captured.
inline CliResult RunZefraCli(std::vector<std::string> args) {
  args.insert(args.begin(), "zefra-cli");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  auto* savedOut = std::cout.rdbuf(out.rdbuf());
  auto* savedErr = std::cerr.rdbuf(err.rdbuf());
  CliResult r;
  r.code = cli::RunCli(static_cast<int>(args.size()), argv.data());
  std::cout.rdbuf(savedOut);
  std::cerr.rdbuf(savedErr);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Runs the built zefra-cli as a person would, in the directory `cwd` (empty: this process's),
// with its standard input from /dev/null unless stdinFd is given.
inline CliResult RunZefraCliProgram(std::vector<std::string> args, const std::string& cwd = "",
                                    int stdinFd = -1) {
  args.insert(args.begin(), BuiltProgram("src/cli/zefra-cli"));
  const int null = stdinFd >= 0 ? -1 : ::open("/dev/null", O_RDONLY);
  RunResult run = RunProgram(args, {}, stdinFd >= 0 ? stdinFd : null, cwd);
  if (null >= 0) ::close(null);
  return CliResult{run.exitCode, run.out, run.err};
}

}  // namespace zefra::test
