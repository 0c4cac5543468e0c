// ask_question end to end on the fixture pack: its limits and hostile input, the answer object's
// keys, documented questions, and the reader's values, needs and every doubt that reaches the user.
#include "ask/ask.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ask_test_support.hpp"
#include "json/json.hpp"

namespace qv::ask {
namespace ask_test {
namespace {

// Sends whole questions through ask_question on the shared fixture pack and compares members of
// the returned JSON object as text. ask is the single way in; member and keys turn an answer into
// strings, so the case tables can state their expected results as plain literals. The tests go
// from input limits through key order and documented forms to the general reader's values and
// doubts, and end with the trace on stderr. They share the pack, which is loaded once, and the
// last test also sets an environment variable that holds for the whole process until it is unset.
json::JsonValue ask(const std::string& question) { return ask_question(testing::fixture_pack(), question); }

std::string member(const json::JsonValue& answer, std::string_view key) {
  const json::JsonValue* value = answer.find(key);
  if (value == nullptr) return "<none>";
  return value->is_string() ? value->as_string() : json::json_write(*value);
}

// Keeps the order in which the object stores its members; comparing the result with a vector
// therefore fails on a moved key as well as on a missing or added one.
std::vector<std::string> keys(const json::JsonValue& answer) {
  std::vector<std::string> out;
  for (const json::JsonMember& m : answer.members()) out.push_back(m.key);
  return out;
}

TEST(AskQuestion, LimitsAndHostileInputGiveClearOutcomes) {
  // One character in two bytes: 2000 of them are 4000 bytes, so the case that is still read shows
  // that the limit counts characters, not bytes.
  const std::string e_acute = "\xC3\xA9";
  std::string two_thousand;
  for (int i = 0; i < 2000; ++i) two_thousand += e_acute;
  std::string many_words;
  // 450 words of four characters make 1800, which stays below the 2000 character limit, so the
  // refusal can only come from the limit on tokens.
  for (int i = 0; i < 450; ++i) many_words += "dot ";
  // 24 characters of text, 980 brackets on each side and the 1 make 1985: just short enough to
  // pass the length check, so the nesting itself gets read.
  std::string deep = "Find the dot product of " + std::string(980, '[') + "1" + std::string(980, ']');
  std::string digits = "Find the dot product of [" + std::string(5000, '7') + ", 2] and [3, 4].";
  // 1941 characters in all, so unlike the 5000 digits above this number passes the length check
  // and reaches the reading of numbers.
  std::string long_number = "Find the dot product of [" + std::string(1900, '7') + ", 2] and [3, 4].";
  const struct {
    const char* name;
    std::string question;
    // nullptr: any outcome. The number of 1900 digits uses this, as the test only asks that such a
    // question gets an answer with a message.
    const char* outcome;
    const char* message;  // nullptr: any
  } cases[] = {
      {"2000 characters are read", two_thousand, "UNRECOGNIZED_FORMAT", nullptr},
      {"2001 characters are too long", two_thousand + e_acute, "INVALID_INPUT", "The question is longer than 2000 characters."},
      {"2001 blanks: the length comes first", std::string(2001, ' '), "INVALID_INPUT", "The question is longer than 2000 characters."},
      {"100000 characters", std::string(100000, 'x'), "INVALID_INPUT", "The question is longer than 2000 characters."},
      {"400 tokens", many_words, "INVALID_INPUT", "The question is too long to read."},
      {"empty", "", "UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples."},
      {"blanks", " \t\n ", "UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples."},
      {"only punctuation", "?!.,;:()[]{}", "UNRECOGNIZED_FORMAT",
       "No capability of this model matches these words. Search the capabilities or use one of the documented examples."},
      {"control characters", "\x01\x02\x1b[31m \x7f dot\x00 product", "NEEDS_INPUT", nullptr},
      {"deeply nested brackets", deep, "NEEDS_INPUT", nullptr},
      {"a number of 5000 digits", digits, "INVALID_INPUT", "The question is longer than 2000 characters."},
      {"a number of 1900 digits", long_number, nullptr, nullptr},
      {"invalid UTF-8", "\xff\xfe dot product \xc3", "NEEDS_INPUT", nullptr},
  };
  for (const auto& c : cases) {
    const json::JsonValue answer = ask(c.question);
    if (c.outcome != nullptr) {
      EXPECT_EQ(member(answer, "outcome"), c.outcome) << c.name << ": " << json::json_write(answer);
    }
    if (c.message != nullptr) {
      EXPECT_EQ(member(answer, "message"), c.message) << c.name;
    }
    // Checked for every row, also those that leave outcome and message open: whatever the input,
    // the user must not get an empty message.
    EXPECT_FALSE(member(answer, "message").empty()) << c.name;
  }
}

TEST(AskQuestion, RefusalsAndReadingsKeepTheirKeyOrder) {
  // Even with nothing recognized the object keeps capability, inputs and target, so a caller finds
  // the same five keys in a refusal. Outcome comes first here, but after the reading's own keys in
  // the two objects below.
  EXPECT_EQ(keys(ask("")), (std::vector<std::string>{"outcome", "capability", "inputs", "target", "message"}));
  // A complete reading ends with the answer and has neither alternatives nor needs.
  EXPECT_EQ(keys(ask("What is the interest on a loan of P = 1000 at r = 5 % for n = 3 years monthly?")),
            (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request", "reading", "outcome",
                                      "message", "answer"}));
  // One list for a capability with two vector inputs: u takes it and v stays open. The object then
  // has alternatives and needs, and no answer.
  const json::JsonValue incomplete = ask("Find the dot product of [1, 2].");
  EXPECT_EQ(keys(incomplete), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request",
                                                        "reading", "alternatives", "outcome", "needs", "message"}));
  // The needs are a JSON array of input symbols, hence the brackets and quotes in the expected
  // text; the message below writes the same symbol bare.
  EXPECT_EQ(member(incomplete, "needs"), R"(["v"])");
  EXPECT_EQ(member(incomplete, "message"),
            "This looks like Dot product of two vectors, but the question could not be read completely (it needs: v). "
            "Check the inputs and solve it from the form.");
}

