// JsonValue: builders, accessors, member edits, equality, the owning copy and move, and the
// destructor that tears deep values down with a work list.
#include <cassert>
#include <cstring>
#include <memory>
#include <utility>

#include "json/json.hpp"

namespace qv::json {

namespace {

const std::string& empty_text() {
  static const std::string empty;
  return empty;
}

// The owned parts are made by make_unique and released into the value, their one owner, which
// frees each with the same unique_ptr's deleter.
template <class T, class... Args>
T* make_owned(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...).release();
}

template <class T>
void free_part(T* owned) {
  std::default_delete<T>()(owned);
}

}  // namespace

static_assert(sizeof(JsonValue) == 24);

void* JsonValue::pointer() const noexcept {
  void* owned = nullptr;
  std::memcpy(&owned, bytes_ + kPointerAt, sizeof owned);
  return owned;
}

void JsonValue::set_pointer(void* owned) noexcept { std::memcpy(bytes_ + kPointerAt, &owned, sizeof owned); }

std::string* JsonValue::text_apart() const noexcept {
  return (is_number() && bytes_[1] == kTextApart) || is_string() ? static_cast<std::string*>(pointer()) : nullptr;
}

std::vector<JsonValue>* JsonValue::item_vector() const noexcept {
  return is_array() ? static_cast<std::vector<JsonValue>*>(pointer()) : nullptr;
}

std::vector<JsonMember>* JsonValue::member_vector() const noexcept {
  return is_object() ? static_cast<std::vector<JsonMember>*>(pointer()) : nullptr;
}

// Frees what the value owns (an array's or object's vector only once its children are gone, see
// the destructor) and leaves null behind.
void JsonValue::free_owned() noexcept {
  if (std::string* text = text_apart()) free_part(text);
  if (auto* items = item_vector()) free_part(items);
  if (auto* members = member_vector()) free_part(members);
  std::memset(bytes_, 0, kSize);
}

JsonValue JsonValue::boolean(bool value) {
  JsonValue v(Kind::Bool);
  v.bytes_[1] = value ? 1 : 0;
  return v;
}

JsonValue JsonValue::number(std::string_view text) {
  assert(json_is_number_text(text));
  JsonValue v(Kind::Number);
  if (text.size() <= kInlineTextMax) {
    v.bytes_[1] = static_cast<unsigned char>(text.size());
    std::memcpy(v.bytes_ + 2, text.data(), text.size());
  } else {
    v.bytes_[1] = kTextApart;
    v.set_pointer(make_owned<std::string>(text));
  }
  return v;
}

JsonValue JsonValue::string(std::string text) {
  JsonValue v(Kind::String);
  v.set_pointer(make_owned<std::string>(std::move(text)));
  return v;
}

JsonValue JsonValue::array(std::vector<JsonValue> items) {
  JsonValue v(Kind::Array);
  v.set_pointer(make_owned<std::vector<JsonValue>>(std::move(items)));
  return v;
}

JsonValue JsonValue::object(std::vector<JsonMember> members) {
  JsonValue v(Kind::Object);
  v.set_pointer(make_owned<std::vector<JsonMember>>(std::move(members)));
  return v;
}

JsonValue::JsonValue(const JsonValue& other) {
  std::memcpy(bytes_, other.bytes_, kSize);
  if (!other.holds_pointer()) return;
  if (const std::string* text = other.text_apart()) {
    set_pointer(make_owned<std::string>(*text));
  } else if (const auto* items = other.item_vector()) {
    set_pointer(make_owned<std::vector<JsonValue>>(*items));
  } else if (const auto* members = other.member_vector()) {
    set_pointer(make_owned<std::vector<JsonMember>>(*members));
  }
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) *this = JsonValue(other);
  return *this;
}

// The old value is given up only after other is taken, so assigning a value its own descendant
// (v = std::move(v.items()[0])) reads the child before the parent is freed.
JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this == &other) return *this;
  JsonValue taken(std::move(other));
  std::swap(bytes_, taken.bytes_);
  return *this;
}

