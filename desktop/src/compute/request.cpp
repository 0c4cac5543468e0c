// The request text of a capability form: rows trimmed, blank and target rows left out, units joined
// to their values; every input value goes to the engine as a JSON text, which reads it itself.
#include <cstdint>

#include "compute/compute.hpp"
#include "json/json.hpp"

namespace qv::compute {
namespace {

// The code point that starts at text[at] and its length in bytes; malformed UTF-8 reads as one
// byte that is no white space.
struct Decoded {
  char32_t code;
  std::size_t length;
};

Decoded decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next >> 6) != 0x2) return {0xFFFD, 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

// Unicode White_Space, the set a form's value is trimmed of (no-break spaces included, so a value
// pasted from a document loses them too).
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const Decoded d = decode_at(text, start);
    if (!is_unicode_space(d.code)) break;
    start += d.length;
  }
  // Scanning forwards keeps the decoding in step; the end is just past the last non-space.
  std::size_t end = start;
  for (std::size_t at = start; at < text.size();) {
    const Decoded d = decode_at(text, at);
    at += d.length;
    if (!is_unicode_space(d.code)) end = at;
  }
  return text.substr(start, end - start);
}

}  // namespace

std::string compute_request_text(const ComputeRequest& request) {
  json::JsonValue inputs = json::JsonValue::object();
  for (const FormInput& row : request.rows) {
    if (request.target && row.symbol == *request.target) continue;
    const std::string_view value = trim_unicode_space(row.value_text);
    if (value.empty()) continue;
    std::string text(value);
    if (!row.kind_unit.empty() && row.kind_unit != "1") {
      const std::string_view unit = trim_unicode_space(row.unit_text);
      if (!unit.empty()) {
        text += ' ';
        text += unit;
      }
    }
    inputs.append_member(row.symbol, json::JsonValue::string(std::move(text)));
  }
  json::JsonValue object = json::JsonValue::object();
  object.append_member("key", json::JsonValue::string(request.key));
  object.append_member("inputs", std::move(inputs));
  object.append_member("target", request.target ? json::JsonValue::string(*request.target) : json::JsonValue());
  return json::json_write(object);
}

}  // namespace qv::compute
