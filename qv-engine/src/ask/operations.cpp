// Operations a question writes on one of its inputs: a power, a transpose or an inverse after it
// ("A^2", "A^T", "A'", "]^-1"), a sign or a scalar before it ("-A", "-[1, 2]", "2A"), or the same in
// words nested in the asked result ("the trace of the square of A"). The value reader reads the
// input as written, so a reading that took it would answer for the input itself.
#include <algorithm>
#include <array>

#include "ask/reading.hpp"
#include "ask/text_ops.hpp"
#include "ask/words.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

enum class Operation { Power, Transpose, Inverse, Multiple, Negative };

// How the doubt names each operation, and the first word of the name of a capability that is the
// operation itself ("Power of a square matrix", "Scalar multiple of a vector"), which reads the
// operation as its question. A sign has no capability of its own.
struct OperationWords {
  std::string_view named;
  std::string_view capability_head;
};
constexpr std::array<OperationWords, 5> kOperationWords = {{
    {"a power", "power"},
    {"the transpose", "transpose"},
    {"the inverse", "inverse"},
    {"a multiple", "scalar"},
    {"the negative", ""},
}};

const OperationWords& words_of(Operation op) { return kOperationWords[static_cast<std::size_t>(op)]; }

// The operations named in words, as they stand between two "of"s.
struct NamedOperation {
  std::string_view word;
  Operation op;
};
constexpr std::array<NamedOperation, 6> kNamedOperations = {{
    {"square", Operation::Power},
    {"cube", Operation::Power},
    {"inverse", Operation::Inverse},
    {"transpose", Operation::Transpose},
    {"negative", Operation::Negative},
    {"opposite", Operation::Negative},
}};

struct OperationFinder {
  const pack::Procedure& procedure;
  std::span<const Token> tokens;
  std::vector<WrittenOperation> found = {};

  bool glued(std::size_t i) const { return i < tokens.size() && !tokens[i].after_space; }

  const pack::InputDecl* list_input_named(std::string_view lower) const {
    for (const pack::InputDecl& input : procedure.inputs)
      if ((input.type == "vector" || input.type == "matrix") && unicode::unicode_to_lower(input.symbol) == lower)
        return &input;
    return nullptr;
  }