TEST(AskQuestion, DocumentedQuestionsReadThroughTheirForms) {
  const json::JsonValue lengths = ask("A rectangle is 5 m long and 3 m wide. What is its area?");
  EXPECT_EQ(member(lengths, "capability"), "rectangle_area");
  // "form" says that the question matched a documented question token by token, "reader" that the
  // general reader had to read it. The values alone would not show which of the two paths was
  // taken.
  EXPECT_EQ(member(lengths, "reading"), "form");
  // Lengths stay texts with their unit as written; nothing is converted to a plain number here.
  EXPECT_EQ(member(lengths, "inputs"), R"({"l":"5 m","w":"3 m"})");
  EXPECT_EQ(member(lengths, "target"), "area");
  // The unit is part of the form: another one is not this documented question.
  EXPECT_EQ(member(ask("A rectangle is 5 cm long and 3 m wide. What is its area?"), "reading"), "reader");
  // Two lists of different length are themselves a documented question, one whose documented
  // outcome is a refusal. It matches as a form, so the refusal comes from the documentation and
  // not from a failed reading.
  const json::JsonValue refused = ask("Find the dot product of [1, 2] and [1, 2, 3].");
  EXPECT_EQ(member(refused, "outcome"), "INVALID_INPUT");
  EXPECT_EQ(member(refused, "capability"), "null");
  EXPECT_EQ(member(refused, "reading"), "form");
  EXPECT_EQ(member(refused, "message"),
            "This documented question is not answered by the package: see the capability's guide for what it computes.");
  const json::JsonValue slot = ask("Find the dot product of [1, 9] and [3, 4].");
  EXPECT_EQ(member(slot, "reading"), "form");
  // u is a slot of the form and takes the new value 1, 9 as text, the way the pack documents it. v
  // is no slot: it keeps its documented list, so a question with another second vector does not
  // match this form.
  EXPECT_EQ(member(slot, "inputs"), R"({"u":"1, 9","v":[3,4]})");
}

