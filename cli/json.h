// A small JSON writer for the command line's machine-readable output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// A JSON string literal, quotes included; control characters escaped, the
// rest (Chinese text included) kept as UTF-8. Bytes that are not UTF-8
// become U+FFFD, so that the output always parses.
std::string Quote(std::string_view text);

// Builds one object or array; values are appended in order.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view value);
  JsonWriter& Int(int64_t value);
  JsonWriter& Number(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  const std::string& Text() const { return out_; }

 private:
  void Separate();
  std::string out_;
  bool first_ = true;
};

}  // namespace cli
