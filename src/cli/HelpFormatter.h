#pragma once
#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>

namespace zefra::cli {

// zefra-cli's help as a person reads it on a terminal: every line within 80 columns,
// descriptions wrapped beside their names, arguments named for what they are (the option's
// type name: FILE, PORT, FAMILY), nothing of the parser's own vocabulary.
class HelpFormatter : public CLI::Formatter {
 public:
  static constexpr std::size_t kWidth = 80;
  static constexpr std::size_t kColumn = 26;

  HelpFormatter();

  std::string make_option(const CLI::Option* opt, bool is_positional) const override;
  std::string make_option_opts(const CLI::Option* opt) const override;
  std::string make_subcommand(const CLI::App* sub) const override;
  std::string make_description(const CLI::App* app) const override;
};

// The text's words wrapped to lines of at most width columns, each but the first indented by
// indent spaces (the first is taken to start there already); a '\n' in text starts a new line.
// A word longer than a line stands on a line of its own.
std::string WrapWords(const std::string& text, std::size_t indent, std::size_t width);

// "  NAME" and its description wrapped beside it from column `column` (the name on a line of
// its own when it reaches the column).
std::string HelpRow(const std::string& name, const std::string& description, std::size_t column,
                    std::size_t width);

}  // namespace zefra::cli