// Each question gives one reading of the general reader, with these values and this message part.
TEST(AskQuestion, TheReaderReadsValuesAndNamesItsDoubts) {
  const struct {
    const char* question;
    // nullptr: not compared, for a question such as "Find the product of ..." that does not settle
    // what is asked.
    const char* capability;
    const char* inputs;  // nullptr: not compared
    const char* doubt;   // a part of the message, or nullptr for a complete reading
  } cases[] = {
      {"What is the interest on a loan of P = 1000 at r = 5 % for n = 3 years monthly?", "loan_interest",
       R"({"P":1000.0,"r":0.05,"n":3.0,"schedule":"monthly"})", nullptr},
      {"What is the interest on a loan of 1000 for 3 years?", "loan_interest", nullptr,
       "it needs: P, r; 1 stated value(s) could not be placed"},
      {"What is the interest on a loan of P = 1000 at r = 5 % for n = 3 years monthly or once a year?", "loan_interest",
       nullptr, "several values of schedule are written"},
      {"What is the interest on a loan of P = 1000 at r = 5 % for n = 3 years with a fee?", "loan_interest", nullptr,
       "the question mentions 'fee' of the optional input fee, which is not read"},
      {"What is the interest on a loan of P = 1000 m at r = 5 for n = 3?", "loan_interest", nullptr,
       "P is a pure number, but a unit is written after it"},
      {"What is the area of a rectangle with l = 2 and w = 3 m?", "rectangle_area", nullptr, "l needs a unit of its kind"},
      {"What is the area of a rectangle with l = 2 m and w = 3 m?", "rectangle_area", R"({"l":"2 m","w":"3 m"})", nullptr},
      {"Find the dot product of u = [1, 2], u = [3, 4] and v = [5, 6].", "vector_dot", R"({"u":[3,4],"v":[5,6]})",
       "u is given twice"},
      {"Find the dot product of the first vector [1, 2] and the second vector [3, 4].", "vector_dot",
       R"({"u":[1,2],"v":[3,4]})", nullptr},
      // Words that fit both inputs alike tell neither apart: the lists go in the order written.
      {"Find the dot product of the vector [1, 2] and the vector [3, 4].", "vector_dot", R"({"u":[1,2],"v":[3,4]})",
       nullptr},
      // Two vectors in parentheses for two vector inputs are the vectors; a third has no input to
      // take it, so the groups may be points: the reader says once what to write instead.
      {"Find the dot product of (1, 2) and (3, 4).", "vector_dot", R"({"u":[1,2],"v":[3,4]})", nullptr},
      {"Find the dot product of (1, 2), (3, 4) and (5, 6).", "vector_dot", nullptr,
       "points written in parentheses are read only as pairs (x, y) or as the vectors asked for; write the lists "
       "instead, as x = (...) and y = (...)"},
      // A number read in part is no value: "1_000" is one number to the engine, "٣4" is written with
      // a digit beyond ASCII. The group is not read and the reading is not complete.
      {"Find the dot product of (1, 2) and (3, 1_000).", "vector_dot", R"({"u":[1,2]})",
       "it needs: v; 2 stated value(s) could not be placed"},
      {"Find the dot product of (1, 2) and (\u0663" "4, 5).", "vector_dot", R"({"u":[1,2]})",
       "it needs: v; 2 stated value(s) could not be placed"},
      {"Find the dot product of u = [1, 2] and v = [3, 1_000].", "vector_dot", R"({"u":[1,2]})",
       "a list that is not a list of numbers"},
      {"Find the dot product of [a, b] and [3, 4].", "vector_dot", nullptr, "a list that is not a list of numbers"},
      {"Find the dot product of 1, 2 and 3 and [4, 5].", "vector_dot", R"({"u":[1.0,2.0,3.0],"v":[4,5]})", nullptr},
      {"Find the dot product of 1, 2 and 3, 4.", "vector_dot", nullptr,
       "it needs: u, v; 4 stated value(s) could not be placed"},
      {"Find the dot product of [1, 2] and [3, 4], not the cross product.", "vector_dot", nullptr,
       "the word 'not' changes the meaning in a way this reader does not read"},
      {"Find the product of [1, 2, 3] and [4, 5, 6].", nullptr, nullptr, "the question does not say"},
      {"Is [1, 2] a vector for the dot product with [3, 4]?", "vector_dot", nullptr,
       "the question does not say which quantity it asks for"},
      {"What is the total repaid on a loan of P = 1000 at r = 5 % for n = 3 years monthly?", "loan_interest", nullptr,
       nullptr},
      {"What is the rate on a loan of P = 1000 at r = 5 % for n = 3 years monthly?", "loan_interest", nullptr,
       "the question does not name a result this capability gives"},
      {"What is the interest of the mortgage on a loan of P = 1000 at r = 5 % for n = 3 years monthly?", "loan_interest",
       nullptr, "the question asks about a result of 'mortgage', which this capability does not name"},
      {"What is the ABC interest on a loan of P = 1000 at r = 5 % for n = 3 years monthly?", "loan_interest", nullptr,
       "the asked 'abc' is not a word of this capability"},
  };
  for (const auto& c : cases) {
    const json::JsonValue answer = ask(c.question);
    // Adds the question to each failure below, since many rows share the same capability and the
    // compared values alone would not tell which row failed.
    SCOPED_TRACE(c.question);
    if (c.capability != nullptr) {
      EXPECT_EQ(member(answer, "capability"), c.capability) << json::json_write(answer);
    }
    // The comparison is on compact JSON text, so member order and number style count: 5 % must
    // come out as 0.05, P = 1000 as 1000.0, while the elements of [1, 2] stay 1 and 2.
    if (c.inputs != nullptr) {
      EXPECT_EQ(member(answer, "inputs"), c.inputs);
    }
    // A row without doubt need not be solved: any outcome passes except the two that say the
    // reading itself was incomplete or undecided. The engine's own result is not the subject here.
    if (c.doubt == nullptr) {
      EXPECT_NE(member(answer, "outcome"), "NEEDS_INPUT") << member(answer, "message");
      EXPECT_NE(member(answer, "outcome"), "AMBIGUOUS") << member(answer, "message");
    } else {
      // Only a part is searched for, because the message puts other words around the doubt and may
      // join several, as in "it needs: P, r; 1 stated value(s) could not be placed".
      EXPECT_NE(member(answer, "message").find(c.doubt), std::string::npos) << member(answer, "message");
    }
  }
}

