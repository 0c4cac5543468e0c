// The platform's JSON value, with its reader and compact writer. Numbers keep the text they were
// written with and objects keep their members in written order, duplicates included; nothing here
// throws or recurses on the depth of a value, except copying (see JsonValue).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::json {

struct JsonMember;

// A JSON value is 24 bytes: its Kind in the first byte, then
//   Null    nothing
//   Bool    the second byte
//   Number  its text, always a valid JSON number ("-0", "1e-6" and 1180591620717411303424 stay as
//           written; two numbers are equal only when their texts are): a text of up to 22 bytes
//           (every 64-bit integer, all but the longest shortest float reprs) in place after its
//           length in the second byte; a longer one in a std::string of its own
//   String  a std::string of its own, UTF-8
//   Array   a std::vector<JsonValue> of its own
//   Object  a std::vector<JsonMember> of its own, in written or insertion order; keys may repeat,
//           find() sees the first
// The owned parts sit behind a pointer in bytes 8 to 16, so a moved value is 24 bytes copied and a
// list of a million small numbers is 24 MB with no allocation per number: writing a parsed list's
// values into fresh memory is most of what parsing a large request costs.
// The accessors assert the kind in debug builds; in release a value of another kind reads as
// false, "" or no items, so a wrong guess never touches memory it does not own.
// Destruction, equality and json_write walk deep values with a work list, not the call stack.
// Copying recurses, which is safe for everything json_parse makes (at most 512 levels deep).
class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  JsonValue() noexcept = default;  // null
  static JsonValue boolean(bool value);
  static JsonValue number(std::string_view text);  // text must be a JSON number (json_is_number_text)
  static JsonValue string(std::string text);
  static JsonValue array(std::vector<JsonValue> items = {});
  static JsonValue object(std::vector<JsonMember> members = {});

  JsonValue(const JsonValue& other);
  // Moving and destroying are inline: a parsed list's values are moved as the list is built and
  // destroyed with it, most of them numbers that own nothing.
  JsonValue(JsonValue&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, kSize);
    std::memset(other.bytes_, 0, kSize);
  }
  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(JsonValue&& other) noexcept;
  ~JsonValue() {
    if (holds_pointer()) release();
  }

  Kind kind() const noexcept { return static_cast<Kind>(bytes_[0]); }
  bool is_null() const noexcept { return kind() == Kind::Null; }
  bool is_bool() const noexcept { return kind() == Kind::Bool; }
  bool is_number() const noexcept { return kind() == Kind::Number; }
  bool is_string() const noexcept { return kind() == Kind::String; }
  bool is_array() const noexcept { return kind() == Kind::Array; }
  bool is_object() const noexcept { return kind() == Kind::Object; }

  bool as_bool() const;
  std::string_view number_text() const;
  const std::string& as_string() const;
  std::span<const JsonValue> items() const;
  std::span<JsonValue> items();
  std::span<const JsonMember> members() const;
  std::span<JsonMember> members();

  // The value of the first member named key; nullptr when there is none or this is no object.
  const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key);

  void push(JsonValue item);                             // arrays only
  void append_member(std::string key, JsonValue value);  // objects only; an existing key is kept
  // Removes the first member named key by moving the last member into its place (the other
  // members keep their positions); false when there is no such member.
  bool remove_member(std::string_view key);

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  static constexpr std::size_t kSize = 24;
  static constexpr std::size_t kInlineTextMax = kSize - 2;
  static constexpr std::uint8_t kTextApart = 0xFF;  // second byte of a Number held in a std::string
  static constexpr std::size_t kPointerAt = 8;

  explicit JsonValue(Kind kind) noexcept { bytes_[0] = static_cast<unsigned char>(kind); }
  bool holds_pointer() const noexcept {
    return kind() == Kind::Number ? bytes_[1] == kTextApart : kind() >= Kind::String;
  }
  void release() noexcept;
  void* pointer() const noexcept;
  void set_pointer(void* owned) noexcept;
  std::string* text_apart() const noexcept;
  std::vector<JsonValue>* item_vector() const noexcept;
  std::vector<JsonMember>* member_vector() const noexcept;
  void free_owned() noexcept;
  void move_children_to(std::vector<JsonValue>& pending);

  alignas(8) unsigned char bytes_[kSize] = {};
};

struct JsonMember {
  std::string key;
  JsonValue value;
  friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

// A syntax fault: message is a short description followed by " at line L column C" (both from 1,
// the column counted in characters of that line); line and column are 0 when the fault has no
// position (running out of memory).
struct JsonError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
};

// Reads one JSON document (RFC 8259; a leading UTF-8 byte order mark is skipped). Invalid UTF-8,
// trailing characters and nesting deeper than 512 arrays and objects are faults.
std::expected<JsonValue, JsonError> json_parse(std::string_view text);

// Compact JSON: no white space, numbers as their text, members in stored order, strings with the
// short escapes and \u00XX for the other control characters, everything else as raw UTF-8 (a byte
// that is not part of valid UTF-8 is written as U+FFFD, so the output always reads back).
std::string json_write(const JsonValue& value);
// The same text appended to `out`.
void json_write_to(std::string& out, const JsonValue& value);

// The text of object's member named key when that member is a JSON string; empty when it is
// missing, is no string, or object is no object.
std::string_view json_string_member(const JsonValue& object, std::string_view key);

// Whether text is exactly one JSON number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool json_is_number_text(std::string_view text);

}  // namespace qv::json
