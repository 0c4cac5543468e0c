// The reader of CPython's math test table (testdata/cpython/math_testcases.txt), shared by the tests
// that hold the maths library and the math module against it.
#pragma once

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qv::math_testcases {

// One line of the table: the function, its argument (as written and as read), the expected value
// and the C exceptions it names ("invalid", "overflow", "divide-by-zero", "ignore-sign").
struct TableLine {
  std::string id;
  std::string function;
  std::string argument_text;
  double argument = 0;
  double expected = 0;
  std::vector<std::string> flags;

  bool has_flag(std::string_view flag) const { return std::ranges::find(flags, flag) != flags.end(); }
};

inline bool parse_double(std::string_view text, double& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

// "<id> <function> <argument> -> <expected> <flags...>", "--" starting a comment anywhere. A line
// that does not read so goes to `unreadable` whole.
inline std::vector<TableLine> read_table(const std::string& path, std::vector<std::string>& unreadable) {
  std::ifstream in(path);
  std::vector<TableLine> lines;
  for (std::string raw; std::getline(in, raw);) {
    std::istringstream words(raw.substr(0, raw.find("--")));
    TableLine line;
    if (!(words >> line.id)) continue;  // blank or comment
    std::string arrow;
    std::string expected_text;
    words >> line.function >> line.argument_text >> arrow >> expected_text;
    for (std::string flag; words >> flag;) line.flags.push_back(flag);
    if (arrow != "->" || !parse_double(line.argument_text, line.argument) ||
        !parse_double(expected_text, line.expected)) {
      unreadable.push_back(raw);
      continue;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace qv::math_testcases