  bool assigned(std::string_view lower) const {
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
      if (tokens[i].is_word() && tokens[i].lower == lower && (tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":")))
        return true;
    return false;
  }

  // A list of the question, or the symbol of a list input that the question gives a value.
  bool is_operand(std::size_t i) const {
    if (tokens[i].kind == TokenKind::Group) return true;
    return tokens[i].is_word() && list_input_named(tokens[i].lower) != nullptr && assigned(tokens[i].lower);
  }

  // The capability whose name is the operation answers it as its question ("A^T", "the inverse
  // A^-1 of A"), unless the question asks for the operation of the operand written with it: then
  // it is done twice ("the transpose of A^T", "transpose the matrix [1 2; 3 4]^T").
  bool own(Operation op, std::size_t operand, std::size_t end) const {
    const std::string_view head = words_of(op).capability_head;
    const std::vector<std::string> name = content_words(procedure.name);
    if (head.empty() || name.empty() || name.front() != head) return false;
    if (op == Operation::Power || op == Operation::Multiple) return true;
    if (end < tokens.size() && tokens[end].lower == "of") return true;  // the result named, then its input
    std::size_t k = operand;
    while (k > 0 && (tokens[k - 1].lower == "the" || tokens[k - 1].lower == "matrix" || tokens[k - 1].lower == "of")) --k;
    return !(k >= 1 && tokens[k - 1].lower == head);
  }

  void add(Operation op, std::size_t operand, std::vector<std::size_t> written) {
    const std::size_t end = written.empty() ? operand + 1 : std::max(operand, written.back()) + 1;
    if (own(op, operand, end)) return;
    found.push_back({std::string(words_of(op).named) + " of " + tokens[operand].text + " is not read", std::move(written)});
  }

  // "^2", "^T", "^-1", "^{-1}", "'" right after the operand at i.
  void after(std::size_t i) {
    const std::size_t j = i + 1;
    if (!glued(j)) return;
    if (tokens[j].is_symbol("'")) {
      const bool quoted = i > 0 && tokens[i - 1].is_symbol("'") && !tokens[i].after_space;
      if (!quoted) add(Operation::Transpose, i, {j});
      return;
    }
    if (tokens[j].is_word() && tokens[j].text == "ᵀ") {
      add(Operation::Transpose, i, {j});
      return;
    }
    if (!tokens[j].is_symbol("^") || j + 1 >= tokens.size()) return;
    std::size_t k = j + 1;
    const bool braced = tokens[k].is_symbol("{");
    if (braced) ++k;
    std::vector<std::size_t> written;
    for (std::size_t t = j; t <= k && t < tokens.size(); ++t) written.push_back(t);
    if (k >= tokens.size()) return;
    const Token& exponent = tokens[k];
    const bool minus = exponent.is_symbol("-") && k + 1 < tokens.size() && tokens[k + 1].kind == TokenKind::Number;
    if (minus) written.push_back(k + 1);
    if (braced && written.back() + 1 < tokens.size() && tokens[written.back() + 1].is_symbol("}"))
      written.push_back(written.back() + 1);
    if (exponent.is_word() && exponent.lower == "t") add(Operation::Transpose, i, std::move(written));
    else if ((minus && tokens[k + 1].number == 1.0) || (exponent.kind == TokenKind::Number && exponent.number == -1.0))
      add(Operation::Inverse, i, std::move(written));
    else if (minus || exponent.kind == TokenKind::Number) add(Operation::Power, i, std::move(written));
  }

  // "A²", "Aᵀ": a symbol that takes the mark as its own characters.
  void marked_symbol(std::size_t i) {
    if (!tokens[i].is_word()) return;
    const std::u32string chars = scalar_values(tokens[i].text);
    std::size_t base = chars.size();
    while (base > 0 && (is_superscript_digit(chars[base - 1]) || chars[base - 1] == U'ᵀ')) --base;
    if (base == 0 || base == chars.size()) return;
    std::string symbol;
    for (std::size_t c = 0; c < base; ++c) unicode::unicode_append(symbol, chars[c]);
    const std::string lower = unicode::unicode_to_lower(symbol);
    if (list_input_named(lower) == nullptr || !assigned(lower)) return;
    add(chars.back() == U'ᵀ' ? Operation::Transpose : Operation::Power, i, {});
  }

  // Whether the token before a sign holds a value, which makes the sign a difference ("A - B").
  bool value_before(std::size_t i) const {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::Number || t.kind == TokenKind::Group) return true;
    if (t.is_symbol(")") || t.is_symbol("]") || t.is_symbol("}") || t.is_symbol(">") || t.is_symbol("'")) return true;
    return t.is_word() && (list_input_named(t.lower) != nullptr || unicode::unicode_length(t.text) == 1);
  }

  // "-A", "- [1, 2]", "2A" right before the operand at i.
  void before(std::size_t i) {
    if (i == 0) return;
    const Token& prev = tokens[i - 1];
    if (prev.is_symbol("-") && (i < 2 || !value_before(i - 2))) {
      add(Operation::Negative, i, {i - 1});
      return;
    }
    if (prev.kind == TokenKind::Number && !tokens[i].after_space && !(i >= 2 && tokens[i - 2].is_symbol("^")))
      add(Operation::Multiple, i, {i - 1});
  }

  // "the trace of the square of A": an operation named between two "of"s, on an operand.
  void in_words(std::size_t i) {
    if (!tokens[i].is_word()) return;
    const auto named = std::ranges::find(kNamedOperations, tokens[i].lower, &NamedOperation::word);
    if (named == kNamedOperations.end()) return;
    std::size_t before = i;
    if (before > 0 && tokens[before - 1].lower == "the") --before;
    if (before == 0 || tokens[before - 1].lower != "of") return;
    std::size_t at = i + 1;
    if (at >= tokens.size() || tokens[at].lower != "of") return;
    ++at;
    // "of the matrix A", "of a vector [1, 2]"; the article "a" is no symbol only before a noun.
    static constexpr std::array<std::string_view, 3> kBetween = {"the", "matrix", "vector"};
    const auto between = [&](std::size_t k) {
      if (std::ranges::find(kBetween, tokens[k].lower) != kBetween.end()) return true;
      return tokens[k].lower == "a" && k + 1 < tokens.size() &&
             (tokens[k + 1].lower == "matrix" || tokens[k + 1].lower == "vector");
    };
    while (at < tokens.size() && between(at)) ++at;
    if (at >= tokens.size()) return;
    const bool operand = tokens[at].kind == TokenKind::Group ||
                         (tokens[at].is_word() && list_input_named(tokens[at].lower) != nullptr);
    if (operand) add(named->op, at, {});
  }

  void find() {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      in_words(i);
      marked_symbol(i);
      if (!is_operand(i)) continue;
      after(i);
      before(i);
    }
  }
};

}  // namespace

std::vector<WrittenOperation> operations_on_inputs(const pack::Procedure& procedure, std::span<const Token> tokens) {
  OperationFinder finder{procedure, tokens};
  finder.find();
  return std::move(finder.found);
}

}  // namespace qv::ask
