// The fixture pack's toy procedures and its loading, compiled once for every figure test that
// solves through it.
#include "library_pack.hpp"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "figures/boolean_readers.hpp"
#include "figures/labels.hpp"
#include "num/float_text.hpp"
#include "py/work.hpp"

namespace qv::figures::testing {
namespace library_pack_source {
namespace {

// Computes the outputs of the toy capabilities from their bound inputs, and turns one solved
// request into the context that the figure code reads. The pack is loaded from its fixture file
// once and gets library_compute as its native procedure; a LibraryAnswer then solves through the
// engine and fills its context from the outcome. The steps of that constructor depend on their
// order, because the tracked output and the summary are picked from answer values stored just
// before. Numeric outputs pass through library_number, which writes a double as JSON number text.
json::JsonValue library_number(double x) { return json::JsonValue::number(num::num_json_float_text(x)); }

// A tiny evaluator of formulas for the toy procedures: or, and, not (also as |, &, !), parentheses,
// the constants 0, 1, true and false; every other word counts as true. None for a text it cannot
// read.
class ToyFormula {
 public:
  // Keeps only a view, so the text must outlive the object.
  explicit ToyFormula(std::string_view text) : text_(text) {}
  // The three levels below call each other so that not binds tightest, then and, then or: "1 or 1
  // and 0" is read as 1 or (1 and 0), which is true. The whole text must be used up, so "a b" has
  // no value. Reading moves the position forward, so an object serves for one call.
  std::optional<bool> value() {
    const std::optional<bool> v = disjunction();
    if (!v || !peek().empty()) return std::nullopt;
    return v;
  }

