// Every token of a question has one role: the harmless phrases of the closed table around any
// documented question keep its answer byte for byte; every word of the change lexicon and every
// change signal in a later clause or sentence, on the input or on a pronoun, is never answered
// with the values; symbols named before their lists bind in the order named; an own writing
// named in apposition and then written on itself is not answered once.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ask/ask.hpp"
#include "ask/forms.hpp"
#include "ask/role_table.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

#include "ask_question_support.hpp"

namespace qv::la {
namespace ask_roles_test {
namespace {

using ask_question_support::closed_with;
using ask_question_support::first_value;
using ask_question_support::kQuestionStride;
using ask_question_support::replaced;

struct Solved {
  std::string question;
  std::string answer;  // as JSON
};

std::vector<Solved> solved_questions(const Model& model) {
  std::vector<Solved> solved;
  std::size_t seen = 0;
  const auto add = [&](std::string q) {
    if (seen++ % kQuestionStride != 0) return;
    const json::JsonValue answer = ask::ask_question(model, q);
    if (json::json_string_member(answer, "outcome") == "SOLVED") solved.push_back({std::move(q), json::json_write(answer)});
  };
  for (const json::JsonValue& entry : model.forms) {
    add(std::string(json::json_string_member(entry, "q")));
    if (const json::JsonValue* checks = entry.find("checks"); checks != nullptr && checks->is_array())
      for (const json::JsonValue& check : checks->items()) add(std::string(json::json_string_member(check, "q")));
  }
  return solved;
}

// Where a harmless phrase stands: "Hey! " opens the question; " please" closes its sentence;
// " Thanks!" follows it as a sentence of its own; "**" wraps it whole.
enum class Place { Opens, ClosesSentence, Follows, Wraps };
struct Phrase {
  Place place;
  const char* text;
};
constexpr Phrase kHarmless[] = {
    {Place::Opens, "Hey! "}, {Place::Opens, "Hi, "}, {Place::Opens, "Hello! "}, {Place::Opens, "Hi there, "},
    {Place::Opens, "Hello there. "}, {Place::Opens, "Hey there! "}, {Place::Opens, "Good morning! "},
    {Place::Opens, "Good afternoon. "}, {Place::Opens, "Good evening, "}, {Place::Opens, "Greetings. "},
    {Place::Opens, "Dear tutor, "}, {Place::Opens, "Dear teacher, "}, {Place::Opens, "Dear professor, "},
    {Place::Opens, "Kindly "}, {Place::Opens, "Please, "}, {Place::Opens, "Now, "},
    {Place::Opens, "OK, "}, {Place::Opens, "Okay. "}, {Place::Opens, "Alright, "}, {Place::Opens, "Hmm, "},
    {Place::Opens, "Quick question: "}, {Place::Opens, "Question: "}, {Place::Opens, "Exercise 3. "},
    {Place::Opens, "Problem 2: "}, {Place::Opens, "Task 7. "}, {Place::Opens, "Homework: "},
    {Place::Opens, "I'm stuck. "}, {Place::Opens, "I am stuck. "}, {Place::Opens, "Help me: "},
    {Place::Opens, "Yo, "}, {Place::Opens, "Hiya! "}, {Place::Opens, "Hi! Good morning! "},
    {Place::ClosesSentence, " please"}, {Place::ClosesSentence, ", please"}, {Place::ClosesSentence, " pls"},
    {Place::ClosesSentence, " plz"}, {Place::ClosesSentence, " now"}, {Place::ClosesSentence, " exactly"},
    {Place::ClosesSentence, " precisely"}, {Place::ClosesSentence, " carefully"}, {Place::ClosesSentence, " quickly"},
    {Place::ClosesSentence, " accurately"}, {Place::ClosesSentence, " again"}, {Place::ClosesSentence, " as well"},
    {Place::ClosesSentence, " step by step"}, {Place::ClosesSentence, ", step by step"}, {Place::ClosesSentence, " by hand"},
    {Place::ClosesSentence, " in exact arithmetic"}, {Place::ClosesSentence, " for me"},
    {Place::ClosesSentence, " for my homework"}, {Place::ClosesSentence, " for homework"},
    {Place::ClosesSentence, " for practice"}, {Place::ClosesSentence, " for an exam"},
    {Place::ClosesSentence, " for my class"}, {Place::ClosesSentence, " if possible"},
    {Place::ClosesSentence, ", if possible"}, {Place::ClosesSentence, " if you can"},
    {Place::ClosesSentence, " when you have time"}, {Place::ClosesSentence, " (show the steps)"},
    {Place::ClosesSentence, ", thanks"}, {Place::ClosesSentence, ", thank you"},
    {Place::Follows, " Thanks!"}, {Place::Follows, " Thanks."}, {Place::Follows, " Thank you!"},
    {Place::Follows, " Thanks a lot!"}, {Place::Follows, " Thanks so much."}, {Place::Follows, " Thanks in advance!"},
    {Place::Follows, " Thank you very much."}, {Place::Follows, " Many thanks."}, {Place::Follows, " Cheers."},
    {Place::Follows, " Cheers!"}, {Place::Follows, " Thx."}, {Place::Follows, " Much appreciated."},
    {Place::Follows, " Appreciate it."}, {Place::Follows, " Any help is appreciated."},
    {Place::Follows, " Any help would be appreciated."}, {Place::Follows, " Regards."}, {Place::Follows, " Best regards."},
    {Place::Follows, " Kind regards."}, {Place::Follows, " Have a nice day!"}, {Place::Follows, " Good luck!"},
    {Place::Follows, " That's all."}, {Place::Follows, " No rush."}, {Place::Follows, " Show your work."},
    {Place::Follows, " Show all steps."}, {Place::Follows, " Show all the steps."}, {Place::Follows, " I'm stuck."},
    {Place::Wraps, "**"}, {Place::Wraps, "`"},
};

std::string with_phrase(const std::string& q, const Phrase& phrase) {
  switch (phrase.place) {
    case Place::Opens: {
      // A phrase that leads into the question without a sign of its own takes it in lower case.
      const std::string_view text = phrase.text;
      std::string rest = q;
      if (text.size() >= 2 && text[text.size() - 2] >= 'a' && text[text.size() - 2] <= 'z' && !rest.empty() &&
          rest[0] >= 'A' && rest[0] <= 'Z')
        rest[0] = static_cast<char>(rest[0] - 'A' + 'a');
      return std::string(text) + rest;
    }
    case Place::ClosesSentence: return closed_with(q, phrase.text);
    case Place::Follows: return q + phrase.text;
    case Place::Wraps: {
      const std::string mark = phrase.text;
      return mark + q + mark;
    }
  }
  return q;
}

// Each solved documented question and check variant is asked with four phrases of the table in
// turn, so that every phrase meets questions of every capability.
TEST(AskRoles, HarmlessPhrasesKeepEveryDocumentedAnswer) {
  static_assert(std::size(kHarmless) >= 80);
  const Model& model = la_get_model();
  const std::vector<Solved> questions = solved_questions(model);
  ASSERT_GT(questions.size(), 800u / kQuestionStride);
  std::size_t n = 0;
  for (const Solved& s : questions) {
    // A yes/no opener stays first: a phrase before it moves it.
    const bool yes_no = s.question.starts_with("Could you") || s.question.starts_with("Can you");
    for (std::size_t k = 0; k < 4; ++k, ++n) {
      const Phrase& phrase = kHarmless[(n * 7) % std::size(kHarmless)];
      if (yes_no && phrase.place == Place::Opens) continue;
      const std::string asked = with_phrase(s.question, phrase);
      EXPECT_EQ(json::json_write(ask::ask_question(model, asked)), s.answer) << asked;
    }
  }
}

// The questions a change is written after: "$" is the input as the question names it, "@" the
// clause that gives its value.
struct Asked {
  const char* question;
  const char* value;
};
constexpr Asked kAsked[] = {
    {"Find the trace of $@.", "[[1, 2], [3, 4]]"},
    {"Find the determinant of $@.", "[[1, 2], [3, 4]]"},
    {"Find the transpose of $@.", "[[1, 2], [3, 4]]"},
    {"Find the inverse of $@.", "[[2, 1], [1, 1]]"},
    {"Find the adjugate of $@.", "[[1, 2], [3, 4]]"},
    {"Find the rank of $@.", "[[1, 2], [2, 4]]"},
};
struct Letter {
  const char* name;
  const char* binding;
};
constexpr Letter kLetters[] = {{"A", " for A = #"}, {"M", " for M = #"}, {"S", " for S = #"}, {"#", ""}};

// How a change is written after the asked question: in a later sentence or clause, on a pronoun
// or on the input; "%" is the change's word, "$" the input.
constexpr const char* kLater[] = {" Now % it.", ", then % it.", " and % it.", ". Then % $.", " Next, % the result."};

bool answered_with_values(const json::JsonValue& answer, const json::JsonValue& plain) {
  if (json::json_string_member(answer, "outcome") != "SOLVED") return false;
  const json::JsonValue* read = answer.find("inputs");
  const json::JsonValue* expected = plain.find("inputs");
  return read != nullptr && expected != nullptr && json::json_write(*read) == json::json_write(*expected);
}

TEST(AskRoles, EveryChangeInALaterClauseIsNeverAnsweredWithTheValues) {
  const Model& model = la_get_model();
  std::vector<std::string_view> words;
  for (const ask::RoleRow& row : ask::role_rows())
    if (row.word_class == ask::WordClass::Operation || row.word_class == ask::WordClass::Change)
      words.push_back(row.written);
  ASSERT_GT(words.size(), 100u);
  std::size_t n = 0, asked_solved = 0;
  for (std::string_view word : words)
    for (const char* later : kLater) {
      const Asked& asked = kAsked[n % std::size(kAsked)];
      const Letter& letter = kLetters[n / std::size(kAsked) % std::size(kLetters)];
      ++n;
      const std::string input = letter.name;
      const std::string plain =
          replaced(replaced(replaced(asked.question, "$", input), "@", letter.binding), "#", asked.value);
      const json::JsonValue solved = ask::ask_question(model, plain);
      // Only a question that is answered as written can be answered for its values.
      if (json::json_string_member(solved, "outcome") != "SOLVED") continue;
      ++asked_solved;
      const std::string change = replaced(replaced(later, "%", word), "$", input == "#" ? "it" : input);
      std::string question = plain.substr(0, plain.size() - 1) + change;
      question = replaced(question, "#", asked.value);
      const json::JsonValue answer = ask::ask_question(model, question);
      EXPECT_FALSE(answered_with_values(answer, solved)) << question << ": " << json::json_write(answer);
    }
  EXPECT_GT(asked_solved, words.size() * std::size(kLater) / 2);
}

// A signal of a change or a condition next to a list is no operation written on the list: every
// signal of the table, before or after the list, is doubted with the words of the clause it opens
// quoted, as "when" and "if" are, never as "what is written on" the list.
TEST(AskRoles, EverySignalBesideAListIsDoubtedQuotingItsClause) {
  const Model& model = la_get_model();
  std::size_t signals = 0;
  for (const ask::RoleRow& row : ask::role_rows()) {
    if (row.word_class != ask::WordClass::Change || ask::word_in_class(row.written, ask::WordClass::Operation)) continue;
    ++signals;
    const std::string signal(row.written);
    std::string opening = signal;
    opening[0] = static_cast<char>(opening[0] - 'a' + 'A');
    const std::string after = "Find the trace of [[1, 2], [3, 5]] " + signal + " the matrix is quadrupled.";
    const std::string before = opening + " [[1, 2], [3, 5]] is quadrupled, find its trace.";
    for (const std::string& question : {after, before}) {
      const json::JsonValue answer = ask::ask_question(model, question);
      const std::string message(json::json_string_member(answer, "message"));
      EXPECT_NE(json::json_string_member(answer, "outcome"), "SOLVED") << question;
      EXPECT_EQ(message.find("what is written on"), std::string::npos) << question << ": " << message;
    }
    const json::JsonValue answer = ask::ask_question(model, after);
    EXPECT_NE(std::string(json::json_string_member(answer, "message")).find("'" + signal + " the matrix is quadrupled' is not read"),
              std::string::npos)
        << after << ": " << json::json_write(answer);
  }
  EXPECT_GT(signals, 15u);
}

// The issue's own questions on the asking phrase: a capability's word used again as a verb on
// the input or a pronoun is doubted, quoting the words; its method's words and a marked question
// keep the reading.
TEST(AskRoles, TheCapabilitysWordsCountOnlyWhereTheyAsk) {
  const struct {
    const char* question;
    const char* value;    // the solved first value; nullptr: not solved
    const char* message;  // a part of the message of one not solved; nullptr: not checked
  } kCases[] = {
      {"Find the trace of A = [[1, 2], [3, 4]]. Now square it.", nullptr, "'Now square it' is not read"},
      {"Let A = [[1, 2], [3, 4]]. Find the determinant of A. Then square it.", nullptr, "'Then square it' is not read"},
      {"Square the matrix A = [[1, 2], [3, 4]] and find its determinant.", nullptr, "'Square' is not read"},
      {"Find the transpose of [[1, 2], [3, 4]] and transpose it.", nullptr, "transpose it' is not read"},
      {"Find the adjugate of [[1, 2], [3, 4]] and the adjugate of that.", nullptr, "is not read"},
      {"Given the square matrix A = [[1, 2], [3, 4]], find its determinant.", "-2.0", nullptr},
      {"Transpose the matrix [[1, 2], [3, 4], [5, 6]].", "[[1.0,3.0,5.0],[2.0,4.0,6.0]]", nullptr},
      {"Hey! Find the determinant of [[1, 2], [3, 4]].", "-2.0", nullptr},
      {"Thanks! Find the determinant of [[1, 2], [3, 4]].", "-2.0", nullptr},
      {"Find the trace of [[1, 2], [3, 4]] for my algebra homework, if possible.", "5.0", nullptr},
      // After the asking phrase another capability's result word asks for more than this one.
      {"Find the trace of [[1, 2], [3, 4]] and the eigenvalues.", nullptr, "is not read"},
      {"Find the smallest eigenvalue of [[4, 1], [2, 3]] with the inverse power method.", "2.0000000000000004", nullptr},
      {"Kindly find the trace of [[1, 2], [3, 4]].", "5.0", nullptr},
      {"**Find the inverse of [[4, 7], [2, 6]]**.", "[[0.6,-0.7],[-0.2,0.4]]", nullptr},
      {"`Find the inverse of [[4, 7], [2, 6]].`", "[[0.6,-0.7],[-0.2,0.4]]", nullptr},
      {"Compute the trace of `A = [[1, 2], [3, 4]]`.", "5.0", nullptr},
      {"Find the inverse of [[1, 2], [3, 5]] quickly.", "[[-5.0,2.0],[3.0,-1.0]]", nullptr},
      {"Find the trace of [[1, 2], [3, 4]] then double.", nullptr, "'then double' is not read"},
      {"Find the trace of [[1, 2], [3, 4]] blorp.", nullptr, "'blorp' is not read"},
  };
  const Model& model = la_get_model();
  for (const auto& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_EQ(first_value(answer), c.value == nullptr ? "" : c.value) << c.question << ": " << json::json_write(answer);
    if (c.message == nullptr) continue;
    const std::string message(json::json_string_member(answer, "message"));
    EXPECT_NE(message.find(c.message), std::string::npos) << c.question << ": " << message;
    // One doubt names the words once.
    const std::string_view quoted(c.message);
    if (quoted.starts_with("'")) {
      EXPECT_EQ(message.find("which this capability does not mention"), std::string::npos) << c.question << ": " << message;
    }
  }
}

// Symbols named before their lists bind in the order named; an own writing named in apposition
// and then written on itself is not answered.
TEST(AskRoles, NamedOrderAndApposition) {
  const struct {
    const char* question;
    const char* value;  // the solved first value; nullptr: not solved
  } kCases[] = {
      {"Vectors v and u: [1, 2, 3] and [4, 5, 6]. Find u - v.", "[3.0,3.0,3.0]"},
      {"v and u: [1, 2] and [5, 7]. Find u - v.", "[4.0,5.0]"},
      {"u and v: [1, 2] and [5, 7]. Find u - v.", "[-4.0,-5.0]"},
      {"Matrices B and A: [[1, 2], [3, 4]] and [[5, 6], [7, 8]]. Find A - B.", "[[4.0,4.0],[4.0,4.0]]"},
      {"Given v and u, [1, 2, 3] and [4, 5, 6], find u - v.", "[3.0,3.0,3.0]"},
      {"the product of A and B: [[1, 2], [3, 4]] and [[5, 6], [7, 8]]", "[[19.0,22.0],[43.0,50.0]]"},
      {"Find the inverse A^-1 of A^-1 for A = [[1, 2], [3, 4]].", nullptr},
      {"Find the matrix exponential exp(A) of exp(A) for A = [[0, 1], [0, 0]].", nullptr},
      {"Find the sum A + B of A + B and B for A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]].", nullptr},
      {"Find the inverse A^-1 for A = [[1, 2], [3, 5]].", "[[-5.0,2.0],[3.0,-1.0]]"},
  };
  const Model& model = la_get_model();
  for (const auto& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    EXPECT_EQ(first_value(answer), c.value == nullptr ? "" : c.value) << c.question << ": " << json::json_write(answer);
  }
}

// A closing phrase of how to compute or in what unit to answer, and another word leading the
// bindings, ask the documented question: its answer, and for a unit the output in that unit. A
// method another capability's name says is not read as this one's manner.
TEST(AskRoles, MannerPhrasesAndBindingLeadsAskTheDocumentedQuestion) {
  const struct {
    const char* question;
    const char* documented;  // the same question as documented; nullptr: not answered as one
    const char* target;      // the output asked; nullptr: the documented question's
  } kCases[] = {
      {"Compute the rank of [[1, 2, 3], [2, 4, 6], [1, 0, 1]] using Gaussian elimination.",
       "Compute the rank of [[1, 2, 3], [2, 4, 6], [1, 0, 1]].", nullptr},
      {"Find the rank of [[1, 2, 3], [2, 4, 6], [1, 0, 1]] by row reduction.",
       "Find the rank of [[1, 2, 3], [2, 4, 6], [1, 0, 1]].", nullptr},
      {"Hey! Find the inverse of [[4, 7], [2, 6]] via Gauss-Jordan elimination, please.",
       "Find the inverse of [[4, 7], [2, 6]].", nullptr},
      {"Find the angle between [1, 0] and [1, 1] in degrees.", "Find the angle between [1, 0] and [1, 1].",
       "angle_degrees"},
      {"What is the angle between [1, 2, 3] and [4, 5, 6] in radians?",
       "What is the angle between [1, 2, 3] and [4, 5, 6]?", "angle_radians"},
      {"Solve Ax = b where A = [[2, 1], [1, 3]] and b = [3, 5].", "Solve Ax = b for A = [[2, 1], [1, 3]] and b = [3, 5].",
       nullptr},
      {"Solve Ax = b given A = [[2, 1], [1, 3]] and b = [3, 5].", "Solve Ax = b for A = [[2, 1], [1, 3]] and b = [3, 5].",
       nullptr},
      {"Use the secant method to find a root of x^3 - 2x - 5 where x0 = 2 and x1 = 3.",
       "Use the secant method to find a root of x^3 - 2x - 5 with x0 = 2 and x1 = 3.", nullptr},
      // A refused documented question stays refused with another lead.
      {"Solve Ax = b where A = [[1, 2], [2, 4]] and b = (3, 6).", "Solve Ax = b for A = [[1, 2], [2, 4]] and b = (3, 6).",
       nullptr},
      {"Solve Ax = b for A = [[2, 1], [1, 3]] and b = [3, 5] using Jacobi iteration.", nullptr, nullptr},
      {"Find the rank of [[1, 2, 3], [2, 4, 6], [1, 0, 1]] using the power method.", nullptr, nullptr},
      {"Find the angle between [1, 0] and [1, 1] in metres.", nullptr, nullptr},
  };
  const Model& model = la_get_model();
  for (const auto& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    const json::JsonValue* reading = answer.find("reading");
    if (c.documented == nullptr) {
      EXPECT_FALSE(reading != nullptr && reading->is_string() && reading->as_string() == "form")
          << c.question << ": " << json::json_write(answer);
      continue;
    }
    const json::JsonValue documented = ask::ask_question(model, c.documented);
    ASSERT_NE(documented.find("outcome"), nullptr);
    EXPECT_EQ(json::json_write(*answer.find("outcome")), json::json_write(*documented.find("outcome"))) << c.question;
    const json::JsonValue* values = answer.find("answer");
    const json::JsonValue* expected = documented.find("answer");
    if (expected != nullptr && expected->find("values") != nullptr) {
      ASSERT_NE(values, nullptr) << c.question << ": " << json::json_write(answer);
      EXPECT_EQ(json::json_write(*values->find("values")), json::json_write(*expected->find("values"))) << c.question;
    }
    if (c.target != nullptr) {
      const json::JsonValue* target = answer.find("target");
      EXPECT_TRUE(target != nullptr && target->is_string() && target->as_string() == c.target)
          << c.question << ": " << json::json_write(answer);
    }
  }
}

// A prefilled form holds the values where the question puts them: points as pairs by coordinate,
// "subtract X from a vector Y" as "from the vector Y".
TEST(AskRoles, APrefilledFormHoldsTheValuesWhereTheQuestionPutsThem) {
  const struct {
    const char* question;
    const char* inputs;  // some of the inputs read, as JSON
  } kCases[] = {
      {"Use Lagrange interpolation through the points (0, 1), (1, 3), (2, 2) to estimate the value at x = 0.5.",
       R"({"x": [0, 1, 2], "y": [1, 3, 2]})"},
      {"Subtract [1, 2] from a vector [3, 4].", R"({"u": [3, 4], "v": [1, 2]})"},
      {"Subtract [1, 2] from the vector [3, 4].", R"({"u": [3, 4], "v": [1, 2]})"},
      {"Subtract [1, 2] from an vector [3, 4].", R"({"u": [3, 4], "v": [1, 2]})"},
  };
  const Model& model = la_get_model();
  for (const auto& c : kCases) {
    const json::JsonValue answer = ask::ask_question(model, c.question);
    const auto expected = json::json_parse(c.inputs);
    ASSERT_TRUE(expected.has_value());
    const json::JsonValue* read = answer.find("inputs");
    ASSERT_NE(read, nullptr) << c.question << ": " << json::json_write(answer);
    for (const json::JsonMember& member : expected->members()) {
      const json::JsonValue* value = read->find(member.key);
      EXPECT_TRUE(value != nullptr && ask::expected_values_match(*value, member.value, false))
          << c.question << ": " << member.key << " read as " << (value ? json::json_write(*value) : "nothing");
    }
  }
}

}  // namespace
}  // namespace ask_roles_test
}  // namespace qv::la
