// The text forms of Pattern and Match values.
#include "pyre/text_form.hpp"

#include <algorithm>

#include "py/repr.hpp"
#include "pyre/match.hpp"
#include "unicode/utf8.hpp"

namespace qv::pyre {
namespace {

// Code points before a byte offset: the bytes that are not UTF-8 continuation bytes, as
// Python counts positions.
std::size_t code_points_before(std::string_view text, std::size_t offset) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset),
                                                [](char c) { return !unicode::unicode_is_continuation(static_cast<unsigned char>(c)); }));
}

}  // namespace

std::string pyre_pattern_repr(const py::Value& pattern) {
  return "re.compile(" + py::py_str_repr(pattern_record(pattern).source) + ")";
}

std::string pyre_match_repr(const py::Value& match) {
  const MatchRecord& m = match_record(match);
  const std::string_view subject = m.subject_text();
  const ByteSpan whole = *m.spans[0];
  return "<re.Match object; span=(" + std::to_string(code_points_before(subject, whole.start)) + ", " +
         std::to_string(code_points_before(subject, whole.end)) +
         "), match=" + py::py_str_repr(subject.substr(whole.start, whole.end - whole.start)) + ">";
}

}  // namespace qv::pyre
