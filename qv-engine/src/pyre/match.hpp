// Running compiled Patterns: single matches in the three modes, the scan behind findall and
// split, the Match record with its groups, and the Pattern and Match methods.
// Positions here are byte offsets into the subject's UTF-8 text, always on code-point boundaries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pyre/pattern.hpp"

namespace qv::pyre {

struct ByteSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const ByteSpan&) const = default;
};
// Absent for a group that did not take part in the match.
using GroupSpan = std::optional<ByteSpan>;

// spans holds one entry per group number from 0 to the Pattern's group_count, entry 0 (the whole
// match) always present. The subject is the matched Str's own record, shared, so the Match keeps
// the text alive; the Match holds no reference to its Pattern.
struct MatchRecord final : py::ObjectRecord {
  std::vector<GroupSpan> spans;
  std::vector<GroupName> group_names;
  Value subject;

  std::string_view subject_text() const { return py::str_view(subject); }
};

inline const MatchRecord& match_record(const Value& v) {
  assert(v.is(py::ValueKind::Match));
  return *v.record<MatchRecord>();
}

// Bounds on one run of a program, so that a pattern that backtracks exponentially (such as
// (a+)+$ on a long run of "a" and one "b") fails with the engine's error within milliseconds
// instead of hanging its thread. The texts matched here are typed by users and short; these
// bounds sit far above what any of them needs.
inline constexpr std::uint32_t kMatchLimit = 1'000'000;    // backtracking steps of one run
inline constexpr std::uint32_t kDepthLimit = 250'000;      // nested backtracking points of one run
inline constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;  // the engine's backtracking frames

// Every accepted match of one scan, flattened: width (group_count + 1) spans per match.
struct MatchList {
  std::size_t width = 1;
  std::vector<GroupSpan> spans;

  std::size_t size() const { return spans.size() / width; }
  std::span<const GroupSpan> operator[](std::size_t i) const { return {spans.data() + i * width, width}; }
};

// One match of `subject` (a Str): mode "match" anchors at the start, "search" finds the first
// match anywhere, any other name full-matches. A Match value, None when nothing matches, or
// PyError::Other "re.error: ..." when the engine fails (a run past its limits among others).
PyResult pyre_pattern_match(const PatternRecord& pattern, std::string_view mode, const Value& subject);

// Every match of search_program over the whole text, in order. After an empty match the search
// moves on one code point, and an empty match that touches the end of the previous match is
// dropped (Python keeps it). The first engine failure discards everything found so far.
PyResultOf<MatchList> pyre_all_matches(const PatternRecord& pattern, std::string_view subject);

// The text of one group of one match's captures; the empty Str when the group did not take part.
Value pyre_group_text(std::span<const GroupSpan> captures, std::string_view subject, std::size_t group);

// A List: the whole matches without groups, group 1's texts with one group, else Tuples of them.
PyResult pyre_findall(const PatternRecord& pattern, std::string_view subject);
// A List: the pieces between the matches, each match's group texts (None when absent) after it.
PyResult pyre_split(const PatternRecord& pattern, std::string_view subject);

// The Match methods "groups" and "groupdict" (first argument: the default for absent groups);
// any other name fails PyError::Unsupported "Match." + the name.
PyResult pyre_match_method(const MatchRecord& match, std::string_view name, std::span<const Value> args);

// The Pattern methods "search", "fullmatch" and "findall", with the dispatcher's checks of their
// text argument; any other name (match among them) fails PyError::Unsupported "re." + the name.
PyResult pyre_pattern_method(const PatternRecord& pattern, std::string_view name, std::span<const Value> args);

// m[key]: an Int from 0 to group_count, or a group's name; the group's text, None when it did
// not take part. Any other key fails with PyError::Index.
PyResult pyre_match_getitem(const MatchRecord& match, const Value& key);

}  // namespace qv::pyre
