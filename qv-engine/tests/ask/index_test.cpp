// The question index of a pack (profiles, word rarities, signatures, the memo) and the capability
// scoring and ranking over it.
#include "ask/index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ask/ask.hpp"
#include "ask/rank.hpp"
#include "ask/scoring.hpp"
#include "ask_test_support.hpp"
#include "json/json.hpp"

namespace qv::ask {
namespace index_test {
namespace {

// Checks the word index built from the fixture pack and the ranking that uses it, from the inside
// out. The index gives each word a rarity; expand_query_word turns a typed word into weighted
// vocabulary terms; score_capabilities adds up weight times rarity per capability; and ask_rank
// returns the ranked result as JSON text. Expected scores are computed from the index's own
// rarities, so they follow the fixture's words, while entry counts and positions are tied to the
// pack's present content.
TEST(QuestionIndex, ProfilesRaritiesAndSignatures) {
  const pack::Pack& pack = testing::fixture_pack();
  const QuestionIndex index = question_index_build(pack);
  ASSERT_EQ(index.entries.size(), 4u);
  for (const CapabilityEntry& entry : index.entries) EXPECT_EQ(entry.profile.size(), 7u) << entry.key;
  // An empty word set keeps its place in the profile, so that a position means the same set in
  // each capability.
  EXPECT_TRUE(index.entries[0].profile[2].words.empty()) << "no keywords, still a 3.0 set";
  // "vector" is in two of four profiles, "rectangle" in one: ln(4/2 + 1) and ln(4/1 + 1).
  EXPECT_FLOAT_EQ(*index.idf_of("vector"), std::log(3.0f));
  EXPECT_FLOAT_EQ(*index.idf_of("rectangle"), std::log(5.0f));
  EXPECT_TRUE(std::ranges::is_sorted(index.vocabulary));
  // Symbols are stored in lower case: the loan's P is found as "p".
  EXPECT_TRUE(word_set_contains(index.symbols, "p") && word_set_contains(index.symbols, "schedule"));
  const auto both = index.signatures.find(InputSignature{{"vector", "number"}, {"vector", "number"}});
  ASSERT_NE(both, index.signatures.end());
  // Capabilities with equal input signatures share one entry, which lists vector_dot first; the
  // ranking below orders the same two by key instead.
  EXPECT_EQ(both->second, (std::vector<std::string>{"vector_dot", "vector_cross"}));
  // The pack has five forms. The refused one also lacks a key but stays, as its outcome is all it
  // has to give.
  EXPECT_EQ(index.forms.size(), 4u) << "the solved form without key is left out";
  // From "Dot product of two vectors": lower case, without "of", the plural reduced and the words
  // sorted.
  EXPECT_EQ(index.name_words[2].words, (std::vector<std::string>{"dot", "product", "two", "vector"}));
}

TEST(QuestionIndex, OneIndexPerPackObjectAndContent) {
  const pack::Pack& pack = testing::fixture_pack();
  EXPECT_EQ(question_index_get(pack).get(), question_index_get(pack).get());
  pack::Pack copy = pack;
  // An equal copy is another object and gets an index of its own.
  EXPECT_NE(question_index_get(copy).get(), question_index_get(pack).get());
  const std::uint64_t before = pack_fingerprint(copy);
  copy.version = "0.0.2";
  EXPECT_NE(pack_fingerprint(copy), before);
  // The explicit length matters: built from the literal alone, the view would end at the zero byte
  // and be empty too.
  EXPECT_NE(siphash13(""), siphash13(std::string_view("\0", 1)));
}

TEST(ScoreCapabilities, RarityNameBonusAndOrder) {
  // The reference relies on the memo keeping the index alive after the returned pointer is gone.
  const QuestionIndex& index = *question_index_get(testing::fixture_pack());
  EXPECT_TRUE(score_capabilities(index, {}).empty());
  // One inner list per query word: the first word has no terms, the second a term outside the
  // vocabulary. Neither yields an entry with score 0.
  EXPECT_TRUE(score_capabilities(index, {{}, {{"unknown", 1.0f}}}).empty());
  // "vector" is a name word of both vector capabilities: the same score, then key order.
  const auto tied = score_capabilities(index, {{{"vector", 1.0f}}});
  ASSERT_EQ(tied.size(), 2u);
  EXPECT_EQ(index.entries[tied[0].entry].key, "vector_cross");
  EXPECT_FLOAT_EQ(tied[0].score, tied[1].score);
  const float idf = *index.idf_of("vector");
  const float name_sum = index.name_words[tied[0].entry].idf_sum;
  // With idf = ln 3, about 1.10, the first part is about 4.39. The bonus is 4 times the share of
  // the name's total rarity that the query covers, so a fully matched name would earn 4.
  EXPECT_FLOAT_EQ(tied[0].score, 4.0f * idf + 4.0f * idf / name_sum);
  // A partial match earns its share of the profile weight and no name bonus.
  const auto partial = score_capabilities(index, {{{"vector", 0.85f}}});
  EXPECT_FLOAT_EQ(partial[0].score, 4.0f * 0.85f * idf);
  const auto doubled = score_capabilities(index, {{{"vector", 0.85f}}, {{"vector", 0.85f}}});
  // Query words add up, even equal ones: about 3.74 twice gives 7.47.
  EXPECT_FLOAT_EQ(doubled[0].score, 2.0f * partial[0].score);
}

TEST(ExpandQueryWord, PrefixesAndEditDistance) {
  const std::vector<std::string> vocabulary = {"ch", "chain", "chart", "determinant", "matrix", "matrixes", "the", "them"};
  const auto terms = [&](const char* word, bool partial) {
    std::string out;
    for (const WeightedTerm& t : expand_query_word(vocabulary, word, partial))
      out += t.term + ":" + std::to_string(t.weight).substr(0, 4) + " ";
    return out;
  };
  // With partial set, a word still being typed also stands for the longer words it begins, at
  // 0.85; the exact word keeps 1.00 and comes first.
  EXPECT_EQ(terms("ch", true), "ch:1.00 chain:0.85 chart:0.85 ");
  EXPECT_EQ(terms("ch", false), "ch:1.00 ");
  EXPECT_EQ(terms("the", false), "the:1.00 them:0.70 ");
  // One missing letter is forgiven at 0.65, but matrixes, three letters away, is not reached.
  EXPECT_EQ(terms("matrx", false), "matrix:0.65 ");
  EXPECT_EQ(terms("determinnt", false), "determinant:0.65 ");
  EXPECT_EQ(terms("matrix", false), "matrix:1.00 matrixes:0.70 ");
  EXPECT_EQ(terms("x", true), "");
  EXPECT_TRUE(expand_query_word({}, "matrix", true).empty());
}

TEST(AskRank, RanksForTextBeingTyped) {
  const pack::Pack& pack = testing::fixture_pack();
  EXPECT_EQ(ask_rank(pack, "", 60), "[]");
  EXPECT_EQ(ask_rank(pack, "the ", 60), "[]");
  const auto ranked = json::json_parse(ask_rank(pack, "vector dot", 60));
  // Both vector capabilities match "vector"; only "dot" puts vector_dot ahead.
  ASSERT_TRUE(ranked && ranked->is_array() && ranked->items().size() == 2u);
  const json::JsonValue& best = ranked->items()[0];
  EXPECT_EQ(json::json_string_member(best, "key"), "vector_dot");
  EXPECT_EQ(json::json_string_member(best, "kind"), "procedure");
  EXPECT_EQ(json::json_string_member(best, "snippet"), "Find the dot product of u and v.");
  const std::string score(best.find("score")->number_text());
  // The difference counts the point as well: "7.471" gives 5 - 1 = 4. Without a point, find
  // returns npos and the unsigned result is the size plus one, so "12" gives 3 and passes.
  EXPECT_LE(score.size() - score.find('.'), 4u) << "three decimals at most: " << score;
  EXPECT_EQ(json::json_parse(ask_rank(pack, "vector", 1))->items().size(), 1u);
  // Typing "rect" finds the rectangle by prefix; the name containing the text adds 3.
  const auto typing = json::json_parse(ask_rank(pack, "rect", 60));
  ASSERT_TRUE(typing && !typing->items().empty());
  EXPECT_EQ(json::json_string_member(typing->items()[0], "key"), "rectangle_area");
}

}  // namespace
}  // namespace index_test
}  // namespace qv::ask
