// Output labels and axis titles, even thinning and companion series.
#include "figures/titles.hpp"

#include <cmath>

#include "figures/labels.hpp"
#include "figures/text.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// The shared beginning and ending, counted in characters, that make two symbols similar.
constexpr std::size_t kSimilarAffix = 3;

// Walks both strings from the front one decoded character at a time, comparing the raw bytes of
// each pair, so a multi-byte letter counts once. "x_1" and "x_2" give 2, and an empty string gives
// 0.
std::size_t common_prefix_chars(std::string_view a, std::string_view b) {
  std::size_t chars = 0;
  while (!a.empty() && !b.empty()) {
    const unicode::CodePoint ca = unicode::unicode_decode(a);
    const unicode::CodePoint cb = unicode::unicode_decode(b);
    if (a.substr(0, ca.length) != b.substr(0, cb.length)) break;
    a.remove_prefix(ca.length);
    b.remove_prefix(cb.length);
    ++chars;
  }
  return chars;
}

// The mirror of common_prefix_chars: it decodes from the back and removes whole characters, so two
// letters that merely share a last byte do not count as equal.
std::size_t common_suffix_chars(std::string_view a, std::string_view b) {
  std::size_t chars = 0;
  while (!a.empty() && !b.empty()) {
    const unicode::CodePoint ca = unicode::unicode_decode_last(a);
    const unicode::CodePoint cb = unicode::unicode_decode_last(b);
    if (a.substr(a.size() - ca.length) != b.substr(b.size() - cb.length)) break;
    a.remove_suffix(ca.length);
    b.remove_suffix(cb.length);
    ++chars;
  }
  return chars;
}

bool similar_symbols(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // This test is in bytes, unlike the affix counts below it. "x" and "y" pass, while "x_1" and
  // "x_2" fail here and also below, since they share only 2 characters.
  if (a.size() < 3 && b.size() < 3) return true;
  return common_prefix_chars(a, b) >= kSimilarAffix || common_suffix_chars(a, b) >= kSimilarAffix;
}

}  // namespace

std::string figures_unit_part(std::string_view unit) {
  if (unit.empty() || unit == "1") return {};
  return " (" + std::string(unit) + ")";
}

std::string figures_output_label(std::span<const AnswerValue> values, std::string_view symbol) {
  if (const AnswerValue* v = figures_find_value(values, symbol)) return v->meaning.empty() ? v->symbol : v->meaning;
  return std::string(symbol);
}

std::string figures_output_axis_title(std::span<const AnswerValue> values, const TrackedQuantity& quantity) {
  // The index is stored from zero and shown from one, so index 0 reads ", entry 1".
  const std::string entry = quantity.index ? ", entry " + std::to_string(*quantity.index + 1) : std::string();
  std::string label = quantity.symbol;
  std::string unit;
  if (const AnswerValue* v = figures_find_value(values, quantity.symbol)) {
    if (!v->meaning.empty()) label = v->meaning;
    unit = figures_unit_part(v->unit);
  }
  // Only the label is shortened. The entry and unit are appended afterwards so that a long meaning
  // cannot push them out, which means the whole title can exceed kOutputTitleMax.
  return figures_truncate(figures_capitalize(label), kOutputTitleMax) + entry + unit;
}

std::string figures_input_axis_title(const SweepSpec& spec) {
  return figures_truncate(figures_capitalize(spec.label), kInputTitleMax) + figures_unit_part(spec.display_unit);
}

std::optional<std::string> figures_output_text(std::span<const AnswerValue> values,
                                               const std::optional<std::string>& symbol) {
  if (!symbol) return std::nullopt;
  const AnswerValue* v = figures_find_value(values, *symbol);
  if (v == nullptr) return std::nullopt;
  return figures_json_short_text(v->value);
}

std::vector<double> figures_thin_evenly(std::span<const double> list, std::size_t n) {
  if (list.size() <= n) return {list.begin(), list.end()};
  std::vector<double> out;
  out.reserve(n);
  // With 10 entries and n = 4, last is 9 and the indices are 0, 3, 6 and 9. The list is longer
  // than n here, so the step exceeds 1 and no entry repeats; n = 1 would divide by zero.
  const std::size_t last = list.size() - 1;
  for (std::size_t i = 0; i < n; ++i) out.push_back(list[i * last / (n - 1)]);
  return out;
}

bool figures_all_whole(std::span<const double> list) {
  for (double d : list)
    if (!(d - std::trunc(d) == 0.0)) return false;
  return true;
}

// The spans and the reference are held without copying, so the caller's data must outlive the
// walk. Wholeness of the reference is worked out once here and reused for each candidate.
CompanionSeries::CompanionSeries(std::span<const SeriesCandidate> candidates, const AnswerValue& reference,
                                 std::span<const double> reference_numbers, std::size_t limit)
    : candidates_(candidates),
      reference_(reference),
      reference_numbers_(reference_numbers),
      reference_whole_(figures_all_whole(reference_numbers)),
      limit_(limit) {}

const SeriesCandidate* CompanionSeries::next() {
  // The limit is spent per call, before the search, so candidates skipped on the way cost nothing
  // but a call that finds none still uses a unit.
  if (limit_ == 0) return nullptr;
  --limit_;
  while (at_ < candidates_.size()) {
    // The position advances before any test and is kept between calls, so a candidate is looked at
    // once in the whole walk.
    const SeriesCandidate& c = candidates_[at_++];
    // The null test has to come first, because the later tests read through c.value.
    if (c.value == nullptr || c.numbers.size() != reference_numbers_.size()) continue;
    if (c.value->unit != reference_.unit) continue;
    if (figures_all_whole(c.numbers) != reference_whole_) continue;
    if (!similar_symbols(c.value->symbol, reference_.symbol)) continue;
    return &c;
  }
  return nullptr;
}

const SeriesCandidate* figures_next_companion_series(CompanionSeries& walk) { return walk.next(); }

}  // namespace qv::figures
