// Matching: one run of a program under this thread's limits, single matches, the findall/split
// scan and its results, and the methods and subscripts of Match and Pattern values.
#include "pyre/match.hpp"

#include <memory>
#include <string>

#include "unicode/utf8.hpp"

namespace qv::pyre {
namespace {

using py::ValueKind;

// This thread's match context (the limits) and match data, reused by every run. The match data
// also keeps the engine's backtracking frames between runs; it only ever grows.
struct Runner {
  MatchContext context;
  MatchData data;

  // A constructor cannot report failure, so a context that could not be allocated stays null here
  // and run_program turns it into an error.
  Runner() : context(pcre2_match_context_create(nullptr)) {
    if (context) {
      pcre2_set_match_limit(context.get(), kMatchLimit);
      pcre2_set_depth_limit(context.get(), kDepthLimit);
      // This limit is counted in KiB: 64 * 1024 of them let one run use up to 64 MiB for frames.
      pcre2_set_heap_limit(context.get(), kHeapLimitKiB);
    }
  }
  // Returns match data with room for at least `pairs` spans, or null when allocation fails. The
  // floor of 16 lets patterns of up to 15 groups share one block; a pattern of 20 groups asks for
  // 21 pairs and replaces it. Replacing frees the old block, so an ovector pointer taken before
  // this call must not be used after it.
  pcre2_match_data* data_for(std::uint32_t pairs) {
    if (!data || pcre2_get_ovector_count(data.get()) < pairs)
      data.reset(pcre2_match_data_create(pairs < 16 ? 16 : pairs, nullptr));
    return data.get();
  }
};

// One Runner per thread, built on the thread's first run, so the match data needs no lock.
Runner& runner() {
  thread_local Runner r;
  return r;
}

py::PyError engine_error(int code) { return py::other_error("re.error: " + pcre2_error_text(code)); }

// One run of `program` from byte `start`. True with group_count + 1 spans written to `out` on a
// match, false on no match.
PyResultOf<bool> run_program(const pcre2_code* program, std::string_view subject, std::size_t start,
                             std::uint32_t options, std::uint32_t group_count, GroupSpan* out) {
  // The next run on this thread overwrites the shared match data, which is why the spans are
  // copied to `out` before returning.
  Runner& r = runner();
  pcre2_match_data* data = r.data_for(group_count + 1);
  if (!r.context || !data) return std::unexpected(py::other_error("re.error: out of memory"));
  // The whole subject is passed with an offset instead of a substring from `start`, so that
  // lookbehind and \b still see the text before it.
  int rc = pcre2_match(program, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, options,
                       data, r.context.get());
  // PCRE2_ERROR_NOMATCH is itself negative, so it has to be tested before the general error case.
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) return std::unexpected(engine_error(rc));
  // rc == 0 cannot happen (the data holds every pair); groups from rc on did not take part.
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  // rc is one more than the highest group that was set. For (a)|(b), matching "a" gives rc 2, so
  // group 2 falls to the `g >= set` test; matching "b" gives rc 3, and group 1 is found by
  // PCRE2_UNSET.
  const auto set = static_cast<std::uint32_t>(rc);
  for (std::uint32_t g = 0; g <= group_count; ++g) {
    PCRE2_SIZE s = ovector[2 * g];
    if (g >= set || s == PCRE2_UNSET) {
      out[g] = std::nullopt;
    } else {
      out[g] = ByteSpan{s, ovector[2 * g + 1]};
    }
  }
  return true;
}

// Precondition: the span is present. It is dereferenced unchecked, so callers test it first.
Value span_text(std::string_view subject, const GroupSpan& span) {
  return py::make_str(subject.substr(span->start, span->end - span->start));
}

// `group` must be below spans.size(); it is not checked here. A group that matched empty text
// yields the empty Str, not `absent`.
Value group_or(const MatchRecord& m, std::size_t group, const Value& absent) {
  const GroupSpan& span = m.spans[group];
  return span ? span_text(m.subject_text(), span) : absent;
}

// The dispatcher's checks of a Pattern method's text argument.
PyResultOf<const Value*> text_argument(std::string_view name, std::span<const Value> args) {
  if (args.empty()) return std::unexpected(py::type_error(std::string(name) + "()"));
  if (!args[0].is(ValueKind::Str)) return std::unexpected(py::type_error("a str is required"));
  // Points into `args`, so it is valid only as long as the caller's argument storage. Arguments
  // after the first are ignored.
  return &args[0];
}

}  // namespace

