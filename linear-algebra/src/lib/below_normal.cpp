// The second look at withheld answers below the normal floats (below_normal.hpp). The eigenvalue
// and singular value checks judge each value to kCheckTolerance of itself, which a subnormal float,
// holding its value only to 2^-1075, cannot meet for a value below about 2.5e-315: right or wrong,
// such an answer fails its check. These capabilities' answers scale with their matrix (a norm or an
// eigenvalue by 2^t where the matrix is scaled by 2^t, a factor such as an orthogonal U not at all),
// so the same problem scaled up by a power of two has its answers among the normal floats, where
// the checks judge them in full. It is scaled from the entries as read: a typed 4e-320 is
// 4 10^-320, while its float holds 3.99999e-320, and an eigenvector of the floats' matrix can be
// 1e-4 off the one of the matrix typed.
#include "lib/below_normal.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "exact/float_range.hpp"
#include "num/float_text.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/check_tolerance.hpp"
#include "py/typed_input.hpp"

namespace qv::la {
namespace {

constexpr double kSubnormalSpacing = 0x1p-1074;

std::optional<double> number_of(const json::JsonValue& v) {
  if (!v.is_number()) return std::nullopt;
  const std::string_view text = v.number_text();
  double x = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return x;
}

// The power d (0, 1 or 2) with which a number scales, from its answers r1 and r2 for A 2^t and
// A 2^(t+1); nothing where neither tells one.
std::optional<int> scaling_power(double r1, double r2) {
  const auto near = [](double a, double b) { return std::fabs(a - b) <= kCheckTolerance * std::fabs(b); };
  for (int power : {1, 0, 2})
    if (near(la_times_power_of_two(r1, power), r2)) return power;
  return std::nullopt;
}

// The accessors assert the kind: a value's parts are asked of arrays and objects only.
bool holds_subnormal(const json::JsonValue& v) {
  if (const auto x = number_of(v)) return *x != 0.0 && std::fabs(*x) < float_range::kSmallestNormal;
  if (v.is_array())
    for (const json::JsonValue& item : v.items())
      if (holds_subnormal(item)) return true;
  if (v.is_object())
    for (const json::JsonMember& member : v.members())
      if (holds_subnormal(member.value)) return true;
  return false;
}

}  // namespace

bool la_below_normal_claim_confirmed(double c, double r1, double r2, int t) {
  if (r1 == 0.0 && r2 == 0.0) return c == 0.0;
  const std::optional<int> d = scaling_power(r1, r2);
  if (!d) return false;
  const double scaled_claim = la_times_power_of_two(c, t * *d);
  const double spacing = la_times_power_of_two(kSubnormalSpacing, t * *d);
  if (!std::isfinite(scaled_claim) || !std::isfinite(spacing)) return false;
  return std::fabs(scaled_claim - r1) <= kCheckTolerance * std::fabs(r1) + spacing;
}

namespace {

// The largest magnitude among the numbers of v (0 where it holds none).
double largest_number(const json::JsonValue& v) {
  if (const auto x = number_of(v)) return std::fabs(*x);
  double m = 0.0;
  if (v.is_array())
    for (const json::JsonValue& item : v.items()) m = std::fmax(m, largest_number(item));
  if (v.is_object())
    for (const json::JsonMember& member : v.members()) m = std::fmax(m, largest_number(member.value));
  return m;
}

// The number to show for the claim c: c where it is confirmed, else r1 scaled back, rounded once,
// where that is a finite number and not a nonzero r1 rounded to 0. A number kCheckTolerance of `size` (the
// largest of its output's confirmed numbers) or less is a rounding residue of the scaled problems,
// whose entries are rounded (an eigenvector's entry 0 of A as read is 1e-17 there, and 2e-17 on the
// next scale): such a claim stands beside such references, and a claim that does not scale (an
// eigenvector's entry) stands where it lies within that of r1. Nothing where the scale tells no power.
std::optional<json::JsonValue> shown_number(const json::JsonValue& c, double x, double r1, double r2, int t,
                                            double size) {
  if (la_below_normal_claim_confirmed(x, r1, r2, t)) return c;
  const double residue = kCheckTolerance * size;
  const std::optional<int> d = scaling_power(r1, r2);
  if (!d) {
    if (std::fabs(x) <= residue && std::fabs(r1) <= residue && std::fabs(r2) <= residue) return c;
    return std::nullopt;
  }
  if (*d == 0 && std::fabs(x - r1) <= residue) return c;
  const double back = la_times_power_of_two(r1, -t * *d);
  if (!std::isfinite(back) || (back == 0.0 && r1 != 0.0)) return std::nullopt;
  return json::JsonValue::number(num::num_json_float_text(back));
}

// The claim c as shown, number by number, against the confirmed answers r1 and r2 of the scaled
// problems (`size` the largest number of r1's output); nothing where the shapes differ or a
// number's scale tells no power.
std::optional<json::JsonValue> shown_output(const json::JsonValue& c, const json::JsonValue& r1,
                                            const json::JsonValue& r2, int t, double size) {
  if (c.kind() != r1.kind() || c.kind() != r2.kind()) return std::nullopt;
  if (c.is_number()) {
    const auto x = number_of(c), y1 = number_of(r1), y2 = number_of(r2);
    if (!x || !y1 || !y2) return std::nullopt;
    return shown_number(c, *x, *y1, *y2, t, size);
  }
  if (c.is_array()) {
    const auto a = c.items(), b1 = r1.items(), b2 = r2.items();
    if (a.size() != b1.size() || a.size() != b2.size()) return std::nullopt;
    json::JsonValue shown = json::JsonValue::array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      auto item = shown_output(a[i], b1[i], b2[i], t, size);
      if (!item) return std::nullopt;
      shown.push(std::move(*item));
    }
    return shown;
  }
  if (c.is_object()) {
    const auto a = c.members(), b1 = r1.members(), b2 = r2.members();
    if (a.size() != b1.size() || a.size() != b2.size()) return std::nullopt;
    json::JsonValue shown = json::JsonValue::object();
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].key != b1[i].key || a[i].key != b2[i].key) return std::nullopt;
      auto value = shown_output(a[i].value, b1[i].value, b2[i].value, t, size);
      if (!value) return std::nullopt;
      shown.append_member(a[i].key, std::move(*value));
    }
    return shown;
  }
  if (c == r1 && c == r2) return c;
  return std::nullopt;
}

}  // namespace

