// The word tables, the noun-phrase reader, the asked phrase and the context words and margin
// assignment that place stated values.
#include "ask/words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ask/placing.hpp"
#include "ask_test_support.hpp"

namespace qv::ask {
namespace words_test {
namespace {

using Words = std::vector<std::string>;

// Checks the steps that turn a question into words to match against: splitting into words,
// dropping the undistinctive ones, finding the head and qualifiers of a noun phrase, and weighing
// the words around a value. The phrase and context readers work on tokens and token positions, so
// their tests call tokenize first. The last test needs no text: it hands score matrices to
// assign_by_margin and checks which pairs are placed and what stays open.
TEST(Words, QuestionAndChoiceWords) {
  EXPECT_EQ(question_words(tokenize("the row-space's basis")), (Words{"the", "row", "spaces", "basis"}));
  EXPECT_EQ(question_words(tokenize("a 3 [1, 2] + b")), (Words{"a", "b"}));
  EXPECT_EQ(choice_words("Row_Echelon-Form"), (Words{"row", "echelon", "form"}));
  EXPECT_TRUE(words_contain_run(Words{"a", "b", "c"}, Words{"b", "c"}));
  EXPECT_FALSE(words_contain_run(Words{"a", "b", "c"}, Words{"c", "b"}));
  EXPECT_FALSE(words_contain_run(Words{"a"}, Words{}));
  EXPECT_TRUE(is_dataset_noun("measurement"));
  EXPECT_FALSE(is_dataset_noun("measurements"));
}

TEST(Words, DistinctiveAndAskedWordForms) {
  // "measurements", the number 2 and the single letter "x" are left out along with the stop words.
  // The hyphenated word enters as its parts alone, unlike in content_words.
  const WordSet name = name_word_set("Least-squares fit of the measurements by a 2 x 2 matrix");
  EXPECT_EQ(name, (WordSet{"least", "square", "fit", "matrix"}));
  // The whole form is kept beside its parts, but the part "value" is dropped as too common to tell
  // anything.
  EXPECT_EQ(asked_word_forms(Words{"eigen-values"}), (Words{"eigen-value", "eigen"}));
  EXPECT_TRUE(asked_word_forms(Words{"data"}).empty());
  EXPECT_EQ(first_unsaid_word(Words{"x", "value", "largest"}, WordSet{}), "largest");
  EXPECT_EQ(first_unsaid_word(Words{"largest"}, WordSet{"largest"}), std::nullopt);
}

TEST(PhraseReading, HeadWordsAndQualifiers) {
  // A question that names no quantity, such as whether a matrix is invertible, gives an empty
  // list.
  const struct {
    const char* text;
    Words asked;
  } cases[] = {
      {"Find the determinant of [[1, 2], [3, 4]].", {"determinant"}},
      {"What is the rank of A?", {"rank"}},
      {"How do I compute the inverse of A?", {"inverse"}},
      {"Is the matrix [[1, 2], [3, 4]] invertible?", {}},
      {"Cholesky factor of A", {"cholesky", "factor"}},
      // "What's" asks as "what" does.
      {"What's the trace of A?", {"trace"}},
      {"Show me the trace of A.", {"trace"}},
  };
  for (const auto& c : cases) EXPECT_EQ(asked_phrase_words(tokenize(c.text)), c.asked) << c.text;
  // The number 3 is skipped, the words before "of" form the head in the form typed, and the noun
  // after it becomes a qualifier.
  const Phrase largest = phrase_words(tokenize("the 3 largest eigenvalues of the matrix"));
  EXPECT_EQ(largest.head, (Words{"largest", "eigenvalues"}));
  EXPECT_EQ(largest.qualifiers, (Words{"matrix"}));
  // Nine words stand before "of", and the head stops at eight.
  const Phrase nine = phrase_words(tokenize("a b c d e f g h i of j"));
  EXPECT_EQ(nine.head.size(), 8u);
  EXPECT_TRUE(phrase_words(tokenize("[[1]] matrix")).head.empty());
  // Position 0 is "Find" and 5 is the full stop after "A", so the second sentence lies outside the
  // pair.
  EXPECT_EQ(question_verb_at(tokenize("Find the determinant of A. Then stop.")), (std::pair<std::size_t, std::size_t>{0, 5}));
  EXPECT_EQ(question_verb_at({}), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST(ContextWords, WordsAroundAValue) {
  // The value is token 4. Of its neighbours just "matrix" counts; "A", "and" and "then" are passed
  // over.
  const Tokens tokens = tokenize("the matrix A = [[1, 2], [3, 4]] and then");
  const std::vector<ContextWord> around = context_words(tokens, 4, 0);
  ASSERT_EQ(around.size(), 1u);
  EXPECT_EQ(around[0].text, "matrix");
  EXPECT_EQ(around[0].weight, 1.0f);
  const std::vector<ContextWord> after = context_words(tokenize("5 metres long"), 0, 0);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].text, "metre");
  // The word right after the value weighs 1.5 and the next one 0.5.
  EXPECT_EQ(after[0].weight, 1.5f);
  EXPECT_EQ(after[1].weight, 0.5f);
  EXPECT_TRUE(context_words(tokenize("[1, 2] and [3, 4]"), 2, 0).empty());
}

TEST(AssignByMargin, TakesOnlyClearWinners) {
  // The margin is a ratio between the best score and its rivals. With 1.25, 2.0 against 1.7 is
  // about 1.18 and stays open, while 2.0 against 1.5 is about 1.33 and is placed. Rivals in the
  // same column count as well: 2.0 against 1.8 is about 1.11, so neither row is placed. The pairs
  // are compared in order, the 3.0 before the 2.0.
  const struct {
    const char* name;
    ScoreMatrix scores;
    float margin;
    std::vector<std::pair<std::size_t, std::size_t>> assigned;
  } cases[] = {
      {"a row close to its runner-up stays open", {{2.0f, 1.7f}}, 1.25f, {}},
      {"a clear row is placed", {{2.0f, 1.5f}}, 1.25f, {{0, 0}}},
      {"the taken input still counts as a rival", {{3.0f, 0.0f}, {3.0f, 2.0f}}, 1.25f, {}},
      {"a column claimed as much by another row stays open", {{2.0f, 0.0f}, {1.8f, 0.0f}}, 1.25f, {}},
      {"two rows on two columns", {{2.0f, 0.1f}, {0.1f, 3.0f}}, 1.5f, {{1, 1}, {0, 0}}},
      {"all zero", {{0.0f, 0.0f}}, 1.5f, {}},
      {"no rows", {}, 1.5f, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(assign_by_margin(c.scores, c.margin).assigned, c.assigned) << c.name;
  const MarginAssignment open = assign_by_margin({{2.0f, 1.7f}}, 1.25f);
  EXPECT_EQ(open.open_rows, (std::vector<std::size_t>{0}));
  EXPECT_EQ(open.open_columns, (std::vector<std::size_t>{0, 1}));
}

}  // namespace
}  // namespace words_test
}  // namespace qv::ask
