/*
 * Lays out CLI11 help in two columns: names on the left, and descriptions wrapped by word to a
 * fixed width and aligned at kColumn. WrapWords does the wrapping and HelpRow builds one row; the
 * HelpFormatter overrides route options, subcommands and app descriptions through them.
 */
#include "HelpFormatter.h"

#include <sstream>

namespace zefra::cli {

std::string WrapWords(const std::string& text, std::size_t indent, std::size_t width) {
  const std::size_t room = width > indent ? width - indent : 1;
  std::string out, line, word;
  bool first = true;
  auto endLine = [&] {
    if (!first) out += "\n" + std::string(indent, ' ');
    out += line;
    line.clear();
    first = false;
  };
  auto put = [&] {
    if (word.empty()) return;
    // Greedy fill: a word moves to a new line only when the line already holds something, so a
    // word longer than the room stays whole. Example: "aa bb cc" with indent 2 and width 7 gives
    // room 5 and "aa bb\n  cc".
    if (!line.empty() && line.size() + 1 + word.size() > room) endLine();
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      put();
      if (c == '\n') endLine();
    } else {
      word += c;
    }
  }
  put();
  if (!line.empty() || first) endLine();
  return out;
}

std::string HelpRow(const std::string& name, const std::string& description, std::size_t column,
                    std::size_t width) {
  std::string row = "  " + name;
  if (description.empty()) return row + "\n";
  // A name that leaves no space before the column puts its description on the next line, at the
  // column.
  if (row.size() + 1 > column) row += "\n" + std::string(column, ' ');
  else row += std::string(column - row.size(), ' ');
  return row + WrapWords(description, column, width) + "\n";
}

HelpFormatter::HelpFormatter() {
  column_width(kColumn);
  label("Positionals", "Arguments");
  label("REQUIRED", "(required)");
  label("SUBCOMMAND", "COMMAND");
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
  return HelpRow(make_option_name(opt, is_positional) + make_option_opts(opt),
                 make_option_desc(opt), kColumn, kWidth);
}

std::string HelpFormatter::make_option_opts(const CLI::Option* opt) const {
  // A positional's name already says what it is; an option shows what follows it.
  if (opt->get_positional()) return opt->get_required() ? "" : " (optional)";
  std::string opts;
  // Flags take no value (type size 0), so --force shows no type name.
  if (opt->get_type_size() != 0 && !opt->get_type_name().empty())
    opts += " " + opt->get_type_name();
  if (opt->get_required()) opts += " " + get_label("REQUIRED");
  return opts;
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
  return HelpRow(sub->get_display_name(true), sub->get_description(), kColumn, kWidth);
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
  const std::string& text = app->get_description();
  return text.empty() ? std::string() : WrapWords(text, 0, kWidth) + "\n";
}

}  // namespace zefra::cli