PyResult pyre_pattern_match(const PatternRecord& pattern, std::string_view mode, const Value& subject) {
  if (!subject.is(ValueKind::Str)) return std::unexpected(py::type_error("a str is required"));
  const pcre2_code* program = mode == "match"    ? pattern.match_program.get()
                              : mode == "search" ? pattern.search_program.get()
                                                 : pattern.fullmatch_program.get();
  auto record = std::make_unique<MatchRecord>();
  // run_program writes group_count + 1 spans through a bare pointer, so the vector must have its
  // full size before the run.
  record->spans.resize(pattern.group_count + 1);
  auto found = run_program(program, py::str_view(subject), 0, 0, pattern.group_count, record->spans.data());
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found) return Value::none();
  record->group_names = pattern.group_names;
  record->subject = subject;
  return py::adopt_object(ValueKind::Match, std::move(record));
}

// Collects the matches by restarting the search program at p. With a* on "baac" it accepts (0,0),
// then (1,3), drops the empty match at 3 because it touches the previous end, and accepts (4,4).
PyResultOf<MatchList> pyre_all_matches(const PatternRecord& pattern, std::string_view subject) {
  MatchList list;
  list.width = pattern.group_count + 1;
  std::vector<GroupSpan> captures(list.width);
  std::size_t p = 0;
  std::optional<std::size_t> last_end;
  // The engine checks the whole subject's UTF-8 on the first run; every later start is a
  // code-point boundary of the same text, so the check is not repeated.
  std::uint32_t options = 0;
  // p may equal the size, so an empty match at the end of the text, or on an empty subject, is
  // still found.
  while (p <= subject.size()) {
    auto found = run_program(pattern.search_program.get(), subject, p, options, pattern.group_count, captures.data());
    if (!found) return std::unexpected(std::move(found.error()));
    if (!*found) break;
    options = PCRE2_NO_UTF_CHECK;
    const ByteSpan whole = *captures[0];
    if (whole.end > whole.start) {
      p = whole.end;
    } else {
      // Stepping by a whole code point keeps p on a boundary, which PCRE2_NO_UTF_CHECK relies on:
      // after an empty match before a two-byte character p moves by 2. At the end of the text the
      // added 1 takes p past the size and ends the loop.
      p = whole.end + (whole.end < subject.size() ? unicode::unicode_sequence_length_at(subject, whole.end) : 1);
      // p has already advanced, so skipping this match cannot loop forever. Before the first
      // accepted match last_end is empty and equals no offset.
      if (last_end == whole.end) continue;
    }
    last_end = whole.end;
    list.spans.insert(list.spans.end(), captures.begin(), captures.end());
  }
  return list;
}

Value pyre_group_text(std::span<const GroupSpan> captures, std::string_view subject, std::size_t group) {
  const GroupSpan& span = captures[group];
  return span ? span_text(subject, span) : py::make_str("");
}

PyResult pyre_findall(const PatternRecord& pattern, std::string_view subject) {
  auto matches = pyre_all_matches(pattern, subject);
  if (!matches) return std::unexpected(std::move(matches.error()));
  std::vector<Value> items;
  items.reserve(matches->size());
  for (std::size_t i = 0; i < matches->size(); ++i) {
    auto captures = (*matches)[i];
    // group_count doubles as the group index here: 0 selects the whole match, 1 the only group.
    if (pattern.group_count <= 1) {
      items.push_back(pyre_group_text(captures, subject, pattern.group_count));
      continue;
    }
    std::vector<Value> groups;
    groups.reserve(pattern.group_count);
    for (std::size_t g = 1; g <= pattern.group_count; ++g) groups.push_back(pyre_group_text(captures, subject, g));
    items.push_back(py::make_tuple(std::move(groups)));
  }
  return py::make_list(std::move(items));
}

