// zefra-cli as a command-line tool: commands, help, version, the fields list and the one
// message scheme, through the program as built.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "CliRunner.h"
#include "fakes/ZspBytes.h"
#include "package/RecordFields.h"

namespace zefra::test {
namespace {

// Each unknown command exits 2 with nothing on stdout; a suggestion is added for a near
// misspelling or a case difference, not for "frobnicate"; a topic after help is judged the same
// way; every message ends with the pointer to help.
TEST(CommandLine, UnknownCommandsAreNamedWithASuggestion) {
  struct Case {
    std::vector<std::string> args;
    std::string first;
  };
  const Case cases[] = {
      {{"updgrade", "x.zsp"}, "zefra-cli: 'updgrade' is not a zefra-cli command; did you mean 'upgrade'?\n"},
      {{"Inspect"}, "zefra-cli: 'Inspect' is not a zefra-cli command; did you mean 'inspect'?\n"},
      {{"frobnicate"}, "zefra-cli: 'frobnicate' is not a zefra-cli command\n"},
      {{"help", "bulid"}, "zefra-cli: 'bulid' is not a zefra-cli command; did you mean 'build'?\n"},
  };
  for (const Case& c : cases) {
    CliResult r = RunZefraCliProgram(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.first + "Run 'zefra-cli help' for the list of commands.\n");
  }
}

TEST(CommandLine, VersionAndHelp) {
  // --version and version must print the same text, starting with "zefra-cli ".
  CliResult version = RunZefraCliProgram({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, RunZefraCliProgram({"version"}).out);
  EXPECT_EQ(version.out.rfind("zefra-cli ", 0), 0u);

  CliResult help = RunZefraCliProgram({"help"});
  EXPECT_EQ(help.code, 0);
  for (const char* command : {"build", "extract", "fields", "inspect", "new", "set", "upgrade"})
    EXPECT_NE(help.out.find(command), std::string::npos) << command;

  // help build and build --help must print identical text.
  CliResult build = RunZefraCliProgram({"help", "build"});
  EXPECT_EQ(build.code, 0);
  EXPECT_NE(build.out.find("--program"), std::string::npos) << build.out;
  EXPECT_EQ(build.out, RunZefraCliProgram({"build", "--help"}).out);

  // No arguments is a usage error, exit 2, whose stderr mentions upgrade.
  CliResult none = RunZefraCliProgram({});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("upgrade"), std::string::npos);
}

TEST(CommandLine, UsageErrorsAreTheCommandsOwnMessages) {
  CliResult r = RunZefraCliProgram({"new", "x.zsp"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.rfind("zefra-cli: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("--family"), std::string::npos) << r.err;
}

// Help a person reads on a terminal: within 80 columns, arguments named for what they are,
// the exit codes in the overview.
TEST(CommandLine, HelpFitsEightyColumnsAndNamesArgumentsForWhatTheyAre) {
  // The empty topic stands for plain help; the rest come from cli::Commands, so a newly listed
  // command is checked here without editing the test.
  std::vector<std::string> topics = {""};
  for (const cli::CliCommand& c : cli::Commands()) topics.push_back(c.name);
  std::map<std::string, std::string> helpOf;
  for (const std::string& topic : topics) {
    CliResult r = RunZefraCliProgram(topic.empty() ? std::vector<std::string>{"help"}
                                                   : std::vector<std::string>{"help", topic});
    ASSERT_EQ(r.code, 0) << topic;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), 80u) << topic << ": " << line;
    // No help text may use the generic placeholder TEXT.
    EXPECT_EQ(r.out.find("TEXT"), std::string::npos) << r.out;
    helpOf[topic] = r.out;
  }
  for (const char* named : {"--port PORT", "--trace FILE", "FILE"})
    EXPECT_NE(helpOf["upgrade"].find(named), std::string::npos) << named;
  EXPECT_NE(helpOf["new"].find("--family FAMILY"), std::string::npos) << helpOf["new"];
  EXPECT_NE(helpOf["set"].find("FIELD=VALUE"), std::string::npos) << helpOf["set"];
  EXPECT_NE(helpOf["build"].find("-o,--output OUTPUT"), std::string::npos) << helpOf["build"];
  // Each exit code must start a line indented by two spaces in the overview.
  for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  130 "})
    EXPECT_NE(helpOf[""].find(code), std::string::npos) << code << helpOf[""];
}

// A usage error after a named command says what was wrong in the program's words and points
// at that command's help.
TEST(CommandLine, UsageErrorsNameTheProblemAndTheCommandsHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each message must equal "zefra-cli: " plus the text, then a pointer to the help of args[0],
  // with exit 2.
  const Case cases[] = {
      {{"upgrade", "x.zsp", "--port"}, "--port needs a PORT after it"},
      {{"upgrade"}, "upgrade needs a FILE"},
      {{"new", "x.zsp"}, "new needs --family FAMILY"},
      {{"inspect", "x.zsp", "--bogus"}, "inspect does not take the option --bogus"},
  };
  for (const Case& c : cases) {
    CliResult r = RunZefraCliProgram(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zefra-cli: " + c.err + "\nRun 'zefra-cli help " + c.args[0] +
                         "' for its arguments and options.\n");
  }
}

TEST(CommandLine, FieldsListsEveryFieldWithItsTypeMeaningValuesAndVersion) {
  CliResult r = RunZefraCliProgram({"fields"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The head names the field, its kind and version, then opens a four-space indented line; the
  // first newline after the head must start the allowed line, so there is exactly one meaning line
  // between them.
  for (const RecordField& f : RecordFields()) {
    const std::string head = std::string(f.name) + "  " + (f.IsNumber() ? "number" : "text") +
                             ", since version " + std::to_string(f.version) + "\n    ";
    const size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << f.name;
    const size_t allowed = r.out.find("\n    allowed: ", at + head.size());
    EXPECT_NE(allowed, std::string::npos) << f.name;
    EXPECT_EQ(r.out.find('\n', at + head.size()), allowed) << f.name << ": a meaning line";
  }
  EXPECT_NE(r.out.find("m_nModemFamily  number, since version 3\n    modem family\n    allowed: 0 "
                       "to 4 (0 \"Tessin\", 1 \"Veloma\", 2 \"Calvent rack\", 3 \"PC Card "
                       "Veloma\", 4 \"Pramond 56k\")\n"),
            std::string::npos);
  // Some text field must list a 15-character limit.
  EXPECT_NE(r.out.find("allowed: any text on one line, at most 15 characters"), std::string::npos);
}

// The window's message stays; the terminal adds one line naming the file and what it is.
TEST(CommandLine, AFileOfTheWrongKindIsNamedWithWhatItIs) {
  TempDir dir;
  // A valid-looking S-record image, a plain text file and an empty settings file, each given to a
  // command that reads settings.
  std::string image = "S00600004844521B\r\n";
  for (int i = 0; i < 8; ++i) image += "S1130000285F245F2212226A000424290008237C2A\r\n";
  dir.Write("fw.s19", image + "S9030000FC\r\n");
  dir.Write("hello.txt", "hello\n");
  dir.Write("empty.zsp", "");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each case keeps the window's "Zefra:" line, then adds a line whose wording follows what the
  // command accepts: upgrade and inspect take settings files or upgrade executables, set and build
  // only settings files.
  const Case cases[] = {
      {{"upgrade", "fw.s19", "--yes", "--port", "COM1"},
       "Zefra: Invalid or Corrupt ZSP file\n"
       "zefra-cli: fw.s19 is an S-record image, not a settings file or upgrade executable\n"},
      {{"set", "fw.s19", "m_nParityIndex=1"},
       "Zefra: Invalid or Corrupt ZSP file\n"
       "zefra-cli: fw.s19 is an S-record image, not a settings file\n"},
      {{"inspect", "hello.txt"},
       "Zefra: Could not read " + dir.File("hello.txt") + ": unexpected end of file.\n"
       "zefra-cli: hello.txt is not a Zefra settings file or upgrade executable\n"},
      {{"build", "empty.zsp"},
       "Zefra: Could not read " + dir.File("empty.zsp") + ": the file is empty.\n"
       "zefra-cli: empty.zsp is empty, not a settings file\n"},
  };
  for (const Case& c : cases) {
    // Run from dir so bare names resolve there; the window's line carries the full path from
    // dir.File, the added line only the name as typed.
    CliResult r = RunZefraCliProgram(c.args, dir.path());
    EXPECT_EQ(r.code, 1) << c.args[0];
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace zefra::test
