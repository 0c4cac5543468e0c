// Every match of a regular expression in a text, for the tests that pick elements or numbers out of
// an output. The patterns are Perl-style (PCRE2, as the regular-expression module uses), compiled
// in one place rather than in each test file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::text_matches {

// One match: its byte range in the text and its groups' texts (groups[0] the whole match; a group
// that took no part in the match is empty).
struct Match {
  std::size_t position = 0;
  std::size_t length = 0;
  std::vector<std::string> groups;
};

// The matches left to right, each search starting where the last match ended. Throws
// std::invalid_argument for a pattern that does not compile.
std::vector<Match> find_all(std::string_view text, std::string_view pattern);

}  // namespace qv::text_matches