// What the destructor does for a value that owns a part. Each value on the work list gives up its
// children before it dies, so every destructor that runs below this one finds a value without
// children and returns at once: the stack stays flat however deep the value is.
void JsonValue::release() noexcept {
  if (is_array() || is_object()) {
    std::vector<JsonValue> pending;
    move_children_to(pending);
    while (!pending.empty()) {
      JsonValue last = std::move(pending.back());
      pending.pop_back();
      last.move_children_to(pending);
    }
  }
  free_owned();
}

// Only the children that hold children of their own wait on the list; the rest are freed with
// their parent's vector, so a list of four million numbers is not moved a second time to be freed.
void JsonValue::move_children_to(std::vector<JsonValue>& pending) {
  auto keep = [&](JsonValue& child) {
    if (child.is_array() || child.is_object()) pending.push_back(std::move(child));
  };
  if (auto* items = item_vector()) {
    for (JsonValue& item : *items) keep(item);
    items->clear();
  } else if (auto* members = member_vector()) {
    for (JsonMember& member : *members) keep(member.value);
    members->clear();
  }
}

bool JsonValue::as_bool() const {
  assert(is_bool());
  return is_bool() && bytes_[1] != 0;
}

std::string_view JsonValue::number_text() const {
  assert(is_number());
  if (!is_number()) return {};
  if (bytes_[1] == kTextApart) return *text_apart();
  return std::string_view(reinterpret_cast<const char*>(bytes_ + 2), bytes_[1]);
}

const std::string& JsonValue::as_string() const {
  assert(is_string());
  const std::string* text = is_string() ? text_apart() : nullptr;
  return text != nullptr ? *text : empty_text();
}

std::span<const JsonValue> JsonValue::items() const {
  assert(is_array());
  const auto* items = item_vector();
  return items != nullptr ? std::span<const JsonValue>(*items) : std::span<const JsonValue>();
}

std::span<JsonValue> JsonValue::items() {
  assert(is_array());
  auto* items = item_vector();
  return items != nullptr ? std::span<JsonValue>(*items) : std::span<JsonValue>();
}

std::span<const JsonMember> JsonValue::members() const {
  assert(is_object());
  const auto* members = member_vector();
  return members != nullptr ? std::span<const JsonMember>(*members) : std::span<const JsonMember>();
}

std::span<JsonMember> JsonValue::members() {
  assert(is_object());
  auto* members = member_vector();
  return members != nullptr ? std::span<JsonMember>(*members) : std::span<JsonMember>();
}

// find() is asked of values of every kind ("a lookup on a value that is not an object finds
// nothing"), so it does not assert.
const JsonValue* JsonValue::find(std::string_view key) const {
  const auto* members = member_vector();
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
  if (auto* items = item_vector()) items->push_back(std::move(item));
}

void JsonValue::append_member(std::string key, JsonValue value) {
  assert(is_object());
  if (auto* members = member_vector()) members->push_back(JsonMember{std::move(key), std::move(value)});
}

bool JsonValue::remove_member(std::string_view key) {
  auto* members = member_vector();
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
    switch (x->kind()) {
      case JsonValue::Kind::Null: break;
      case JsonValue::Kind::Bool:
        if (x->as_bool() != y->as_bool()) return false;
        break;
      case JsonValue::Kind::Number:
        if (x->number_text() != y->number_text()) return false;
        break;
      case JsonValue::Kind::String:
        if (x->as_string() != y->as_string()) return false;
        break;
      case JsonValue::Kind::Array: {
        const auto xs = x->items();
        const auto ys = y->items();
        if (xs.size() != ys.size()) return false;
        for (std::size_t i = 0; i < xs.size(); ++i) pending.emplace_back(&xs[i], &ys[i]);
        break;
      }
      case JsonValue::Kind::Object: {
        const auto xs = x->members();
        const auto ys = y->members();
        if (xs.size() != ys.size()) return false;
        for (std::size_t i = 0; i < xs.size(); ++i) {
          if (xs[i].key != ys[i].key) return false;
          pending.emplace_back(&xs[i].value, &ys[i].value);
        }
        break;
      }
    }
  }
  return true;
}

std::string_view json_string_member(const JsonValue& object, std::string_view key) {
  const JsonValue* value = object.find(key);
  return value != nullptr && value->is_string() ? std::string_view(value->as_string()) : std::string_view();
}

}  // namespace qv::json