std::optional<pack::NativeResult> la_confirmed_below_normal(std::string_view matrix, const pack::InputMap& inputs,
                                                            const pack::NativeResult& answer, const Resolve& resolve) {
  const auto* solved = std::get_if<pack::Solved>(&answer);
  if (solved == nullptr) return std::nullopt;
  json::JsonValue claims = json::JsonValue::array();
  for (const auto& [symbol, value] : solved->outputs) claims.push(value);
  if (!holds_subnormal(claims)) return std::nullopt;
  const auto found = inputs.find(matrix);
  if (found == inputs.end()) return std::nullopt;
  const auto* entries = std::get_if<py::InputMatrix>(&found->second);
  if (entries == nullptr) return std::nullopt;
  double largest = 0.0;
  for (const py::InputVector& r : *entries)
    for (double x : r) largest = std::fmax(largest, std::fabs(x));
  if (!(largest > 0.0) || !std::isfinite(largest)) return std::nullopt;
  int t = 0;
  while (la_times_power_of_two(largest, t) < 0.5) ++t;
  if (t == 0) return std::nullopt;
  std::vector<json::JsonValue> references;
  double residual = 0.0;
  for (int power : {t, t + 1}) {
    pack::InputMap scaled = inputs;
    py::InputMatrix M = *entries;
    for (py::InputVector& r : M)
      for (double& x : r) x = la_as_read_times_power_of_two(x, power);
    scaled.insert_or_assign(std::string(matrix), py::TypedInput(std::move(M)));
    pack::NativeResult reference = resolve(scaled);
    const auto* ok = std::get_if<pack::Solved>(&reference);
    if (ok == nullptr || la_check_withheld(reference) || ok->outputs.size() != solved->outputs.size())
      return std::nullopt;
    json::JsonValue values = json::JsonValue::array();
    for (std::size_t i = 0; i < ok->outputs.size(); ++i) {
      if (ok->outputs[i].first != solved->outputs[i].first) return std::nullopt;
      values.push(ok->outputs[i].second);
    }
    residual = std::fmax(residual, ok->residual);
    references.push_back(std::move(values));
  }
  pack::Solved answered{solved->outputs, residual};
  for (std::size_t i = 0; i < answered.outputs.size(); ++i) {
    const json::JsonValue& r1 = references[0].items()[i];
    auto shown = shown_output(claims.items()[i], r1, references[1].items()[i], t, largest_number(r1));
    if (!shown) return std::nullopt;
    answered.outputs[i].second = std::move(*shown);
  }
  return answered;
}

}  // namespace qv::la