 private:
  // The next token in lower case (a word, or one other character); "" at the end.
  std::string peek() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    // Blanks are skipped for good, but the token itself is not consumed, so peeking twice gives
    // the same token.
    std::size_t end = at_;
    while (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_')) ++end;
    // A character that belongs to no word becomes a token of its own; only the end of the text
    // gives an empty one.
    if (end == at_ && at_ < text_.size()) ++end;
    std::string token(text_.substr(at_, end - at_));
    for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return token;
  }
  // Consumes the next token only if it is one of the two spellings; a token with a single spelling
  // is passed twice.
  bool take(std::string_view a, std::string_view b) {
    const std::string token = peek();
    if (token != a && token != b) return false;
    at_ += token.size();
    return true;
  }
  std::optional<bool> disjunction() {
    std::optional<bool> v = conjunction();
    while (v && take("or", "|")) {
      // The right side is read even when the left is already true, because the position must move
      // past it and an unreadable right side must void the whole formula.
      const std::optional<bool> w = conjunction();
      v = w ? std::optional<bool>(*v || *w) : std::nullopt;
    }
    return v;
  }
  std::optional<bool> conjunction() {
    std::optional<bool> v = negation();
    while (v && take("and", "&")) {
      const std::optional<bool> w = negation();
      v = w ? std::optional<bool>(*v && *w) : std::nullopt;
    }
    return v;
  }
  std::optional<bool> negation() {
    // Calls itself for the operand, so "not not a" works and "not a and b" negates a alone.
    if (take("not", "!")) {
      const std::optional<bool> v = negation();
      return v ? std::optional<bool>(!*v) : std::nullopt;
    }
    if (take("(", "(")) {
      const std::optional<bool> v = disjunction();
      if (!v || !take(")", ")")) return std::nullopt;
      return v;
    }
    const std::string token = peek();
    // An operator cannot stand as an operand, so "a and or" has no value, and neither has a stray
    // closing parenthesis. The word not never gets here, as it was taken above.
    if (token.empty() || !(std::isalnum(static_cast<unsigned char>(token[0])) || token[0] == '_') || token == "or" ||
        token == "and") {
      return std::nullopt;
    }
    at_ += token.size();
    // Only the exact words 0 and false are false; 10 is true like any other word.
    return !(token == "0" || token == "false");
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// A symbol that was not given reads as empty text, but one that holds something other than text
// makes std::get throw.
std::string text_of(const pack::InputMap& inputs, std::string_view symbol) {
  const auto found = inputs.find(symbol);
  return found == inputs.end() ? std::string() : std::get<std::string>(found->second);
}

}  // namespace
}  // namespace library_pack_source

// Picks the procedure by key, and a key that matches none ends in NotHandled. Input that a
// procedure rejects gives Refused with a message. Inputs read through at() must be present, or the
// call throws.
pack::NativeResult library_compute(std::string_view key, const pack::InputMap& inputs) {
  using library_pack_source::library_number;
  using library_pack_source::text_of;
  using library_pack_source::ToyFormula;
  // The work is charged before anything is computed, so a call whose steps are not granted returns
  // without outputs.
  if (!py::work_step_many(10)) return pack::NotHandled{};
  using pack::Refused;
  using pack::Solved;
  if (key == "vote") {
    const std::string x = text_of(inputs, "x");
    const auto pairs = figures_read_assignment(x);
    if (!pairs) return Refused{"x is no list of votes"};
    double y = 0;
    for (std::size_t i = 0; i < pairs->size(); ++i) {
      const AssignmentPair& pair = (*pairs)[i];
      // The pairs hold offsets into x, so the value is cut out of that same text.
      if (figures_assignment_value_true(std::string_view(x).substr(pair.value_start, pair.value_end - pair.value_start))) {
        // Each true vote adds its place in the list, counted from 1: "A=t, B=f" gives 1, "A=f,
        // B=t" gives 2 and both true give 3, so y shows which of two votes changed.
        y += static_cast<double>(i + 1);
      }
    }
    return Solved{{{"y", library_number(y)}, {"ok", json::JsonValue::boolean(y > 0)}}, 0.0};
  }
  if (key == "formula" || key == "formula_words") {
    const std::string p = text_of(inputs, "p");
    // Any 0 or 1 in the text is enough to refuse, even inside a name such as x1.
    if (key == "formula_words" && p.find_first_of("01") != std::string::npos) return Refused{"p must be written in words"};
    std::optional<bool> sat = ToyFormula(p).value();
    const std::string q = text_of(inputs, "q");
    // An absent or empty q leaves the value of p alone; otherwise both must hold, and an
    // unreadable q voids the result.
    if (sat && !q.empty()) {
      const std::optional<bool> second = ToyFormula(q).value();
      sat = second ? std::optional<bool>(*sat && *second) : std::nullopt;
    }
    if (!sat) return Refused{"p is no formula"};
    pack::NativeOutputs outputs = {{"sat", json::JsonValue::boolean(*sat)}};
    if (const auto scan = figures_scan_formula(p); scan && key == "formula") {
      json::JsonValue model = json::JsonValue::object();
      for (std::size_t i = 0; i < scan->variables.size(); ++i) {
        // The values alternate by position, starting with true, whatever sat came out as.
        model.append_member(scan->variables[i], json::JsonValue::boolean(i % 2 == 0));
      }
      outputs.emplace_back("model", std::move(model));
    }
    return Solved{std::move(outputs), 0.0};
  }
  if (key == "choose") {
    const std::string mode = text_of(inputs, "mode");
    const double index = mode == "fast" ? 1 : mode == "exact" ? 2 : 3;
    const bool strict = std::get<bool>(inputs.at("strict"));
    const double k = std::get<double>(inputs.at("k"));
    // With mode fast, strict true and k = 2 this is 2 * 1 + 10 = 12.
    return Solved{{{"t", library_number(k * index + (strict ? 10 : 0))}}, 0.0};
  }
  if (key == "shift") {
    std::string text = text_of(inputs, "plain");
    const auto shift = std::get<std::int64_t>(inputs.at("k"));
    double letters = 0;
    for (char& c : text) {
      const bool upper = c >= 'A' && c <= 'Z';
      if (upper || (c >= 'a' && c <= 'z')) {
        const char base = upper ? 'A' : 'a';
        // The remainder of a negative number is negative in C++, so 26 is added and the remainder
        // taken again: a shifted by -3 gives -3, then 23, which is x. Case is kept, and other
        // characters stay as they are.
        c = static_cast<char>(base + ((c - base + shift) % 26 + 26) % 26);
        ++letters;
      }
    }
    return Solved{{{"cipher", json::JsonValue::string(text)}, {"n", library_number(letters)}}, 0.0};
  }
  if (key == "cross") {
    double dominant = 0;
    for (const char c : text_of(inputs, "p")) dominant += c >= 'A' && c <= 'Z' ? 1 : 0;
    // Capitals of q weigh twice those of p, so the inputs are not interchangeable: Aa and Aa give
    // 1 + 2 = 3, a ratio of 0.3.
    for (const char c : text_of(inputs, "q")) dominant += c >= 'A' && c <= 'Z' ? 2 : 0;
    return Solved{{{"ratio", library_number(dominant / 10)}}, 0.0};
  }
  if (key == "word_score") {
    double score = 0;
    // Lower-case vowels score 1, a blank 0.5 and the rest 0, so hello scores 2.
    for (const char c : text_of(inputs, "w")) score += std::string_view("aeiou").find(c) != std::string_view::npos ? 1 : c == ' ' ? 0.5 : 0;
    return Solved{{{"score", library_number(score)}}, 0.0};
  }
  if (key == "word_pair") {
    const std::string a = text_of(inputs, "a");
    const std::string b = text_of(inputs, "b");
    const std::set<char> in_a(a.begin(), a.end());
    double common = 0;
    // Sets make a repeated letter count once: kitten and sitting share i, t and n, which gives 3.
    for (const char c : std::set<char>(b.begin(), b.end())) common += static_cast<double>(in_a.count(c));
    return Solved{{{"common", library_number(common)}}, 0.0};
  }
  if (key == "classify") {
    const double a = std::get<double>(inputs.at("a"));
    const double b = std::get<double>(inputs.at("b"));
    if (a < -50) return Refused{"a is too small"};
    // The circle of radius 2 is tested first, and its edge is outside: (1, 1) has 2 < 4 and is
    // inside, while (2, 0) is right. Outside it, a = 0 counts as left.
    const char* kind = a * a + b * b < 4 ? "inside" : a > 0 ? "right" : "left";
    return Solved{{{"kind", json::JsonValue::string(kind)}}, 0.0};
  }
  if (key == "network") {
    // The first neighbour of the start node is the nearest; hops counts the edges that touch it.
    const auto& edges = std::get<py::InputEdges>(inputs.at("G"));
    const std::string start = text_of(inputs, "s");
    std::optional<std::string> nearest;
    double hops = 0;
    for (const py::InputEdge& edge : edges) {
      if (edge.u != start && edge.v != start) continue;
      ++hops;
      if (!nearest) nearest = edge.u == start ? edge.v : edge.u;
    }
    // Only edges are searched, so a start node that no edge touches is refused too.
    if (!nearest) return Refused{"s is not a node of G"};
    return Solved{{{"nearest", json::JsonValue::string(*nearest)}, {"hops", library_number(hops)}}, 0.0};
  }
  return pack::NotHandled{};
}

const pack::Pack& library_pack() {
  // A local static is initialised once, so later calls share the same pack and the reference stays
  // valid.
  static const pack::Pack pack = [] {
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/library_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    auto loaded = pack::pack_load(text.str());
    // ADD_FAILURE marks the test as failed but does not leave the function, so an empty pack
    // stands in and the solves that follow run against it.
    if (!loaded) ADD_FAILURE() << loaded.error();
    pack::Pack p = loaded ? std::move(*loaded) : pack::Pack{};
    p.native_compute = &library_compute;
    return p;
  }();
  return pack;
}

LibraryAnswer::LibraryAnswer(std::string capability, std::vector<engine::NamedInput> inputs)
    : key(std::move(capability)), named(std::move(inputs)) {
  const pack::Pack& pack = library_pack();
  outcome = engine::engine_solve(pack, key, named, std::nullopt);
  // A failed expectation does not stop the constructor; the context is still filled from whatever
  // outcome came back.
  EXPECT_EQ(outcome.outcome, engine::kSolved) << key << ": " << outcome.message;
  for (const pack::Procedure& procedure : pack.procedures) {
    if (procedure.key == key) context.primary_output = procedure.primary;
  }
  context.answer_values = figures_answer_values(pack, key, outcome);
  for (const AnswerValue& value : context.answer_values) {
    // Only the first finite number in answer order is tracked; an answer without one leaves the
    // list empty.
    if (figures_json_finite(value.value) && context.tracked.empty()) context.tracked.push_back({value.symbol, {}});
  }
  // The summary stays unset when the primary output is not among the answer values, and is empty
  // when its value has no phrase.
  if (const AnswerValue* primary = figures_find_value(context.answer_values, context.primary_output)) {
    context.summary = figures_value_phrase(*primary).value_or("");
  }
  context.inputs = figures_inputs_of(pack, key);
  context.named_inputs = named;
}

FigureBudget LibraryAnswer::budget(std::optional<std::uint64_t> sample_limit) const {
  // Each call builds a new budget, so samples spent on one figure do not count against the next.
  FigureBudget b(library_pack(), key, std::nullopt, sample_limit, std::nullopt, [] { return std::int64_t{0}; });
  b.take_cached_first_solve(2000);
  return b;
}

}  // namespace qv::figures::testing