// Splitting "a,b" by (,) gives "a", ",", "b". Without a match the list holds the whole text; empty
// matches split too, so x* on "ab" gives "", "a", "b", "".
PyResult pyre_split(const PatternRecord& pattern, std::string_view subject) {
  auto matches = pyre_all_matches(pattern, subject);
  if (!matches) return std::unexpected(std::move(matches.error()));
  std::vector<Value> items;
  items.reserve(matches->size() * matches->width + 1);
  std::size_t piece_start = 0;
  for (std::size_t i = 0; i < matches->size(); ++i) {
    auto captures = (*matches)[i];
    items.push_back(py::make_str(subject.substr(piece_start, captures[0]->start - piece_start)));
    for (std::size_t g = 1; g <= pattern.group_count; ++g)
      items.push_back(captures[g] ? span_text(subject, captures[g]) : Value::none());
    piece_start = captures[0]->end;
  }
  items.push_back(py::make_str(subject.substr(piece_start)));
  return py::make_list(std::move(items));
}

PyResult pyre_match_method(const MatchRecord& match, std::string_view name, std::span<const Value> args) {
  const Value absent = py::py_arg(args, 0);
  if (name == "groups") {
    std::vector<Value> groups;
    // spans always holds group 0, so the subtraction cannot wrap; a pattern without groups gives
    // an empty Tuple.
    groups.reserve(match.spans.size() - 1);
    for (std::size_t g = 1; g < match.spans.size(); ++g) groups.push_back(group_or(match, g, absent));
    return py::make_tuple(std::move(groups));
  }
  if (name == "groupdict") {
    std::vector<std::pair<Value, Value>> entries;
    entries.reserve(match.group_names.size());
    for (const GroupName& g : match.group_names) entries.emplace_back(py::make_str(g.name), group_or(match, g.number, absent));
    return py::make_dict(std::move(entries));
  }
  return std::unexpected(py::unsupported_error("Match." + std::string(name)));
}

PyResult pyre_pattern_method(const PatternRecord& pattern, std::string_view name, std::span<const Value> args) {
  if (name == "search" || name == "fullmatch") {
    auto text = text_argument(name, args);
    if (!text) return std::unexpected(std::move(text.error()));
    // The method name serves as the mode; "fullmatch" is reached as the fallback of
    // pyre_pattern_match.
    return pyre_pattern_match(pattern, name, **text);
  }
  if (name == "findall") {
    auto text = text_argument(name, args);
    if (!text) return std::unexpected(std::move(text.error()));
    return pyre_findall(pattern, py::str_view(**text));
  }
  return std::unexpected(py::unsupported_error("re." + std::string(name)));
}

PyResult pyre_match_getitem(const MatchRecord& match, const Value& key) {
  std::optional<std::size_t> group;
  // The sign is tested before the unsigned cast, since a negative key would otherwise become a
  // huge number.
  if (key.is(ValueKind::Int)) {
    // No counting from the end: -1 is not the last group.
    if (key.int_value() >= 0 && static_cast<std::uint64_t>(key.int_value()) < match.spans.size())
      group = static_cast<std::size_t>(key.int_value());
  } else if (key.is(ValueKind::Str)) {
    for (const GroupName& g : match.group_names)
      if (g.name == py::str_view(key)) {
        group = g.number;
        break;
      }
  }
  // Out-of-range numbers, unknown names and keys of other kinds all arrive here with no group
  // chosen.
  if (!group) return std::unexpected(py::index_error());
  return group_or(match, *group, Value::none());
}

}  // namespace qv::pyre
