// Documented questions: the DocumentedForm the index keeps for each usable form of the pack, the
// token-for-token matching of a question against one, and the comparisons of read values with
// documented ones that both the matching and the reading of forms use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ask/tokens.hpp"
#include "engine/outcome.hpp"
#include "json/json.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

// How a value is written at one question token, with what producing it needs. A negated plain
// number is documented with the opposite sign of what the question writes ("clockwise by 45
// degrees" for the angle -45).
struct PlainNumber { bool integer = false; bool negate = false; };
struct Percent {};
struct TextWithUnit { std::string unit; bool negate = false; };
struct NumberWithUnit { std::string unit; };
struct ListElement { std::size_t element = 0; bool integer = false; };
struct WholeList {};
// The list written in the documented text's style: bracketed, or bare rows "1, 2; 3, 4".
struct ListText { bool brackets = false; };
// A list written across several groups joined by "," or "and": each group one row ("the vectors
// (1, 2, 3), (4, 5, 6) and (7, 8, 9)"), or one element of every group ("the points (1, 2), (2, 3)"
// give x as element 0 and y as element 1). Both read as a text: rows "1, 2, 3; 4, 5, 6", a column
// "1, 2".
struct SpreadRows {};
struct SpreadColumn { std::size_t element = 0; };
// A coefficient list written out as a polynomial in `variable` over the slot's tokens ("2x^3 - 6x^2
// + 2x - 1" for "2.0, -6.0, 2.0, -1.0"); it reads as a text of the coefficients, highest power first.
struct Polynomial { std::string variable; };
using ValueReading = std::variant<PlainNumber, Percent, TextWithUnit, NumberWithUnit, ListElement, WholeList, ListText,
                                  SpreadRows, SpreadColumn, Polynomial>;

// A value read from the question token at `token` (and, for a spread list or a polynomial, from
// the tokens at `spread` too): the one-input trial forms carry these, and so do the forms of the index for
// every slot their variants confirmed.
struct SlotReference {
  ValueReading reading;
  std::size_t token = 0;
  std::vector<std::size_t> spread;
};

// The element a reading takes from a group, or none when it takes the whole token.
std::optional<std::size_t> reading_element(const ValueReading& reading);

struct DocumentedInput {
  std::string symbol;
  std::variant<json::JsonValue, SlotReference> expected;
};

// One documented question as the index keeps it. tokens are the trimmed span of its question;
// unit_mask has one flag per token; key and inputs are empty unless outcome is "SOLVED".
struct DocumentedForm {
  Tokens tokens;
  std::vector<std::uint8_t> unit_mask;
  std::string outcome;
  std::string key;
  std::vector<DocumentedInput> inputs;
  std::optional<std::string> target;
};

// The form's inputs read from a question of the same shape, or none when the question does not
// match the form token for token.
std::optional<std::vector<engine::NamedInput>> form_match(const DocumentedForm& form, std::span<const Token> tokens);

// Whether the question is the form itself, every token compared as written (no value read at a
// slot): such a match is preferred to one that reads other values at the form's slots.
bool form_matches_literally(const DocumentedForm& form, std::span<const Token> tokens);

// Whether every list the form's slots read from the question has the shape of the form's own
// list there: of two forms worded alike, the one whose lists have the question's shapes is meant
// ("A = [[2, 3], [1, -1]]" is the 2 x 2 system's, not the 3 x 3 one's).
bool form_slot_shapes_match(const DocumentedForm& form, std::span<const Token> tokens);

// Whether a value read from a question stands for a documented one (si: both {"si": number}).
bool expected_values_match(const json::JsonValue& read, const json::JsonValue& expected, bool si);

json::JsonValue input_value_to_json(const engine::InputValue& value);

// A Word that is no stop word and has fewer than 3 characters or a capital after its first.
bool looks_like_symbol(const Token& token);

bool token_lists_match(std::span<const Token> a, std::span<const Token> b);

// Exact equality: numbers and strings by their texts, objects with the same members in any order.
bool json_values_equal(const json::JsonValue& a, const json::JsonValue& b);

// The pack entry read into a form, or none when it is unusable (no question text, a solved form
// without key or inputs, a relation value without a numeric "si").
std::optional<DocumentedForm> documented_form_read(const json::JsonValue& entry, const pack::Pack& pack);

}  // namespace qv::ask