// Sets the variable to "true" and then to "1" within one process, so the second call must see the
// new value: a setting remembered from the first call would fail this test.
TEST(AskQuestion, TheTraceIsWrittenOnlyForOne) {
  ::setenv("QV_ASK_DEBUG", "true", 1);
  ::testing::internal::CaptureStderr();
  // The second vector is not the [3, 4] that the documented form keeps fixed, so the general
  // reader, whose trace is tested, has to read the question.
  const std::string quiet_answer = json::json_write(ask("Find the dot product of [1, 2] and [7, 8]."));
  // "true" does not switch the trace on; the exact value "1" does.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::setenv("QV_ASK_DEBUG", "1", 1);
  ::testing::internal::CaptureStderr();
  const std::string traced_answer = json::json_write(ask("Find the dot product of [1, 2] and [7, 8]."));
  const std::string trace = ::testing::internal::GetCapturedStderr();
  ::unsetenv("QV_ASK_DEBUG");
  // Tracing must not influence the result: both answers are compared as complete JSON texts.
  EXPECT_EQ(traced_answer, quiet_answer);
  EXPECT_TRUE(trace.starts_with("vector_dot")) << trace;
  // The line ends with the state of a reading without doubts: nothing needed, no unread value and
  // the asked target found. The wording is matched exactly, so a change to the trace format has to
  // be made here too.
  EXPECT_NE(trace.find(" complete true needs [] unread 0 doubt [] target Some(\"dot\")"), std::string::npos) << trace;
}

}  // namespace
}  // namespace ask_test
}  // namespace qv::ask
