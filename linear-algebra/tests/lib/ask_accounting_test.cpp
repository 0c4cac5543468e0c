// The whole question accounted for: what is written on an input of any letter, the words after a
// value up to the end of its sentence, a power in words, an own writing inside its own operation
// and operands named in an order are never answered for the input as written; courtesy words,
// Markdown marks and the Unicode signs of an own writing leave the reading as it is.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ask/ask.hpp"
#include "ask/forms.hpp"
#include "ask/tokens.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

#include "ask_question_support.hpp"

namespace qv::la {
namespace ask_accounting_test {
namespace {

using ask_question_support::closed_with;
using ask_question_support::first_value;
using ask_question_support::kQuestionStride;
using ask_question_support::replaced;

// The inputs a question is written on: "$" in a question stands for the input as the question
// names it, "@" for the clause that gives its value (empty for a bracketed value).
struct Written {
  const char* name;
  const char* binding;
};
constexpr Written kWritten[] = {
    {"A", " for A = #"}, {"M", " for M = #"}, {"S", " for S = #"}, {"X", " for X = #"}, {"#", ""},
};

std::string written(std::string_view question, const Written& input, std::string_view value) {
  return replaced(replaced(replaced(std::string(question), "$", input.name), "@", input.binding), "#", value);
}

// Each cause of the reading not answering for the input as written, on each letter and on the
// bracketed value: none is solved, and the answer says what it did not read.
TEST(AskAccounting, WhatIsWrittenOnAnInputOfAnyLetterIsNamed) {
  const struct {
    const char* cause;
    const char* question;
    const char* value;
    const char* named;  // in the message
  } kCases[] = {
      {"a mark on the input", "Find the trace of ($)^2@.", "[[1, 2], [3, 4]]", " is not read"},
      {"a mark on the input", "Find the trace of $'@.", "[[1, 2], [3, 4]]", " is not read"},
      {"a mark on the input", "Find the trace of $^T@.", "[[1, 2], [3, 4]]", " is not read"},
      {"words after it", "Find the trace of $@ after it is inverted.", "[[1, 2], [3, 4]]",
       "'after it is inverted' is not read"},
      {"words after it", "Find the trace of $@ with its first row doubled.", "[[1, 2], [3, 4]]",
       "'with its first row doubled' is not read"},
      {"words after it", "Find the trace of $@ and then doubled.", "[[1, 2], [3, 4]]", "'and then doubled' is not read"},
      {"words after it", "Find the trace of $@ with the rows swapped.", "[[1, 2], [3, 4]]", "' is not read"},
      {"words after it", "Find the trace of $@ once it is squared.", "[[1, 2], [3, 4]]", " is not read"},
      {"a power in words", "Find the eigenvalues of $ to the power of two@.", "[[2, 1], [1, 3]]", "a power of"},
      {"an own writing inside itself", "Find the inverse matrix of $^-1@.", "[[2, 5], [1, 3]]", " is not read"},
      {"an own writing inside itself", "Find the matrix exponential of exp($)@.", "[[0, 1], [0, 0]]", " is not read"},
      {"an own writing inside itself", "Find the transpose of the transpose $^T@.", "[[1, 2], [3, 4]]", " is not read"},
  };
  const Model& model = la_get_model();
  for (const auto& c : kCases)
    for (const Written& input : kWritten) {
      const std::string question = written(c.question, input, c.value);
      const json::JsonValue answer = ask::ask_question(model, question);
      EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << c.cause << ": " << question;
      EXPECT_NE(json::json_string_member(answer, "message").find(c.named), std::string::npos)
          << c.cause << ": " << question << ": " << json::json_write(answer);
    }
}

// Courtesy and manner words, Markdown marks and the Unicode signs of an own writing: each
// question reads as the plain one, on each letter and on the bracketed value (not on X, which
// other capabilities name an input of, so that its value is not placed).
TEST(AskAccounting, NeutralWordsMarksAndUnicodeSignsKeepTheAnswer) {
  const struct {
    const char* plain;
    const char* asked;
  } kCases[] = {
      {"For $@, find the trace.", "For $@, find the trace now."},
      {"For $@, find the trace.", "For $@, find the trace exactly."},
      {"For $@, find the trace.", "For $@, find the trace step by step."},
      {"For $@, find the trace.", "For $@, find the trace (show the steps)."},
      {"For $@, find the trace.", "For $@, find the trace numerically, for me."},
      {"For $@, find the trace.", "Could you, for $@, find the trace?"},
      {"For $@, find the trace.", "For `$`@, find the trace."},
      {"For $@, find the trace.", "For **$**@, find the trace **exactly**."},
      // A symbol bound to the value is the input where the question asks, whatever its letter.
      {"Find the trace of $@.", "Find the trace of the matrix $@ now."},
  };
  const Model& model = la_get_model();
  for (const auto& c : kCases)
    for (const Written& input : kWritten) {
      if (std::string_view(input.name) == "X") continue;
      const std::string plain = written(c.plain, input, "[[3, 1], [4, 2]]");
      const std::string asked = written(c.asked, input, "[[3, 1], [4, 2]]");
      const std::string expected = first_value(ask::ask_question(model, plain));
      ASSERT_EQ(expected, "5.0") << plain;
      EXPECT_EQ(first_value(ask::ask_question(model, asked)), expected) << asked;
    }
  // The symbol bound by "be" or "is" with the kind of its value said before the value, and the
  // comma before a closing courtesy phrase.
  constexpr const char* kBoundByWords[] = {
      "Let $ be the matrix [[3, 1], [4, 2]]. Find the trace of $.",
      "Let $ be a matrix [[3, 1], [4, 2]]. What is the trace of $?",
      "Suppose $ is the matrix [[3, 1], [4, 2]]; find the trace of $, please.",
      "Find the trace of [[3, 1], [4, 2]], please.",
  };
  for (const char* question : kBoundByWords)
    for (const char* name : {"A", "M", "S", "X"}) {
      const std::string asked = replaced(question, "$", name);
      EXPECT_EQ(first_value(ask::ask_question(model, asked)), "5.0") << asked;
    }
  struct SignForms {
    const char* unicode;
    const char* ascii;
  };
  const SignForms kSigns[] = {
      {"Find the Kronecker product A ⊗ B for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].",
       "Find the Kronecker product A (x) B for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]."},
      {"Find the dot product u · v for u = [1, 2, 3] and v = [3, 2, 1].",
       "Find the dot product u . v for u = [1, 2, 3] and v = [3, 2, 1]."},
      {"Find the cross product u × v for u = [1, 2, 3] and v = [3, 2, 1].",
       "Find the cross product u x v for u = [1, 2, 3] and v = [3, 2, 1]."},
      {"Find the pseudoinverse A⁺ for A = [[1, 2], [3, 4]].", "Find the pseudoinverse A+ for A = [[1, 2], [3, 4]]."},
      {"Find the outer product u v^T for u = [1, 2] and v = [3, 4].", "Find the outer product of u = [1, 2] and v = [3, 4]."},
      {"Find A's transpose for A = [[1, 2], [3, 4]].", "Find the transpose of A = [[1, 2], [3, 4]]."},
      {"Find det(A) for A = [[2, 1, 0, 0], [1, 2, 1, 0], [0, 1, 2, 1], [0, 0, 1, 2]].",
       "Find the determinant of A = [[2, 1, 0, 0], [1, 2, 1, 0], [0, 1, 2, 1], [0, 0, 1, 2]]."},
  };
  for (const auto& c : kSigns) {
    const std::string expected = first_value(ask::ask_question(model, c.ascii));
    ASSERT_NE(expected, "") << c.ascii;
    EXPECT_EQ(first_value(ask::ask_question(model, c.unicode)), expected) << c.unicode;
  }
  // Without the capability's name the sign alone says which product is asked; whatever the ASCII
  // form reads as, the Unicode one reads the same.
  const SignForms kBareSigns[] = {
      {"Find u × v for u = (1, 0, 0), v = (0, 1, 0).", "Find u x v for u = (1, 0, 0), v = (0, 1, 0)."},
      {"Compute u × v for u = [1, 2, 3] and v = [3, 2, 1].", "Compute u x v for u = [1, 2, 3] and v = [3, 2, 1]."},
      {"Find u · v for u = (1, 2, 3), v = (4, 5, 6).", "Find u . v for u = (1, 2, 3), v = (4, 5, 6)."},
      {"What is u ⋅ v for u = (1, 2, 3), v = (4, 5, 6)?", "What is u . v for u = (1, 2, 3), v = (4, 5, 6)?"},
      {"Compute A ⊗ B for A = [[1, 0], [0, 1]] and B = [[1, 2], [3, 4]].",
       "Compute A (x) B for A = [[1, 0], [0, 1]] and B = [[1, 2], [3, 4]]."},
      {"Find A⁺ for A = [[1, 2], [3, 4]].", "Find A+ for A = [[1, 2], [3, 4]]."},
  };
  for (const auto& c : kBareSigns) {
    const json::JsonValue ascii = ask::ask_question(model, c.ascii), unicode = ask::ask_question(model, c.unicode);
    EXPECT_EQ(json::json_string_member(unicode, "outcome"), json::json_string_member(ascii, "outcome")) << c.unicode;
    EXPECT_EQ(json::json_write(*unicode.find("capability")), json::json_write(*ascii.find("capability"))) << c.unicode;
    EXPECT_EQ(first_value(unicode), first_value(ascii)) << c.unicode;
  }
}

// Operands are taken in the order the asking phrase names them; the lists after "A and B:" and
// the lists of "subtract X from Y" go where the question names them, also on a doubted reading.
TEST(AskAccounting, OperandsInTheOrderTheAskingPhraseNames) {
  const struct {
    const char* question;
    const char* value;   // the solved first value; nullptr: not solved
    const char* inputs;  // the inputs read; nullptr: not checked
  } kCases[] = {
      {"Given the vectors v and u, find the cross product of u and v for u = (1, 2, 2) and v = (2, 0, 1).",
       "[2.0,3.0,-4.0]", nullptr},
      {"Given u and v, find the cross product of v and u for u = (1, 2, 2) and v = (2, 0, 1).", "[-2.0,-3.0,4.0]", nullptr},
      {"the product of A and B: [[1, 2], [3, 4]] and [[5, 6], [7, 8]]", "[[19.0,22.0],[43.0,50.0]]", nullptr},
      {"Find the Kronecker product of A and B: [[1, 2], [3, 4]] and [[0, 1], [1, 0]].",
       "[[0.0,1.0,0.0,2.0],[1.0,0.0,2.0,0.0],[0.0,3.0,0.0,4.0],[3.0,0.0,4.0,0.0]]", nullptr},
      {"Subtract [1, 1] from [5, 3].", "[4.0,2.0]", R"({"u": [5, 3], "v": [1, 1]})"},
      {"Subtract the vector [1, 1] from the vector [5, 3].", "[4.0,2.0]", R"({"u": [5, 3], "v": [1, 1]})"},
      {"Subtract v from u for u = [5, 3] and v = [1, 1].", "[4.0,2.0]", R"({"u": [5, 3], "v": [1, 1]})"},
  };
  const Model& model = la_get_model();
  for (const auto& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_EQ(first_value(answer), c.value == nullptr ? "" : c.value) << c.question << ": " << json::json_write(answer);
    if (c.inputs == nullptr) continue;
    const auto expected = json::json_parse(c.inputs);
    ASSERT_TRUE(expected.has_value());
    const json::JsonValue* read = answer.find("inputs");
    ASSERT_NE(read, nullptr);
    for (const json::JsonMember& member : expected->members()) {
      const json::JsonValue* value = read->find(member.key);
      EXPECT_TRUE(value != nullptr && ask::expected_values_match(*value, member.value, false))
          << c.question << ": " << member.key << " read as " << (value ? json::json_write(*value) : "nothing");
    }
  }
}

// Each question is asked with one entry of each table in turn, and with one of the four ways of
// writing an operation in turn, so that every entry meets questions of every capability.

// The documented questions and their check variants that solve (every kQuestionStride-th of
// them), each once: its text, where its lists stand, and its answer.
struct Solved {
  std::string question;
  std::vector<std::pair<std::size_t, std::size_t>> lists;  // where each list's text stands
  json::JsonValue answer;
  const json::JsonValue* inputs;
};

std::vector<Solved> solved_questions(const Model& model) {
  std::vector<Solved> solved;
  std::size_t seen = 0;
  const auto add = [&](std::string q, const json::JsonValue* inputs) {
    if (seen++ % kQuestionStride != 0) return;
    json::JsonValue answer = ask::ask_question(model, q);
    if (json::json_string_member(answer, "outcome") != "SOLVED") return;
    std::vector<std::pair<std::size_t, std::size_t>> lists;
    std::size_t from = 0;
    for (const ask::Token& token : ask::tokenize(q)) {
      if (token.kind != ask::TokenKind::Group) continue;
      const std::size_t at = q.find(token.text, from);
      if (at == std::string::npos) continue;
      lists.emplace_back(at, token.text.size());
      from = at + token.text.size();
    }
    solved.push_back({std::move(q), std::move(lists), std::move(answer), inputs});
  };
  for (const json::JsonValue& entry : model.forms) {
    add(std::string(json::json_string_member(entry, "q")), entry.find("inputs"));
    if (const json::JsonValue* checks = entry.find("checks"); checks != nullptr && checks->is_array())
      for (const json::JsonValue& check : checks->items())
        add(std::string(json::json_string_member(check, "q")), check.find("inputs"));
  }
  return solved;
}

TEST(AskAccounting, EverySolvedDocumentedQuestionKeepsItsReadingOrIsNotAnswered) {
  const Model& model = la_get_model();
  const std::vector<Solved> questions = solved_questions(model);
  ASSERT_GT(questions.size(), 800u / kQuestionStride);
  // (a) A neutral word or mark before, after or around it keeps the reading byte for byte.
  constexpr std::string_view kAfter[] = {" now", " exactly", " step by step", " please", " for me", " (show the steps)"};
  // A comma before the closing phrase is as neutral as the phrase.
  constexpr std::string_view kCommaAfter[] = {", please", ", now", ", exactly", ", step by step", ", thanks"};
  constexpr std::string_view kAround[] = {"`", "**"};
  // A yes/no opener that opens the question stays first: there a word before it moves it.
  constexpr std::string_view kBeforeIt[] = {"Now, ", "Please, ", "Hello, "};
  // (b) An operation written on a list is never answered with the form's values: glued, in words
  // after it up to the end of its sentence, before it, on another letter bound to the same value.
  constexpr std::string_view kGlued[] = {"^2", "^T", "'", "⁻¹"};
  constexpr std::string_view kWordsAfter[] = {" after it is inverted", " with its first row doubled", " and then doubled"};
  constexpr std::string_view kBefore[] = {"twice ", "-", "the inverse of "};
  std::size_t n = 0, operated = 0;
  for (const Solved& s : questions) {
    const std::string expected = json::json_write(s.answer);
    const std::string after = closed_with(s.question, kAfter[n % std::size(kAfter)]);
    EXPECT_EQ(json::json_write(ask::ask_question(model, after)), expected) << after;
    const std::string comma_after = closed_with(s.question, kCommaAfter[n % std::size(kCommaAfter)]);
    EXPECT_EQ(json::json_write(ask::ask_question(model, comma_after)), expected) << comma_after;
    if (!s.question.starts_with("Could you") && !s.question.starts_with("Can you")) {
      const std::string before_it = std::string(kBeforeIt[n % std::size(kBeforeIt)]) + s.question;
      EXPECT_EQ(json::json_write(ask::ask_question(model, before_it)), expected) << before_it;
    }
    ++n;
    if (s.lists.empty() || s.inputs == nullptr) continue;
    const auto [at, length] = s.lists[n % s.lists.size()];
    const std::string list = s.question.substr(at, length), before = s.question.substr(0, at),
                      rest = s.question.substr(at + length);
    const std::string_view mark = kAround[n % std::size(kAround)];
    const std::string around = before + std::string(mark) + list + std::string(mark) + rest;
    EXPECT_EQ(json::json_write(ask::ask_question(model, around)), expected) << around;
    const std::string operations[] = {
        before + list + std::string(kGlued[n / 4 % std::size(kGlued)]) + rest,
        closed_with(s.question, kWordsAfter[n / 4 % std::size(kWordsAfter)]),
        before + std::string(kBefore[n / 4 % std::size(kBefore)]) + list + rest,
        closed_with(before + "Q^2" + rest, " where Q = " + list),
    };
    const std::string key(json::json_string_member(s.answer, "capability"));
    const std::string& q = operations[n % std::size(operations)];
    ++operated;
    const json::JsonValue answer = ask::ask_question(model, q);
    const json::JsonValue* read = answer.find("inputs");
    bool same = json::json_string_member(answer, "outcome") == "SOLVED" &&
                json::json_string_member(answer, "capability") == key && read != nullptr &&
                read->members().size() == s.inputs->members().size();
    for (const json::JsonMember& member : s.inputs->members()) {
      const json::JsonValue* value = same ? read->find(member.key) : nullptr;
      same = same && value != nullptr && ask::expected_values_match(*value, member.value, false);
    }
    EXPECT_FALSE(same) << s.question << " written as " << q << ": " << json::json_write(answer);
  }
  EXPECT_GT(operated, 800u / kQuestionStride);
}


// A word of the capability's own name that is also a verb of change ("square" of "square matrix",
// "power", "reduce", "factor") names a change done to the values when written on them or on what
// points at them, before or after the question: the answer quotes it and solves nothing. The same
// word as an adjective of the input, and the capability's own opening verb, still read.
TEST(AskAccounting, CapabilityWordAsAVerbOfChangeIsQuoted) {
  const struct {
    const char* question;
    const char* quoted;
  } kDoubted[] = {
      {"Square each entry. Find the trace of [[1, 2], [3, 5]].", "'Square"},
      {"Square it, and find the trace of [[1, 2], [3, 5]].", "'Square it'"},
      {"Find the trace of [[1, 2], [3, 5]]. Square each entry.", "'Square"},
      {"Square the matrix, and find the trace of [[1, 2], [3, 5]].", "'Square"},
      {"Square each entry, and find the determinant of [[1, 2], [3, 5]].", "'Square each entry'"},
      {"Square each entry, and find the inverse of [[1, 2], [3, 5]].", "'Square each entry'"},
      {"Square each entry, and find the adjugate of [[1, 2], [3, 5]].", "'Square each entry'"},
      {"Square all entries. Find the rank of [[1, 2], [3, 5]].", "'Square"},
      {"Square every entry of it, and find the norm of [3, 4].", "'Square"},
      {"Power it, and find the trace of [[1, 2], [3, 5]].", "'Power it'"},
      {"Reduce it, and find the determinant of [[1, 2], [3, 5]].", "'Reduce it'"},
      {"Factor it, and find the determinant of [[1, 2], [3, 5]].", "'Factor it'"},
      {"Invert it, and find the trace of [[1, 2], [3, 5]].", "'Invert it'"},
      {"Normalize it, and find the trace of [[1, 2], [3, 5]].", "'Normalize it'"},
      {"Cube each entry. Find the trace of [[1, 2], [3, 5]].", "'Cube"},
  };
  const Model& model = la_get_model();
  for (const auto& c : kDoubted) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << c.question;
    EXPECT_NE(json::json_string_member(answer, "message").find(c.quoted), std::string::npos)
        << c.question << ": " << json::json_string_member(answer, "message");
  }
  const struct {
    const char* question;
    const char* value;
  } kRead[] = {
      {"Find the trace of the square matrix A for A = [[1, 2], [3, 5]].", "6.0"},
      {"Find the trace of the square matrix [[1, 2], [3, 5]].", "6.0"},
      {"What is the determinant of the square matrix [[1, 2], [3, 5]]?", "-1.0"},
      {"Invert the matrix A = [[2, 0], [0, 4]]. What is the inverse?", "[[0.5,0.0],[0.0,0.25]]"},
  };
  for (const auto& c : kRead) EXPECT_EQ(first_value(ask::ask_question(model, c.question)), c.value) << c.question;
  const json::JsonValue adjective = ask::ask_question(model, "Is [[1, 2], [3, 4]] a square matrix?");
  const std::string message(json::json_string_member(adjective, "message"));
  EXPECT_EQ(message.find("is not read"), std::string::npos) << message;
}

}  // namespace
}  // namespace ask_accounting_test
}  // namespace qv::la
