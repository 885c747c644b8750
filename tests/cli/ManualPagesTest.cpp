// The manual pages are written from the programs' own help at build time: every command and
// option the programs take is in them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CliCommand.h"

namespace zefra::test {
namespace {

std::string Page(const std::string& name) {
  std::ifstream in(std::string(ZEFRA_BINARY_DIR) + "/man/" + name + ".1");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page's text as a reader sees it: roff's "\-" is a minus.
std::string Unescaped(std::string page) {
  for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
  return page;
}

TEST(ManualPages, NameEveryCommandAndOptionOfThePrograms) {
  const std::string cli = Unescaped(Page("zefra-cli"));
  ASSERT_FALSE(cli.empty()) << "build/man/zefra-cli.1 is missing";
  ASSERT_FALSE(cli::Commands().empty());
  for (const cli::CliCommand& command : cli::Commands())
    EXPECT_NE(cli.find("\n" + command.name + "\n"), std::string::npos) << command.name;
  for (const char* option : {"--trace", "--force", "--version", "--all-rack", "--program"})
    EXPECT_NE(cli.find(option), std::string::npos) << option;
  EXPECT_NE(cli.find("130"), std::string::npos) << "the exit codes";

  const std::string sim = Unescaped(Page("zefra-modem-sim"));
  for (const char* option : {"--paced", "--lock", "--version", "idle-ms="})
    EXPECT_NE(sim.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace zefra::test
