// zefra-cli set FILE NAME=VALUE...: changes fields of a settings file and writes it back as
// version 7.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "CliCommand.h"
#include "ConsoleFrontEnd.h"
#include "Latin1.h"
#include "package/DocumentFile.h"
#include "package/RecordFields.h"
#include "package/ZefraDoc.h"
#include "run/AppState.h"

namespace zefra::cli {
namespace {

struct Options {
  std::string file;
  std::vector<std::string> assignments;
};

struct Assignment {
  const RecordField* field;
  int number = 0;
  std::string text;
};

// \r, \n and \\ stand for CR, LF and one backslash; any other backslash is kept as it is.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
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

// A decimal number that fits the 32 bits a settings file stores, read as signed or unsigned.
bool ParseNumber(const std::string& s, int& value) {
  if (s.empty()) return false;
  const size_t digitsFrom = s[0] == '-' ? 1 : 0;
  if (digitsFrom == s.size()) return false;
  for (size_t i = digitsFrom; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  if (errno == ERANGE || n < -2147483648LL || n > 4294967295LL) return false;
  value = static_cast<int>(static_cast<uint32_t>(n));
  return true;
}

bool ParseAssignment(const std::string& arg, Assignment& a) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos) {
    TellError("expected NAME=VALUE: " + arg);
    return false;
  }
  const std::string name = arg.substr(0, eq);
  const std::string value = arg.substr(eq + 1);
  a.field = FindRecordField(name);
  if (!a.field) {
    TellError("unknown field name: " + name);
    return false;
  }
  if (a.field->IsNumber()) {
    if (!ParseNumber(value, a.number)) {
      TellError("not a 32-bit decimal number for " + name + ": " + value);
      return false;
    }
    return true;
  }
  if (!ArgumentToLatin1(Unescape(value), a.text)) {
    TellError("characters above U+00FF cannot be stored in " + name);
    return false;
  }
  return true;
}

int Set(const Options& o) {
  std::vector<Assignment> assignments;
  for (const auto& arg : o.assignments) {
    Assignment a;
    if (!ParseAssignment(arg, a)) return kExitUsage;
    assignments.push_back(a);
  }
  CZefraDoc doc;
  AppState app;
  ConsoleFrontEnd ui(doc, std::cout, std::cerr);
  if (OpenDocumentFile(doc, app, ui, o.file) != DocFileResult::Ok) return kExitFailed;
  for (const auto& a : assignments) {
    if (a.field->IsNumber()) {
      doc.*(a.field->number) = a.number;
    } else {
      doc.*(a.field->text) = a.text;
    }
  }
  return SaveDocumentFile(doc, app, ui, o.file) == DocFileResult::Ok ? kExitOk : kExitFailed;
}

Registrar reg{{"set", [](CLI::App& app) {
                 auto o = std::make_shared<Options>();
                 app.description(
                     "Set fields of a settings file by member name and write it as version 7 "
                     "(in strings \\r, \\n and \\\\ are escapes)");
                 app.add_option("FILE", o->file, "settings file of any version")->required();
                 app.add_option("NAME=VALUE", o->assignments, "e.g. m_nBaudRateIndex=14")
                     ->required();
                 return [o]() { return Set(*o); };
               }}};

}  // namespace
}  // namespace zefra::cli
