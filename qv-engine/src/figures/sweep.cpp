// Sweep ranges, sample values and their order, and writing a sample back into the inputs.
#include "figures/sweep.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>

#include "libm/libm.hpp"
#include "num/float_text.hpp"

namespace qv::figures {

std::pair<double, double> figures_sweep_range(const SweepSpec& spec) {
  const double v = spec.current;
  double lo = 0.0;
  double hi = 0.0;
  if (spec.step) {
    lo = v - 8.0 * *spec.step;
    hi = v + 8.0 * *spec.step;
  } else if (spec.logarithmic && v > 0.0) {
    lo = v / 10.0;
    hi = v * 10.0;
  } else if (spec.wide) {
    const double c = v == 0.0 ? 3.0 : 2.0 * std::fabs(v);
    lo = v - c;
    hi = v + c;
  } else if (spec.integer && v >= 10.0) {
    lo = v - 20.0;
    hi = v + 20.0;
  } else if (spec.integer) {
    const double w = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    hi = v + w;
    lo = (v < 0.0 || std::isnan(v)) ? v - w : std::max(v - w, 0.0);
  } else if (v == 0.0) {
    lo = -1.0;
    hi = 1.0;
  } else {
    lo = std::min(0.25 * v, 1.75 * v);
    hi = std::max(0.25 * v, 1.75 * v);
  }
  if (spec.lower_bound && !std::isnan(*spec.lower_bound)) lo = std::max(lo, *spec.lower_bound);
  if (spec.upper_bound && !std::isnan(*spec.upper_bound)) hi = std::min(hi, *spec.upper_bound);
  if (lo >= hi) hi = lo + (spec.integer ? 4.0 : 1.0);
  return {lo, hi};
}

namespace {

// Samples of a number with a period that lie further apart than this share of it draw a curve of
// aliases: 3600 degrees swept 135 degrees a step turn a sine into a sawtooth that misses the answer.
constexpr double kPeriodStepShare = 1.0 / 8.0;

bool wider_than(std::vector<double> values, double step) {
  std::ranges::sort(values);
  for (std::size_t i = 1; i < values.size(); ++i)
    if (!(values[i] - values[i - 1] <= step)) return true;
  return false;
}

// As many values as given, evenly spaced a step of at most an eighth of the period apart around
// the current value (a period to either side at most), within the bounds; none when the bounds
// leave no stretch there or the current value is not finite.
std::vector<double> within_period(const SweepSpec& spec, std::size_t count) {
  const double p = *spec.period;
  const double v = spec.current;
  const double half = std::min(p, static_cast<double>(count - 1) * p * kPeriodStepShare / 2.0);
  double lo = v - half;
  double hi = v + half;
  if (spec.lower_bound && !std::isnan(*spec.lower_bound)) lo = std::max(lo, *spec.lower_bound);
  if (spec.upper_bound && !std::isnan(*spec.upper_bound)) hi = std::min(hi, *spec.upper_bound);
  std::vector<double> values;
  if (!std::isfinite(v) || !(lo < hi)) return values;
  for (std::size_t i = 0; i < count; ++i)
    values.push_back((static_cast<double>(i) * (hi - lo)) / static_cast<double>(count - 1) + lo);
  return values;
}

// The values of the range as its kind spreads them, before the period and the current value have
// their say.
std::vector<double> spread_values(const SweepSpec& spec, std::size_t count) {
  const double v = spec.current;
  const auto [lo, hi] = figures_sweep_range(spec);
  std::vector<double> values;
  if (spec.explicit_values) {
    for (double x : *spec.explicit_values) {
      if (values.size() >= kExplicitValuesMax) break;
      if (std::isfinite(x)) values.push_back(x);
    }
  } else if (spec.step) {
    const long long h = std::clamp<long long>(static_cast<long long>(count / 2), 1, 8);
    for (long long k = -h; k <= h; ++k) {
      const double x = v + static_cast<double>(k) * *spec.step;
      if (lo <= x && x <= hi) values.push_back(x);
    }
  } else if (spec.integer) {
    const double span = std::floor(hi - lo) + 1.0;
    double n = 0.0;
    if (!(hi - lo >= 0.0))
      n = 1.0;
    else if (span < 18446744073709551616.0)
      n = span;
    const double m = std::max(std::ceil(n / static_cast<double>(count)), 1.0);
    for (double k = 0.0; k * m < n; k += 1.0) values.push_back(lo + k * m);
  } else if (spec.logarithmic && lo > 0.0) {
    for (std::size_t i = 0; i < count; ++i)
      values.push_back(libm::libm_pow(hi / lo, static_cast<double>(i) / static_cast<double>(count - 1)) * lo);
  } else {
    for (std::size_t i = 0; i < count; ++i)
      values.push_back((static_cast<double>(i) * (hi - lo)) / static_cast<double>(count - 1) + lo);
  }
  return values;
}

bool steps_past_period(const SweepSpec& spec, const std::vector<double>& values) {
  return spec.period && *spec.period > 0.0 && wider_than(values, *spec.period * kPeriodStepShare);
}

}  // namespace

bool figures_sweep_keeps_to_period(const SweepSpec& spec, std::size_t count) {
  return steps_past_period(spec, spread_values(spec, count));
}

std::vector<double> figures_sweep_values(const SweepSpec& spec, std::size_t count) {
  const double v = spec.current;
  std::vector<double> values = spread_values(spec, count);
  // A number with a period steps at most an eighth of it; where doubles near the current value lie
  // further apart than that (an angle of 1e300 degrees), no sweep can show the turn and only the
  // current value is left.
  if (steps_past_period(spec, values)) {
    values = within_period(spec, std::max<std::size_t>(values.size(), 2));
    if (wider_than(values, *spec.period * kPeriodStepShare)) values.clear();
  }
  const double tolerance = std::max(std::fabs(v), 1e-300) * 1e-12;
  for (double x : values)
    if (std::fabs(x - v) <= tolerance) return values;
  values.push_back(v);
  std::stable_sort(values.begin(), values.end(), [](double a, double b) { return a < b; });
  return values;
}

std::vector<std::size_t> figures_coarse_to_fine_order(std::size_t n) {
  std::vector<std::size_t> order;
  if (n == 0) return order;
  order.reserve(n);
  order.push_back(0);
  if (n > 1) order.push_back(n - 1);
  std::deque<std::pair<std::size_t, std::size_t>> queue{{0, n - 1}};
  while (!queue.empty()) {
    const auto [a, b] = queue.front();
    queue.pop_front();
    const std::size_t m = a + (b - a) / 2;
    if (m != a && m != b) {
      order.push_back(m);
      queue.emplace_back(a, m);
      queue.emplace_back(m, b);
    }
  }
  return order;
}

std::int64_t figures_round_to_int64(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r >= 9223372036854775808.0) return INT64_MAX;
  if (r < -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(r);
}

namespace {

// From 2^53 on every float is a whole number, but its shortest decimal lies up to half its spacing
// away from it (the float 1e17 + 16 is written 1.0000000000000002e+17, which reads as 1e17 + 20),
// and an input with a period is reduced from the number it reads as: four degrees off at 1e17.
// Written out as the whole number it is, a sample is solved at the very place it is drawn.
constexpr double kWholeFloats = 0x1p53;

std::optional<std::string> whole_beyond_exact_floats(const SweepSpec& spec, double x) {
  if (!spec.period || !std::isfinite(x) || !(std::fabs(x) >= kWholeFloats)) return std::nullopt;
  char buf[400];
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 0);
  if (error != std::errc()) return std::nullopt;
  return std::string(buf, end);
}

std::string sample_text(const SweepSpec& spec, double x) {
  if (spec.text_place) {
    const TextPlace& place = *spec.text_place;
    std::string text = place.text.substr(0, place.start);
    text += std::to_string(figures_round_to_int64(x));
    if (place.end < place.text.size()) text.append(place.text, place.end);
    return text;
  }
  if (spec.element_index) {
    std::vector<double> entries = spec.entries;
    if (*spec.element_index < entries.size()) entries[*spec.element_index] = x;
    std::string text;
    if (spec.column_count) {
      const std::size_t columns = std::max<std::size_t>(*spec.column_count, 1);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += i % columns == 0 ? "; " : " ";
        text += num::num_float_repr(entries[i]);
      }
    } else {
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += ", ";
        text += num::num_float_repr(entries[i]);
      }
    }
    return text;
  }
  if (spec.integer) return std::to_string(figures_round_to_int64(x));
  std::string text = whole_beyond_exact_floats(spec, x).value_or(num::num_float_repr(x));
  if (!spec.sample_unit.empty()) text.append(" ").append(spec.sample_unit);
  return text;
}

}  // namespace

