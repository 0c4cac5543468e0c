// Compiled regular expressions: the Pattern record with its three anchored programs, the
// translation of Python's re syntax into the engine's, and the per-thread pattern cache.
// A Pattern record never changes after it is built; its programs all have the same groups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "py/records.hpp"
#include "pyre/pcre2.hpp"

namespace qv::pyre {

using py::PyResult;
using py::PyResultOf;
using py::Value;

// Python's re flag values; a flags word is any combination of these four, nothing else.
inline constexpr std::int64_t kReIgnoreCase = 2;
inline constexpr std::int64_t kReMultiline = 8;
inline constexpr std::int64_t kReDotAll = 16;
inline constexpr std::int64_t kReVerbose = 64;
inline constexpr std::int64_t kReAcceptedFlags = kReIgnoreCase | kReMultiline | kReDotAll | kReVerbose;

struct GroupName {
  std::string name;
  std::uint32_t number = 0;
  bool operator==(const GroupName&) const = default;
};

// search_program is the flag prefix and the translated pattern; match_program wraps it as
// \A(?:...) and fullmatch_program as \A(?:...)\z, so that matching never recompiles.
// group_names are in ascending group number; group_count excludes group 0.
struct PatternRecord final : py::ObjectRecord {
  Program search_program;
  Program match_program;
  Program fullmatch_program;
  std::string source;  // as the caller passed it, before translation
  std::vector<GroupName> group_names;
  std::int64_t flags = 0;
  std::uint32_t group_count = 0;
};

inline const PatternRecord& pattern_record(const Value& v) {
  assert(v.is(py::ValueKind::Pattern));
  return *v.record<PatternRecord>();
}

// "(?" and the letters of the flags in the order i, m, s, x, then ")"; empty for no flag.
std::string pyre_flag_prefix(std::int64_t flags);

// The pattern rewritten where Python's syntax and the engine's differ: $ and \Z, a "[" or a
// leading "]" inside a class, counted repetitions ({,n} gets its 0) and literal braces.
PyResultOf<std::string> pyre_translate(std::string_view pattern, std::int64_t flags);

// The shared Pattern of (pattern, flags), from this thread's cache or newly compiled and cached.
// The result is a Value of kind Pattern; the cache keeps its own reference. A failure caches nothing.
PyResult pyre_compile(std::string_view pattern, std::int64_t flags);

// The number of entries in this thread's pattern cache.
std::size_t pyre_cache_size();

}  // namespace qv::pyre
