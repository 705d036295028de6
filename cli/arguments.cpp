/*
 * Builds getopt_long's long-option table and short-option string from a list of rules, runs them
 * over a copy of the arguments, and sorts the result into named options and operands. Each rule's
 * code is its short letter, or 256 plus its position, so CodeOf and RuleOf must see the rules in
 * the same order. On the first bad option parsing stops, and the error is worded from getopt's
 * optopt and the argument it last consumed.
 */
#include "cli/arguments.h"

#include <getopt.h>

#include <cstring>

namespace cli {

namespace {

// getopt_long's value for the option at index i of the rules.
int CodeOf(const OptionRule& rule, size_t i) { return rule.shortName ? rule.shortName : 256 + static_cast<int>(i); }

// Counts positions exactly as ParseArgs does when it builds the table, so the codes agree. Returns
// nullptr for a code no rule has.
const OptionRule* RuleOf(std::initializer_list<OptionRule> rules, int code) {
  size_t i = 0;
  for (const OptionRule& s : rules)
    if (CodeOf(s, i++) == code) return &s;
  return nullptr;
}

}  // namespace

std::optional<std::string> ParsedArgs::Value(const std::string& name) const {
  const auto it = options.find(name);
  return it == options.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool ParseArgs(const std::string& command, const std::vector<std::string>& args,
               std::initializer_list<OptionRule> rules, ParsedArgs* out, std::string* error) {
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // ':' reports a missing value apart from an unknown option
  size_t i = 0;
  for (const OptionRule& s : rules) {
    longOptions.push_back({s.name, s.takesValue ? required_argument : no_argument, nullptr, CodeOf(s, i++)});
    if (s.shortName) shortOptions += std::string(1, s.shortName) + (s.takesValue ? ":" : "");
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long permutes its argument vector: it gets a copy of its own.
  std::vector<std::string> storage = {"quorvane-cli " + command};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into storage's strings, so storage must stay unchanged until the loop below is
  // done.
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // Keeps getopt from printing its own messages; the errors are worded below instead.
  opterr = 0;
  optind = 0;  // GNU: start afresh
  for (;;) {
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    // The argument getopt just consumed, used to name the option in an error; empty when optind is
    // out of range.
    const std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    if (code == '?' || code == ':') {
      const OptionRule* known = optopt ? RuleOf(rules, optopt) : nullptr;
      const std::string name = given.substr(0, given.find('='));
      if (code == ':') {
        *error = (known && !known->shortName ? "--" + std::string(known->name) : given) + " needs a value";
      } else if (given.rfind("--", 0) == 0 && given.find('=') != std::string::npos) {
        bool flag = false;
        for (const OptionRule& s : rules) flag = flag || (!s.takesValue && name == "--" + std::string(s.name));
        *error = flag ? name + " takes no value" : "unknown option for " + command + ": " + name;
      } else {
        *error = "unknown option for " + command + ": " +
                 (optopt && given.rfind("--", 0) != 0 ? "-" + std::string(1, char(optopt)) : given);
      }
      return false;
    }
    const OptionRule* rule = RuleOf(rules, code);
    if (!rule) continue;
    // A repeated option overwrites the earlier value, and a flag stores an empty string.
    out->options[rule->name] = rule->takesValue && optarg ? optarg : "";
  }
  // GNU getopt has moved the operands behind the options and skipped "--", so every entry from
  // optind on is an operand.
  for (int k = optind; k < argc; ++k) out->operands.push_back(argv[k]);
  return true;
}

}  // namespace cli
