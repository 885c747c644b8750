// zefra-cli fields: every field of the settings record, with its type, meaning, allowed
// values and the first settings-file version that stores it.
#include <CLI/CLI.hpp>
#include <iostream>

#include "CliCommand.h"
#include "FieldRules.h"

namespace zefra::cli {
namespace {

int ListFields() {
  for (const FieldRule& r : FieldRules()) {
    const RecordField& f = *r.field;
    std::cout << f.name << "  " << (f.IsNumber() ? "number" : "text") << ", since version "
              << f.version << "\n"
              << "    " << r.meaning << "\n"
              << "    allowed: " << AllowedValues(r) << "\n";
  }
  return kExitOk;
}

Registrar reg{{"fields", [](CLI::App& app) {
                 app.description(
                     "List the fields of a settings file that zefra-cli set changes: type, "
                     "meaning, allowed values and the first version that stores them");
                 return []() { return ListFields(); };
               }}};

}  // namespace
}  // namespace zefra::cli
