// json_write: compact JSON text of a JsonValue, walked with an explicit stack so that depth costs
// heap, not call frames.
#include <cstdint>
#include <string_view>

#include "json/json.hpp"
#include "json/string_bytes.hpp"
#include "unicode/utf8.hpp"

namespace qv::json {

namespace {

void write_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Copy the longest run that needs no attention in one append.
    const std::size_t run = detail::next_not_copied(text, i);
    out.append(text, i, run - i);
    i = run;
    if (i == text.size()) break;

    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = unicode::unicode_multibyte_length(text.substr(i));
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        out.append(text, i, length);
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
    ++i;
  }
  out += '"';
}

// An array or object whose opening bracket is written; next is the index of the next child.
struct Frame {
  const JsonValue* container;
  std::size_t next;
};

// Writes a scalar whole, or the opening bracket of a container, which then goes on the stack
// (an empty container is closed at once).
void write_start(std::string& out, const JsonValue& value, std::vector<Frame>& stack) {
  switch (value.kind()) {
    case JsonValue::Kind::Null: out += "null"; return;
    case JsonValue::Kind::Bool: out += value.as_bool() ? "true" : "false"; return;
    case JsonValue::Kind::Number: out += value.number_text(); return;
    case JsonValue::Kind::String: write_string(out, value.as_string()); return;
    case JsonValue::Kind::Array:
      if (value.items().empty()) {
        out += "[]";
      } else {
        out += '[';
        stack.push_back(Frame{&value, 0});
      }
      return;
    case JsonValue::Kind::Object:
      if (value.members().empty()) {
        out += "{}";
      } else {
        out += '{';
        stack.push_back(Frame{&value, 0});
      }
      return;
  }
}

}  // namespace

std::string json_write(const JsonValue& value) {
  std::string out;
  json_write_to(out, value);
  return out;
}

void json_write_to(std::string& out, const JsonValue& value) {
  std::vector<Frame> stack;
  write_start(out, value, stack);
  while (!stack.empty()) {
    Frame& top = stack.back();
    const JsonValue& container = *top.container;
    const bool is_array = container.is_array();
    const std::size_t size = is_array ? container.items().size() : container.members().size();
    if (top.next == size) {
      out += is_array ? ']' : '}';
      stack.pop_back();
      continue;
    }
    const std::size_t index = top.next++;
    if (index > 0) out += ',';
    // write_start may grow the stack, so top is not used past this point.
    if (is_array) {
      write_start(out, container.items()[index], stack);
    } else {
      const JsonMember& member = container.members()[index];
      write_string(out, member.key);
      out += ':';
      write_start(out, member.value, stack);
    }
  }
}

}  // namespace qv::json
