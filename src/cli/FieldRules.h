#pragma once
#include <string>
#include <vector>

#include "package/RecordFields.h"

namespace zefra::cli {

// What a field of the settings record means and which values the program's dialogs let it
// hold: a number is one of its listed choices (0, 1, ...); a text is at most maxLength
// characters (0: any length) and, for a one-line edit, holds no line break.
struct FieldRule {
  const RecordField* field;
  const char* meaning;
  std::vector<const char*> choices;  // numbers: the meaning of 0, 1, ...
  size_t maxLength = 0;
  bool multiLine = false;
};

// The rules of the 26 fields, in file order.
const std::vector<FieldRule>& FieldRules();
const FieldRule* FindFieldRule(const std::string& name);

// "0 to 14: 0 "110", 1 "300", ..." or "any text on one line, at most 80 characters".
std::string AllowedValues(const FieldRule& rule);

// Empty when the value is allowed; else why not ("not a number", "16 characters").
std::string RefuseNumber(const FieldRule& rule, const std::string& value, int& number);
std::string RefuseText(const FieldRule& rule, const std::string& bytes);

}  // namespace zefra::cli
