// The figure text's first two stages: coordinate attributes rewritten so that no number reaching the
// rasteriser is extreme (paths clipped to a band around the frame, other numbers capped), and the
// dark theme's lighter greys. Plain text passes; no XML is parsed here.
#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compute/raster.hpp"
#include "libm/libm.hpp"

namespace qv::compute {
namespace {

constexpr double kNumberCap = 100000.0;
constexpr double kClipThreshold = 3000.0;
constexpr double kClipLeft = -4000.0;
constexpr double kClipRight = 4520.0;
constexpr double kClipTop = -4000.0;
constexpr double kClipBottom = 4340.0;

constexpr std::array<std::string_view, 15> kCoordinateAttributes = {
    "d", "x", "y", "r", "cx", "cy", "x1", "y1", "x2", "y2", "rx", "ry", "width", "height", "points"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_exponent(char c) { return c == 'e' || c == 'E'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) { return is_ascii_letter(c) || is_digit(c) || c == '-' || c == '_'; }

// The decimal grammar a token must follow to count as a number: optional sign, digits with at most
// one point and at least one digit, then optionally e or E, an optional sign and at least one digit.
bool follows_number_grammar(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < token.size(); ++i) {
    if (is_digit(token[i])) {
      ++digits;
    } else if (token[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i == token.size()) return true;
  if (!is_exponent(token[i])) return false;
  ++i;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
  const std::size_t exponent_start = i;
  while (i < token.size() && is_digit(token[i])) ++i;
  return i > exponent_start && i == token.size();
}

// strtod in the C locale whatever the process's locale: correctly rounded, too large values giving
// infinity and too small ones zero.
double parse_c_locale(const std::string& token) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(token.c_str(), nullptr, c_locale);
}

std::optional<double> read_number(std::string_view token) {
  if (!follows_number_grammar(token)) return std::nullopt;
  return parse_c_locale(std::string(token));
}

bool is_finite(double x) { return x - x == 0.0; }

struct Point {
  double x;
  double y;
};

bool inside_clip(Point p) { return p.x >= kClipLeft && p.x <= kClipRight && p.y >= kClipTop && p.y <= kClipBottom; }

struct PathCommand {
  char letter;
  std::vector<double> numbers;
};

struct ParsedPath {
  std::vector<PathCommand> commands;
  bool simple = true;
};

// Reads a `d` value as absolute moves and lines. Anything else (another command, a token that is
// not a number, a number before the first command) leaves it not simple. So does a number that
// overflows to infinity: clipping it would write values that are not numbers, so such a path is
// capped instead (its infinity written "0").
ParsedPath parse_path(std::string_view value) {
  ParsedPath path;
  std::string token;
  const auto flush = [&] {
    if (token.empty()) return;
    const std::optional<double> number = read_number(token);
    const double x = number.value_or(0.0);
    if (!number || !is_finite(x) || path.commands.empty()) {
      path.simple = false;
    } else {
      path.commands.back().numbers.push_back(x);
    }
    token.clear();
  };
  for (const char c : value) {
    if (is_ascii_letter(c) && !is_exponent(c)) {
      flush();
      path.commands.push_back(PathCommand{c, {}});
      if (c != 'M' && c != 'L') path.simple = false;
    } else if (is_exponent(c)) {
      token += c;
    } else if (c == ' ' || c == ',') {
      flush();
    } else if (c == '-') {
      if (!token.empty() && !is_exponent(token.back())) {
        flush();
        token = "-";
      } else {
        token += c;
      }
    } else {
      token += c;
    }
  }
  flush();
  return path;
}

void write_point(std::string& out, char letter, Point p) {
  out += letter;
  out += compute_format_coordinate(p.x);
  out += ',';
  out += compute_format_coordinate(p.y);
  out += ' ';
}

// The segment P->Q clipped to the band by the parametric method; none when no part lies inside.
std::optional<std::array<Point, 2>> clip_segment(Point p, Point q) {
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  const std::array<std::array<double, 2>, 4> bounds = {{
      {-dx, p.x - kClipLeft},
      {dx, kClipRight - p.x},
      {-dy, p.y - kClipTop},
      {dy, kClipBottom - p.y},
  }};
  double t0 = 0.0;
  double t1 = 1.0;
  for (const auto& [along, room] : bounds) {
    if (along == 0.0) {
      if (room < 0.0) return std::nullopt;
      continue;
    }
    const double r = room / along;
    if (along < 0.0) {
      if (r > t1) return std::nullopt;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return std::nullopt;
      t1 = std::min(t1, r);
    }
  }
  return std::array<Point, 2>{Point{p.x + t0 * dx, p.y + t0 * dy}, Point{p.x + t1 * dx, p.y + t1 * dy}};
}

// The clipped rebuild of a simple path; none when the clip arithmetic leaves the numbers (two
// coordinates whose difference overflows), so that the caller caps the path instead.
std::optional<std::string> clip_path(const std::vector<PathCommand>& commands) {
  std::string out;
  std::optional<Point> previous;
  Point pen{0.0, 0.0};
  bool pen_valid = false;  // the last point written, when there is one
  for (const PathCommand& command : commands) {
    for (std::size_t i = 0; i + 1 < command.numbers.size(); i += 2) {
      const Point q{command.numbers[i], command.numbers[i + 1]};
      const bool segment = previous && (command.letter == 'L' || i > 0);
      if (!segment) {
        if (inside_clip(q)) {
          write_point(out, 'M', q);
          pen = q;
          pen_valid = true;
        } else {
          pen_valid = false;
        }
      } else if (const auto clipped = clip_segment(*previous, q)) {
        const auto [a, b] = *clipped;
        if (!is_finite(a.x) || !is_finite(a.y) || !is_finite(b.x) || !is_finite(b.y)) return std::nullopt;
        if (!pen_valid || pen.x != a.x || pen.y != a.y) write_point(out, 'M', a);
        write_point(out, 'L', b);
        pen = b;
        pen_valid = true;
      }
      previous = q;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  if (out.empty()) return std::string("M0,0");
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string compute_format_coordinate(double x) {
  std::array<char, 400> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, 2);
  std::string text(buffer.data(), written.ptr);
  while (!text.empty() && text.back() == '0') text.pop_back();
  while (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty() || text == "-") return "0";
  return text;
}

void compute_flush_number_token(std::string& token, std::string& out) {
  if (token.empty()) return;
  const std::optional<double> number = read_number(token);
  if (!number || libm::libm_fabs(*number) <= kNumberCap) {
    out += token;
  } else if (!is_finite(*number)) {
    out += '0';
  } else {
    out += compute_format_coordinate(std::clamp(*number, -kNumberCap, kNumberCap));
  }
  token.clear();
}

std::string compute_clamp_attribute_numbers(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  std::string token;
  for (const char c : value) {
    if (is_digit(c) || c == '.') {
      token += c;
    } else if (c == '+' || c == '-') {
      if (token.empty() || is_exponent(token.back())) {
        token += c;
      } else {
        compute_flush_number_token(token, out);
        out += c;  // a sign after a number separates; it does not start the next token
      }
    } else if (is_exponent(c)) {
      if (token.empty()) {
        out += c;
      } else {
        token += c;
      }
    } else {
      compute_flush_number_token(token, out);
      out += c;
    }
  }
  compute_flush_number_token(token, out);
  return out;
}

std::string compute_clip_path_data(std::string_view value) {
  const ParsedPath path = parse_path(value);
  if (!path.simple) return compute_clamp_attribute_numbers(value);
  bool extreme = false;
  for (const PathCommand& command : path.commands) {
    if (command.numbers.size() % 2 != 0) return compute_clamp_attribute_numbers(value);
    for (const double number : command.numbers) extreme = extreme || libm::libm_fabs(number) > kClipThreshold;
  }
  if (!extreme) return std::string(value);
  if (std::optional<std::string> clipped = clip_path(path.commands)) return *std::move(clipped);
  return compute_clamp_attribute_numbers(value);
}

std::string compute_sanitise_figure_svg(std::string_view svg) {
  std::string out;
  out.reserve(svg.size());
  std::size_t rest = 0;
  for (;;) {
    const std::size_t equals = svg.find("=\"", rest);
    if (equals == std::string_view::npos) break;
    std::size_t name_start = equals;
    while (name_start > rest && is_name_char(svg[name_start - 1])) --name_start;
    const std::size_t value_start = equals + 2;
    const std::size_t close = svg.find('"', value_start);
    if (close == std::string_view::npos) break;
    out.append(svg.substr(rest, value_start - rest));
    const std::string_view name = svg.substr(name_start, equals - name_start);
    const std::string_view value = svg.substr(value_start, close - value_start);
    // Only a name after a space is an attribute the figures write; one that begins the remaining
    // text (the document's start, or right after the previous value) is left alone.
    const bool coordinate = name_start > rest && svg[name_start - 1] == ' ' &&
                            std::ranges::find(kCoordinateAttributes, name) != kCoordinateAttributes.end();
    if (!coordinate) {
      out.append(value);
    } else if (name == "d") {
      out += compute_clip_path_data(value);
    } else {
      out += compute_clamp_attribute_numbers(value);
    }
    out += '"';
    rest = close + 1;
  }
  out.append(svg.substr(rest));
  return out;
}

std::string compute_theme_figure_colours(std::string text, bool dark) {
  if (!dark) return text;
  replace_all(text, "#85828f", "#b4b1bf");
  replace_all(text, "#7f7c8a", "#b9b6c4");
  replace_all(text, "#8a8794", "#a19eac");
  // Values on shaded cells are written in the light theme's text colour; the dark one's stands out
  // from the same cells drawn on the dark ground.
  replace_all(text, "#1d1b26", "#e8e6ef");
  return text;
}

}  // namespace qv::compute
