// zefra-cli set FILE NAME=VALUE...: changes fields of a settings file and writes it back as
// version 7.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "CliCommand.h"
#include "CommandPath.h"
#include "ConsoleFrontEnd.h"
#include "FieldRules.h"
#include "FileKind.h"
#include "Suggestion.h"
#include "core/AppState.h"
#include "core/StoredText.h"
#include "package/DocumentFile.h"
#include "package/RecordFields.h"
#include "package/ZefraDoc.h"

namespace zefra::cli {
namespace {

// The command line as CLI11 fills it: the settings file, and each NAME=VALUE argument as given.
struct Options {
  std::string file;
  std::vector<std::string> assignments;
};

// One checked assignment. field points at the field's record description; number is used for
// number fields, and text, already in the settings' single-byte form, for the others.
struct Assignment {
  const RecordField* field;
  int number = 0;
  std::string text;
};

// \r, \n and \\ stand for CR, LF and one backslash; any other backslash is kept as it is.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A trailing backslash is kept as it is. In C:\tmp the backslash also stays, because t is no
    // escape letter.
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'r' || n == 'n' || n == '\\') {
        out.push_back(n == 'r' ? '\r' : n == 'n' ? '\n' : '\\');
        ++i;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::vector<std::string> FieldNames() {
  std::vector<std::string> names;
  // The names offered to ClosestName when a field name is unknown.
  for (const FieldRule& r : FieldRules()) names.push_back(r.field->name);
  return names;
}

// NAME=VALUE checked against the field's meaning; false (told, naming the field, the value
// and what is allowed) when it is refused.
bool ParseAssignment(const std::string& arg, Assignment& a) {
  // The split is at the first '=', so a value may itself hold '=': NAME=a=b sets NAME to a=b.
  const size_t eq = arg.find('=');
  if (eq == std::string::npos) {
    TellError("expected NAME=VALUE: " + arg);
    return false;
  }
  const std::string name = arg.substr(0, eq);
  const std::string value = arg.substr(eq + 1);
  const FieldRule* rule = FindFieldRule(name);
  if (!rule) {
    std::string text = "unknown field name " + name;
    const std::string near = ClosestName(name, FieldNames());
    if (!near.empty()) text += "; did you mean " + near + "?";
    TellError(text + " ('zefra-cli fields' lists them)");
    return false;
  }
  a.field = rule->field;
  std::string why;
  if (a.field->IsNumber()) {
    why = RefuseNumber(*rule, value, a.number);
  } else if (std::string letter; !StoredFromUtf8(Unescape(value), a.text, &letter)) {
    why = "a settings file holds Windows-1252 text, which has no " + letter +
          (rule->field->text == &SettingsRecord::m_strFirmwareFile ||
                   rule->field->text == &SettingsRecord::m_strLoadModuleFile
               ? "; give the file a name without it"
               : "");
  } else {
    why = RefuseText(*rule, a.text);
  }
  if (why.empty()) return true;
  TellError(name + "=" + value + " is refused (" + why + "): " + rule->meaning +
            " is " + AllowedValues(*rule));
  return false;
}

int Set(const Options& o) {
  // Every argument is checked before the file is opened, so one refused assignment leaves the file
  // untouched.
  std::vector<Assignment> assignments;
  for (const auto& arg : o.assignments) {
    Assignment a;
    if (!ParseAssignment(arg, a)) return kExitUsage;
    assignments.push_back(a);
  }
  const std::string path = AbsolutePath(o.file);
  CZefraDoc doc;
  AppState app;
  ConsoleFrontEnd ui(doc, std::cout, std::cerr);
  bool read = false;
  // Assignments are applied through member pointers in the order given, so a field named twice
  // keeps its last value.
  const DocFileResult r = UpdateDocumentFile(doc, app, ui, path, [&](CZefraDoc& d) {
    read = true;
    for (const auto& a : assignments) {
      if (a.field->IsNumber()) {
        d.*(a.field->number) = a.number;
      } else {
        d.*(a.field->text) = a.text;
      }
    }
  });
  if (r == DocFileResult::Ok) return kExitOk;
  // If the callback never ran, the file did not read as settings, so the person is told what kind
  // of file it is instead.
  if (!read) TellFileKind(o.file, path, FileUse::Settings);
  return kExitFailed;
}

Registrar reg{{"set", [](CLI::App& app) {
                 // Options are shared with the returned action, which runs after this setup
                 // function has returned.
                 auto o = std::make_shared<Options>();
                 app.description(
                     "Set fields of a settings file by member name and write it as version 7 "
                     "(in strings \\r, \\n and \\\\ are escapes)");
                 app.add_option("FILE", o->file, "settings file of any version")->required();
                 app.add_option("FIELD=VALUE", o->assignments,
                                "e.g. m_nBaudRateIndex=14 ('zefra-cli fields' lists the names "
                                "and their allowed values)")
                     ->required();
                 return [o]() { return Set(*o); };
               }}};

}  // namespace
}  // namespace zefra::cli
