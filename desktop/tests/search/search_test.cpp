// The search rows: titles and topics from the index, the ranking's order, and the one-entry cache.
#include "search/search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::search {
namespace search_test {
namespace {

// Checks how search rows are made: one at a time from a model and key, as a list from a ranking's
// JSON text, and through a cache in front of a ranking callback. A ranking is turned into rows
// that are sorted and then cut to the limit, and the cached path calls the callback only when its
// single entry does not match the text and limit. That entry outlives a call, so the cache test
// clears it at both ends. Several expected titles and topics come from the index, so changing them
// there means changing them here.
TEST(MakeSearchRow, TakesTitleAndTopicFromTheIndexAndFallsBackOtherwise) {
  struct Case {
    const char* name;
    std::string_view model_id, key, given_name, given_topic;
    SearchRow expected;
  };
  // The index is looked up by model and key together: determinant_2x2 is indexed under
  // linear_algebra, but under physics it is not found, so the given "Det" and "T" stand.
  const Case cases[] = {
      {"indexed key: the index wins over the given name and topic", "linear_algebra", "determinant_2x2", "ignored",
       "ignored", {"determinant_2x2", "Determinant of a 2 x 2 matrix", "Determinants", "Linear Algebra",
                   "linear_algebra", 0.5f}},
      {"key not in the index: the given name and topic", "linear_algebra", "no_such_capability", "Cholesky factor",
       "Decompositions",
       {"no_such_capability", "Cholesky factor", "Decompositions", "Linear Algebra", "linear_algebra", 0.5f}},
      {"no name: the key is the title", "linear_algebra", "no_such_capability", "", "",
       {"no_such_capability", "no_such_capability", "", "Linear Algebra", "linear_algebra", 0.5f}},
      {"unknown model: its id is the display name", "physics", "determinant_2x2", "Det", "T",
       {"determinant_2x2", "Det", "T", "physics", "physics", 0.5f}},
  };
  // Whole rows are compared, score included; 0.5 is exact in binary, so equality holds without a
  // tolerance.
  for (const Case& c : cases)
    EXPECT_EQ(make_search_row(c.model_id, c.key, c.given_name, 0.5f, c.given_topic), c.expected) << c.name;
}

std::vector<std::string> keys_of(const std::vector<SearchRow>& rows) {
  std::vector<std::string> keys;
  for (const SearchRow& row : rows) keys.push_back(row.key);
  return keys;
}

// The two entries without a usable key carry 2.0, the highest finite score in the list, so keeping
// either would put it in front of adjugate and show up at once.
TEST(SearchRowsFromRanking, OrdersByScoreThenKeyAndSkipsEntriesWithoutAKey) {
  const std::string ranking = R"([
    {"key": "matrix_rank", "score": 0.5},
    {"key": "adjugate", "score": 0.9, "name": "Adj"},
    {"key": "matrix_inverse", "score": 0.5},
    {"score": 2.0},
    {"key": 7, "score": 2.0},
    {"key": "determinant", "score": "high"},
    {"key": "determinant_3x3", "score": 1e400},
    {"key": "determinant_2x2"}
  ])";
  const std::vector<SearchRow> rows = search_rows_from_ranking(ranking, 60);
  // Missing, non-numeric and non-finite scores are 0, and ties go by key in byte order.
  EXPECT_EQ(keys_of(rows), (std::vector<std::string>{"adjugate", "matrix_inverse", "matrix_rank", "determinant",
                                                     "determinant_2x2", "determinant_3x3"}));
  // The f suffix matters: 0.9 as a float and 0.9 as a double are different values.
  EXPECT_EQ(rows[0].score, 0.9f);
  // The entry's own name "Adj" loses to the title in the index.
  EXPECT_EQ(rows[0].title, "Adjugate (classical adjoint) of a matrix");
  EXPECT_EQ(rows[5].score, 0.0f);
  // The limit applies after sorting. matrix_rank stands first in the text, but it ties with
  // matrix_inverse at 0.5 and loses by key, so it is the one cut off.
  EXPECT_EQ(keys_of(search_rows_from_ranking(ranking, 2)), (std::vector<std::string>{"adjugate", "matrix_inverse"}));
}

// The last text is a list, but its elements are plain numbers without a key, so it gives no rows
// either.
TEST(SearchRowsFromRanking, GivesNothingForATextThatIsNotAList) {
  for (const char* text : {"", "not json", "{\"key\": \"adjugate\"}", "[1, 2]"})
    EXPECT_TRUE(search_rows_from_ranking(text, 60).empty()) << text;
}

TEST(SearchModel, CachesOneEntryPerTextAndLimit) {
  search_clear_cache();
  std::vector<std::pair<std::string, std::size_t>> calls;
  // The reply is the same for any text, so only the recorded calls can tell a cached answer from a
  // new ranking. The text is copied into the record, which is read after the call has returned.
  const SearchRank rank = [&](std::string_view text, std::size_t limit) {
    calls.emplace_back(text, limit);
    return std::string(R"([{"key": "adjugate", "score": 1}])");
  };
  EXPECT_EQ(keys_of(search_model_ranked("inverse", 60, rank)), (std::vector<std::string>{"adjugate"}));
  search_model_ranked("inverse", 60, rank);
  search_model_ranked("  inverse", 60, rank);  // leading blanks are not part of the key
  EXPECT_EQ(calls.size(), 1u);

  search_model_ranked("inverse ", 60, rank);  // trailing ones are
  search_model_ranked("inverse ", 6, rank);   // so is the limit
  search_model_ranked("inverse", 60, rank);   // one entry only: the first text is ranked again
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::size_t>>{
                       {"inverse", 60}, {"inverse ", 60}, {"inverse ", 6}, {"inverse", 60}}));

  // U+3000 is the ideographic space, so blank here means more than ASCII blanks.
  EXPECT_TRUE(search_model_ranked(" \t\u3000", 60, rank).empty()) << "a blank text searches nothing";
  EXPECT_EQ(calls.size(), 4u);
  search_model_ranked("inverse", 60, rank);
  EXPECT_EQ(calls.size(), 4u) << "a blank text leaves the cache alone";
  // Keeps this fake ranking from answering a later search in the same process.
  search_clear_cache();
}

}  // namespace
}  // namespace search_test
}  // namespace qv::search