std::vector<engine::NamedInput> figures_inputs_with_sample(std::span<const engine::NamedInput> inputs,
                                                           const SweepSpec& spec, double x) {
  return figures_inputs_with_text(inputs, spec.input_symbol, sample_text(spec, x));
}

std::vector<engine::NamedInput> figures_inputs_with_text(std::span<const engine::NamedInput> inputs,
                                                         std::string_view name, std::string_view text) {
  std::vector<engine::NamedInput> out;
  out.reserve(inputs.size());
  for (const engine::NamedInput& input : inputs) {
    if (input.name == name)
      out.push_back(engine::NamedInput{input.name, engine::InputValue(std::string(text))});
    else
      out.push_back(input);
  }
  return out;
}

std::string figures_sweep_label(const SweepSpec& spec) {
  if (spec.text_place) return "the number in " + spec.input_symbol;
  if (!spec.element_index) return spec.input_symbol;
  const std::size_t index = *spec.element_index;
  if (spec.column_count) {
    const std::size_t columns = std::max<std::size_t>(*spec.column_count, 1);
    return spec.input_symbol + "[" + std::to_string(index / columns + 1) + "," + std::to_string(index % columns + 1) +
           "]";
  }
  return spec.input_symbol + "[" + std::to_string(index + 1) + "]";
}

}  // namespace qv::figures
