// The options of a quorvane-cli command, read with getopt_long: "--name
// value" and "--name=value", "-h" and "--help", options and operands in any
// order, "--" ending the options (what follows is an operand even when it
// starts with "-").
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct OptionRule {
  const char* name;         // long name, without "--"
  bool takesValue = false;
  char shortName = 0;       // 0 = long only
};

struct ParsedArgs {
  std::map<std::string, std::string> options;  // name -> value ("" for a flag); the last one given wins
  std::vector<std::string> operands;           // in the order given
  bool Has(const std::string& name) const { return options.count(name) > 0; }
  std::optional<std::string> Value(const std::string& name) const;
};

// Reads args (without the program and command names). False with *error set
// to a one-line reason naming the option ("unknown option for convert:
// --yaml", "--out needs a value").
bool ParseArgs(const std::string& command, const std::vector<std::string>& args,
               std::initializer_list<OptionRule> rules, ParsedArgs* out, std::string* error);

}  // namespace cli
