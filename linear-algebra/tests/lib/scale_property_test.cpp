// Every capability whose answer is homogeneous in some inputs answers those inputs scaled by 10^s, for
// s across the float range, with its answer scaled by 10^(s d) for each output's degree d, or refuses
// them with a message: never a wrong or null SOLVED value, never the engine-defect message.
//
// The cases are data (scale_property_cases.json): per capability its examples (the worked example and
// a few valid variants), its homogeneous groups of inputs, and each output's degree in that group. A
// degree is a number (0.5 for a square root), "n" or "n-1" for A's order, "index" or "index+1" for
// an entry's position (the k-th coefficient or leading minor), or the name of an integer input (the
// power k). Scaling is done on the input texts, by adding s to each literal's decimal exponent, so the
// scaled input is exactly 10^s times the unscaled one and the true answer is the unscaled answer times
// 10^(s d), formed in long double where it cannot overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace qv::la {
namespace scale_property_test {
namespace {

using json::JsonValue;

// Where every input entry and every significant entry of the true answer lies within
// [kRangeLow, kRangeHigh], the answer must be given; beyond, a refusal is as good as a right answer.
constexpr long double kRangeLow = 1e-290L;
constexpr long double kRangeHigh = 1e290L;
// The scales tried: every 20 across the range, and those where squares and products first leave the
// float range (1e77 squared overflows near 1e154, 1e-150 squared underflows below 1e-300).
constexpr int kScales[] = {-300, -290, -280, -260, -240, -220, -200, -180, -162, -160, -155, -150, -140, -120, -100,
                           -80,  -77,  -60,  -40,  -20,  -10,  -1,   1,    10,   20,   40,   60,   77,   80,   100,
                           120,  140,  150,  155,  160,  162,  180,  200,  220,  240,  260,  280,  290,  300};
constexpr std::string_view kDefect = "Internal error: this is a defect in the engine";

std::string fixture_path() { return std::string(QV_TEST_FIXTURES) + "/scale_property_cases.json"; }

const JsonValue& cases_document() {
  static const JsonValue document = [] {
    std::ifstream in(fixture_path());
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = json::json_parse(text.str());
    return parsed ? *parsed : JsonValue();
  }();
  return document;
}

long double power_of_ten(long double exponent) {
  // 10^e by squaring, and sqrt(10) for a half-integer exponent: no libm, exact enough in long double.
  constexpr long double kSqrtTen = 3.16227766016837933199889354443271853L;
  long double whole = exponent < 0 ? -exponent : exponent;
  long long n = static_cast<long long>(whole);
  long double result = (whole - static_cast<long double>(n)) != 0 ? kSqrtTen : 1.0L;
  long double base = 10.0L;
  while (n > 0) {
    if ((n & 1) != 0) result *= base;
    base *= base;
    n >>= 1;
  }
  return exponent < 0 ? 1.0L / result : result;
}

long double read_long_double(std::string_view text) {
  long double x = 0;
  std::from_chars(text.data(), text.data() + text.size(), x);
  return x;
}

// The extent of the nonzero entries of a scaled input: smallest and largest magnitude.
struct Extent {
  long double low = 0;
  long double high = 0;
  void add(long double x) {
    if (x < 0) x = -x;
    if (x == 0) return;
    if (low == 0 || x < low) low = x;
    if (x > high) high = x;
  }
  bool within_range() const { return high == 0 || (low >= kRangeLow && high <= kRangeHigh); }
};

// The text with every numeric literal's decimal exponent raised by s (a literal of zeros stays), and
// the scaled literals' extent added to `extent`.
std::string scale_text(std::string_view text, int s, Extent& extent) {
  std::string out;
  std::size_t i = 0;
  auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  while (i < text.size()) {
    const bool starts = digit(i) || (text[i] == '.' && digit(i + 1));
    const bool after_word = i > 0 && (std::isalpha(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_');
    if (!starts || after_word) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (digit(end) || text[end] == '.') ++end;
    std::string mantissa(text.substr(i, end - i));
    long exponent = 0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
      std::size_t e = end + 1;
      if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
      std::size_t stop = e;
      while (digit(stop)) ++stop;
      exponent = std::strtol(std::string(text.substr(end + 1, stop - end - 1)).c_str(), nullptr, 10);
      end = stop;
    }
    const long double value = read_long_double(mantissa) * power_of_ten(static_cast<long double>(exponent + s));
    if (mantissa.find_first_not_of("0.") == std::string::npos) {
      out += mantissa;
    } else {
      extent.add(value);
      out += mantissa + "e" + std::to_string(exponent + s);
    }
    i = end;
  }
  return out;
}

// Every input's literals go into the extent; those of the scaled group are scaled.
JsonValue scaled_inputs(const JsonValue& inputs, const std::vector<std::string>& group, int s, Extent& extent) {
  JsonValue out = JsonValue::object();
  for (const json::JsonMember& member : inputs.members()) {
    const bool scaled = std::find(group.begin(), group.end(), member.key) != group.end();
    const int by = scaled ? s : 0;
    if (member.value.is_string()) {
      // An input left as it is keeps its text; only its extent is taken.
      const std::string scaled_text = scale_text(member.value.as_string(), by, extent);
      out.append_member(member.key, scaled ? JsonValue::string(scaled_text) : member.value);
    } else if (member.value.is_number()) {
      out.append_member(member.key, JsonValue::number(scaled ? scale_text(member.value.number_text(), by, extent)
                                                             : member.value.number_text()));
      if (!scaled) extent.add(read_long_double(member.value.number_text()));
    } else {
      out.append_member(member.key, member.value);
    }
  }
  return out;
}

std::string request_line(std::string_view key, const JsonValue& inputs) {
  JsonValue request = JsonValue::object();
  request.append_member("key", JsonValue::string(std::string(key)));
  request.append_member("inputs", inputs);
  request.append_member("target", JsonValue());
  return json::json_write(request);
}

JsonValue solve(const std::string& line) {
  auto parsed = json::json_parse(engine_solve_json(la_get_model(), line));
  return parsed ? *parsed : JsonValue();
}

std::string member_text(const JsonValue& object, std::string_view key) {
  const JsonValue* value = object.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

const JsonValue* output_of(const JsonValue& outcome, std::string_view symbol) {
  const JsonValue* values = outcome.find("values");
  if (values == nullptr) return nullptr;
  for (const JsonValue& entry : values->items()) {
    if (entry.items().size() >= 2 && entry.items()[0].as_string() == symbol) return &entry.items()[1];
  }
  return nullptr;
}

// The leaves of an output in written order; a complex number {"re": x, "im": y} gives two.
void flatten(const JsonValue& value, std::vector<const JsonValue*>& out) {
  if (value.is_array()) {
    for (const JsonValue& item : value.items()) flatten(item, out);
  } else if (value.is_object()) {
    for (const json::JsonMember& member : value.members()) flatten(member.value, out);
  } else {
    out.push_back(&value);
  }
}

bool has_null(const JsonValue& value) {
  std::vector<const JsonValue*> leaves;
  flatten(value, leaves);
  for (const JsonValue* leaf : leaves) {
    if (leaf->is_null()) return true;
  }
  return false;
}

struct Degree {
  std::string spec;  // a number's text, "n", "n-1", "index", "index+1" or an integer input's name
  long double at(std::size_t position, const JsonValue& inputs) const {
    if (spec == "index") return static_cast<long double>(position);
    if (spec == "index+1") return static_cast<long double>(position + 1);
    if (spec == "n" || spec == "n-1") {
      const JsonValue* a = inputs.find("A");
      long double n = 0;
      if (a != nullptr && a->is_string()) {
        const std::string& text = a->as_string();
        // The order of a square matrix written as [[...], ...] or as rows separated by ';'.
        n = text.starts_with("[") ? static_cast<long double>(std::count(text.begin(), text.end(), '[') - 1)
                                  : static_cast<long double>(std::count(text.begin(), text.end(), ';') + 1);
      }
      return spec == "n" ? n : n - 1;
    }
    if (const JsonValue* input = inputs.find(spec); input != nullptr && input->is_number()) {
      return read_long_double(input->number_text());
    }
    return read_long_double(spec);
  }
};

// The true output at scale s: each numeric leaf of the unscaled output times 10^(s d); other
// leaves (booleans, texts) as they are.
struct Expected {
  std::vector<std::optional<long double>> numbers;  // nullopt: compare the leaf as JSON
  std::vector<const JsonValue*> leaves;
  long double largest = 0;
};

Expected expected_output(const JsonValue& unscaled, const Degree& degree, int s, const JsonValue& inputs) {
  Expected e;
  flatten(unscaled, e.leaves);
  for (std::size_t p = 0; p < e.leaves.size(); ++p) {
    const JsonValue* leaf = e.leaves[p];
    if (!leaf->is_number()) {
      e.numbers.push_back(std::nullopt);
      continue;
    }
    const long double x = read_long_double(leaf->number_text()) * power_of_ten(s * degree.at(p, inputs));
    e.numbers.push_back(x);
    e.largest = std::max(e.largest, x < 0 ? -x : x);
  }
  return e;
}

// Every nonzero entry counts: one that no float holds may be refused even when it is far below
// the output's largest entry (a characteristic polynomial's constant term at 1e-600).
bool expected_within_range(const Expected& e) {
  Extent extent;
  for (const auto& x : e.numbers) {
    if (x) extent.add(*x);
  }
  return extent.within_range();
}

// Whether `got` is the expected output to `tolerance` relative to its largest entry, each entry also
// allowed one subnormal spacing, 2^-1074: half for the rounding of an answer below the normal floats,
// half for its shortest text, which is read here as the decimal it is rather than as its double; a
// vector output compared up to sign may flip as a whole, a matrix one row (one eigenvector) at a time.
bool matches(const JsonValue& got, const Expected& e, long double tolerance, bool up_to_sign) {
  std::vector<const JsonValue*> leaves;
  flatten(got, leaves);
  if (leaves.size() != e.leaves.size()) return false;
  const std::size_t rows =
      up_to_sign && got.is_array() && !got.items().empty() && got.items()[0].is_array() ? got.items().size() : 1;
  const std::size_t width = leaves.size() / rows;
  for (std::size_t row = 0; row < rows; ++row) {
    bool same = true;
    bool flipped = up_to_sign;
    for (std::size_t p = row * width; p < (row + 1) * width; ++p) {
      if (!e.numbers[p]) {
        if (!(*leaves[p] == *e.leaves[p])) return false;
        continue;
      }
      if (!leaves[p]->is_number()) return false;
      const long double x = read_long_double(leaves[p]->number_text());
      const long double want = *e.numbers[p];
      const long double bound = tolerance * e.largest + 0x1p-1074L;
      const long double d = x - want;
      const long double f = x + want;
      if ((d < 0 ? -d : d) > bound) same = false;
      if ((f < 0 ? -f : f) > bound) flipped = false;
    }
    if (!same && !flipped) return false;
  }
  return true;
}

// A failure still open, as data: the capability, its scaled group of inputs (joined by ","), the
// scales at which some example fails, and the first failing request, for the record.
struct KnownException {
  std::string key;
  std::string inputs;
  std::vector<int> scales;
};

std::vector<KnownException> known_exceptions() {
  std::vector<KnownException> out;
  if (const JsonValue* list = cases_document().find("known_exceptions"); list != nullptr) {
    for (const JsonValue& item : list->items()) {
      KnownException k{member_text(item, "key"), member_text(item, "inputs"), {}};
      for (const JsonValue& s : item.find("scales")->items()) k.scales.push_back(std::stoi(std::string(s.number_text())));
      out.push_back(std::move(k));
    }
  }
  return out;
}

bool is_known_exception(std::string_view key, std::string_view inputs, int s) {
  static const std::vector<KnownException> known = known_exceptions();
  for (const KnownException& k : known) {
    if (k.key == key && k.inputs == inputs && std::find(k.scales.begin(), k.scales.end(), s) != k.scales.end()) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> case_keys() {
  std::vector<std::string> keys;
  if (const JsonValue* cases = cases_document().find("cases"); cases != nullptr) {
    for (const JsonValue& c : cases->items()) keys.push_back(member_text(c, "key"));
  }
  return keys;
}

const JsonValue* case_of(std::string_view key) {
  const JsonValue* cases = cases_document().find("cases");
  if (cases == nullptr) return nullptr;
  for (const JsonValue& c : cases->items()) {
    if (member_text(c, "key") == key) return &c;
  }
  return nullptr;
}

class ScaleProperty : public ::testing::TestWithParam<std::string> {};

TEST(ScalePropertyCases, TheCaseFileReads) {
  ASSERT_TRUE(cases_document().is_object()) << fixture_path();
  EXPECT_GT(case_keys().size(), 80u);
}

TEST_P(ScaleProperty, ScaledInputsGiveTheScaledAnswerOrARefusal) {
  const std::string& key = GetParam();
  const JsonValue* c = case_of(key);
  ASSERT_NE(c, nullptr);
  const JsonValue* tolerance_value = c->find("tolerance");
  const long double tolerance = tolerance_value != nullptr ? read_long_double(tolerance_value->number_text()) : 1e-9L;
  std::vector<std::string> up_to_sign;
  if (const JsonValue* list = c->find("up_to_sign"); list != nullptr) {
    for (const JsonValue& symbol : list->items()) up_to_sign.push_back(symbol.as_string());
  }
  for (const JsonValue& example : c->find("examples")->items()) {
    const std::string unscaled_line = request_line(key, example);
    const JsonValue unscaled = solve(unscaled_line);
    ASSERT_EQ(member_text(unscaled, "outcome"), "SOLVED") << unscaled_line << "\n" << member_text(unscaled, "message");
    for (const JsonValue& scaling : c->find("scalings")->items()) {
      std::vector<std::string> group;
      std::string joined;
      for (const JsonValue& symbol : scaling.find("inputs")->items()) {
        group.push_back(symbol.as_string());
        joined += (joined.empty() ? "" : ",") + symbol.as_string();
      }
      for (int s : kScales) {
        if (is_known_exception(key, joined, s)) continue;
        Extent extent;
        const JsonValue inputs = scaled_inputs(example, group, s, extent);
        const std::string line = request_line(key, inputs);
        SCOPED_TRACE("scaling " + joined + " at " + std::to_string(s) + ": " + line);
        const JsonValue outcome = solve(line);
        const std::string code = member_text(outcome, "outcome");
        const std::string message = member_text(outcome, "message");
        EXPECT_FALSE(message.starts_with(kDefect)) << message;
        bool in_range = extent.within_range();
        std::vector<std::pair<std::string, Expected>> expected;
        for (const json::JsonMember& degree : scaling.find("degrees")->members()) {
          const JsonValue* base = output_of(unscaled, degree.key);
          ASSERT_NE(base, nullptr) << degree.key;
          Degree d{degree.value.is_number() ? std::string(degree.value.number_text()) : degree.value.as_string()};
          expected.emplace_back(degree.key, expected_output(*base, d, s, example));
          in_range = in_range && expected_within_range(expected.back().second);
        }
        if (code != "SOLVED") {
          EXPECT_FALSE(in_range) << "refused within range: " << message;
          EXPECT_EQ(code, "INVALID_INPUT") << message;
          EXPECT_FALSE(message.empty());
          continue;
        }
        for (const auto& [symbol, want] : expected) {
          const JsonValue* got = output_of(outcome, symbol);
          ASSERT_NE(got, nullptr) << symbol;
          EXPECT_FALSE(has_null(*got)) << symbol << " = " << json::json_write(*got);
          const bool sign_free = std::find(up_to_sign.begin(), up_to_sign.end(), symbol) != up_to_sign.end();
          EXPECT_TRUE(matches(*got, want, tolerance, sign_free))
              << symbol << " = " << json::json_write(*got) << ", unscaled "
              << json::json_write(*output_of(unscaled, symbol)) << " at scale 1e" << s;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Capabilities, ScaleProperty, ::testing::ValuesIn(case_keys()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace scale_property_test
}  // namespace qv::la
