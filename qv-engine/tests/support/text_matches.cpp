// The matches of a pattern over a text, through the regular-expression module's PCRE2 handles.
#include "text_matches.hpp"

#include <stdexcept>

#include "pyre/pcre2.hpp"

namespace qv::text_matches {

// Compiles the pattern once, then searches the text repeatedly, each time from where the last
// match ended, and copies the group texts out of PCRE2's offset vector. The handles free the
// compiled pattern and the match data, also when an error is thrown.
std::vector<Match> find_all(std::string_view text, std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  const pyre::Program program(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error,
                                            &error_offset, nullptr));
  if (!program)
    throw std::invalid_argument("pattern " + std::string(pattern) + " at " + std::to_string(error_offset) + ": " +
                                pyre::pcre2_error_text(error));
  const pyre::MatchData data(pcre2_match_data_create_from_pattern(program.get(), nullptr));
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::vector<Match> matches;
  // The end of the text is a valid start, since a pattern can match empty there.
  for (std::size_t at = 0; at <= text.size();) {
    const int n = pcre2_match(program.get(), subject, text.size(), at, 0, data.get(), nullptr);
    if (n == PCRE2_ERROR_NOMATCH) break;
    if (n < 0) throw std::invalid_argument("pattern " + std::string(pattern) + ": " + pyre::pcre2_error_text(n));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    Match match{.position = ovector[0], .length = ovector[1] - ovector[0], .groups = {}};
    for (int g = 0; g < n; ++g)
      match.groups.push_back(ovector[2 * g] == PCRE2_UNSET
                                 ? std::string()
                                 : std::string(text.substr(ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g])));
    // PCRE2 returns the highest group that matched plus one, so later groups are absent until
    // here: (a)|(b) on "a" gives n = 2 and is filled up to three entries.
    match.groups.resize(pcre2_get_ovector_count(data.get()));
    // An empty match moves the next search on by one byte, so that the loop ends.
    at = match.length > 0 ? ovector[1] : ovector[1] + 1;
    matches.push_back(std::move(match));
  }
  return matches;
}

}  // namespace qv::text_matches
