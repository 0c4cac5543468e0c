// JsonValue: builders, accessors, member edits, equality and the destructor that tears deep values
// down with a work list.
#include <cassert>
#include <iterator>
#include <utility>

#include "json/json.hpp"

namespace qv::json {

namespace {

const std::string& empty_text() {
  static const std::string empty;
  return empty;
}

}  // namespace

JsonValue::JsonValue(Data data) noexcept : data_(std::move(data)) {}

JsonValue JsonValue::boolean(bool value) { return JsonValue(Data(value)); }

JsonValue JsonValue::number(std::string text) {
  assert(json_is_number_text(text));
  return JsonValue(Data(std::in_place_type<Number>, Number{std::move(text)}));
}

JsonValue JsonValue::string(std::string text) {
  return JsonValue(Data(std::in_place_type<std::string>, std::move(text)));
}

JsonValue JsonValue::array(std::vector<JsonValue> items) {
  return JsonValue(Data(std::in_place_type<std::vector<JsonValue>>, std::move(items)));
}

JsonValue JsonValue::object(std::vector<JsonMember> members) {
  return JsonValue(Data(std::in_place_type<std::vector<JsonMember>>, std::move(members)));
}

JsonValue::JsonValue(const JsonValue& other) = default;
JsonValue::JsonValue(JsonValue&& other) noexcept = default;
JsonValue& JsonValue::operator=(const JsonValue& other) = default;
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept = default;

// Each value on the work list gives up its children before it dies, so every destructor that
// runs below this one finds a value without children and returns at once: the stack stays flat
// however deep the value is.
JsonValue::~JsonValue() {
  if (!is_array() && !is_object()) return;
  std::vector<JsonValue> pending;
  move_children_to(pending);
  while (!pending.empty()) {
    JsonValue last = std::move(pending.back());
    pending.pop_back();
    last.move_children_to(pending);
  }
}

// Only the children that hold children of their own wait on the list; the rest are freed with
// their parent's vector, so a list of four million numbers is not moved a second time to be freed.
void JsonValue::move_children_to(std::vector<JsonValue>& pending) {
  auto keep = [&](JsonValue& child) {
    if (child.is_array() || child.is_object()) pending.push_back(std::move(child));
  };
  if (auto* items = std::get_if<std::vector<JsonValue>>(&data_)) {
    for (JsonValue& item : *items) keep(item);
    items->clear();
  } else if (auto* members = std::get_if<std::vector<JsonMember>>(&data_)) {
    for (JsonMember& member : *members) keep(member.value);
    members->clear();
  }
}

bool JsonValue::as_bool() const {
  assert(is_bool());
  const bool* value = std::get_if<bool>(&data_);
  return value != nullptr && *value;
}

const std::string& JsonValue::number_text() const {
  assert(is_number());
  const Number* number = std::get_if<Number>(&data_);
  return number != nullptr ? number->text : empty_text();
}

const std::string& JsonValue::as_string() const {
  assert(is_string());
  const std::string* text = std::get_if<std::string>(&data_);
  return text != nullptr ? *text : empty_text();
}

std::span<const JsonValue> JsonValue::items() const {
  assert(is_array());
  const auto* items = std::get_if<std::vector<JsonValue>>(&data_);
  return items != nullptr ? std::span<const JsonValue>(*items) : std::span<const JsonValue>();
}

std::span<JsonValue> JsonValue::items() {
  assert(is_array());
  auto* items = std::get_if<std::vector<JsonValue>>(&data_);
  return items != nullptr ? std::span<JsonValue>(*items) : std::span<JsonValue>();
}

std::span<const JsonMember> JsonValue::members() const {
  assert(is_object());
  const auto* members = std::get_if<std::vector<JsonMember>>(&data_);
  return members != nullptr ? std::span<const JsonMember>(*members) : std::span<const JsonMember>();
}

std::span<JsonMember> JsonValue::members() {
  assert(is_object());
  auto* members = std::get_if<std::vector<JsonMember>>(&data_);
  return members != nullptr ? std::span<JsonMember>(*members) : std::span<JsonMember>();
}

// find() is asked of values of every kind ("a lookup on a value that is not an object finds
// nothing"), so it does not assert.
const JsonValue* JsonValue::find(std::string_view key) const {
  const auto* members = std::get_if<std::vector<JsonMember>>(&data_);
  if (members == nullptr) return nullptr;
  for (const JsonMember& member : *members) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

JsonValue* JsonValue::find(std::string_view key) {
  return const_cast<JsonValue*>(std::as_const(*this).find(key));
}

void JsonValue::push(JsonValue item) {
  assert(is_array());
  if (auto* items = std::get_if<std::vector<JsonValue>>(&data_)) items->push_back(std::move(item));
}

void JsonValue::append_member(std::string key, JsonValue value) {
  assert(is_object());
  if (auto* members = std::get_if<std::vector<JsonMember>>(&data_)) {
    members->push_back(JsonMember{std::move(key), std::move(value)});
  }
}

bool JsonValue::remove_member(std::string_view key) {
  auto* members = std::get_if<std::vector<JsonMember>>(&data_);
  if (members == nullptr) return false;
  for (JsonMember& member : *members) {
    if (member.key != key) continue;
    if (&member != &members->back()) member = std::move(members->back());
    members->pop_back();
    return true;
  }
  return false;
}

// Objects compare member by member in stored order (keys and values), as the writer would write
// them; a reader that wants order-free comparison looks members up by key itself.
bool operator==(const JsonValue& a, const JsonValue& b) {
  std::vector<std::pair<const JsonValue*, const JsonValue*>> pending{{&a, &b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x->kind() != y->kind()) return false;
    if (x->is_array()) {
      const auto xs = x->items();
      const auto ys = y->items();
      if (xs.size() != ys.size()) return false;
      for (std::size_t i = 0; i < xs.size(); ++i) pending.emplace_back(&xs[i], &ys[i]);
    } else if (x->is_object()) {
      const auto xs = x->members();
      const auto ys = y->members();
      if (xs.size() != ys.size()) return false;
      for (std::size_t i = 0; i < xs.size(); ++i) {
        if (xs[i].key != ys[i].key) return false;
        pending.emplace_back(&xs[i].value, &ys[i].value);
      }
    } else if (x->data_ != y->data_) {
      return false;
    }
  }
  return true;
}

std::string_view json_string_member(const JsonValue& object, std::string_view key) {
  const JsonValue* value = object.find(key);
  return value != nullptr && value->is_string() ? std::string_view(value->as_string()) : std::string_view();
}

}  // namespace qv::json
