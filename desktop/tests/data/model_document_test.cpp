// Tests of the model document reader on small documents (what reads, with which defaults, and what
// makes the whole document empty), the once-only document slot, and the installed-model table.
#include "data/model_document.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "data/installed_model.hpp"
#include "data/model_document_text.hpp"

namespace qv::data {
namespace model_document_test {
namespace {

// A valid document around the given caps members and further document members.
std::string document(std::string_view caps, std::string_view rest = "") {
  // The caps text goes between the braces of "caps" and rest goes after them, so rest has to bring
  // its own leading comma. With "k":{"name":"N"} and no rest the result is
  // {"id":"m","display":"M","caps":{"k":{"name":"N"}}}.
  return std::string(R"({"id":"m","display":"M","caps":{)") + std::string(caps) + "}" + std::string(rest) + "}";
}

// Unwrapped without a check, so the literal passed in has to be well-formed JSON.
json::JsonValue tree(std::string_view text) { return json::json_parse(text).value(); }

// Fields a test leaves alone keep CapData's own defaults, which makes this the expected value for
// a record that gives just a name.
CapData named(std::string name) {
  CapData cap;
  cap.name = std::move(name);
  return cap;
}

// One fault at any depth empties the whole document; there is no partial result and no error text
// to look at.
TEST(ModelDocumentReader, FaultsGiveTheEmptyDocument) {
  struct Case {
    const char* name;
    std::string text;
  };
  // A repeated key is a fault even where the reader skips that key, and a style written 1.0 is
  // refused although its value is whole. A record in array form has room for 11 values, so the
  // 12th, "extra", breaks it. In the last case the second "k" would replace the first, yet the
  // first still has to read without fault.
  const Case cases[] = {
      {"malformed JSON", R"({"id":"m",)"},
      {"trailing characters", document(R"("k":{"name":"N"})") + " x"},
      {"not an object", "[]"},
      {"no id", R"({"display":"M","caps":{}})"},
      {"no display", R"({"id":"m","caps":{}})"},
      {"no caps", R"({"id":"m","display":"M","explain":{}})"},
      {"id null", R"({"id":null,"display":"M","caps":{}})"},
      {"id a number", R"({"id":1,"display":"M","caps":{}})"},
      {"document key twice", R"({"id":"m","id":"n","display":"M","caps":{}})"},
      {"skipped document key twice", document("", R"(,"topics":[],"topics":[])")},
      {"caps an array", R"({"id":"m","display":"M","caps":[]})"},
      {"record without name", document(R"("k":{"kind":"procedure"})")},
      {"name twice", document(R"("k":{"name":"N","name":"N"})")},
      {"name null", document(R"("k":{"name":null})")},
      {"a form that is no text", document("", R"(,"explain":{"k":{"forms":{"x":{"yes":1}}}})")},
      {"forms not an object", document("", R"(,"explain":{"k":{"forms":[]}})")},
      {"a case without when", document("", R"(,"explain":{"k":{"cases":[{"short":"s"}]}})")},
      {"a case with an empty when", document("", R"(,"explain":{"k":{"cases":[{"when":{},"short":"s"}]}})")},
      {"a when that is no text", document("", R"(,"explain":{"k":{"cases":[{"when":{"n":0}}]}})")},
      {"record neither object nor array", document(R"("k":"N")")},
      {"array record without name", document(R"("k":[])")},
      {"array record with too many values", document(R"("k":["N","","",[],null,[],[],[],"",null,{},"extra"])")},
      {"kind null", document(R"("k":{"name":"N","kind":null})")},
      {"style 256", document(R"("k":{"name":"N","eq":[["x",256]]})")},
      {"style -1", document(R"("k":{"name":"N","eq":[["x",-1]]})")},
      {"style 1.5", document(R"("k":{"name":"N","eq":[["x",1.5]]})")},
      {"style 1.0", document(R"("k":{"name":"N","eq":[["x",1.0]]})")},
      {"style written as text", document(R"("k":{"name":"N","eq":[["x","1"]]})")},
      {"run of three", document(R"("k":{"name":"N","eq":[["x",0,0]]})")},
      {"run text a number", document(R"("k":{"name":"N","eq":[[1,0]]})")},
      {"eq not a list", document(R"("k":{"name":"N","eq":"x"})")},
      {"conditions not a list", document(R"("k":{"name":"N","conditions":"A is 2 x 2"})")},
      {"cond_math not a list", document(R"("k":{"name":"N","cond_math":{}})")},
      {"output unit null", document(R"("k":{"name":"N","outputs":[{"symbol":"x","unit":null}]})")},
      {"output neither object nor array", document(R"("k":{"name":"N","outputs":["x"]})")},
      {"example value of one text", document(R"("k":{"name":"N","example":{"A":["1"]}})")},
      {"example value not texts", document(R"("k":{"name":"N","example":{"A":[1,""]}})")},
      {"example not an object", document(R"("k":{"name":"N","example":[["A","1",""]]})")},
      {"target a number", document(R"("k":{"name":"N","target":1})")},
      {"explain an array", document(R"("k":{"name":"N"})", R"(,"explain":[])")},
      {"template a number", document(R"("k":{"name":"N"})", R"(,"explain":{"k":{"short":1}})")},
      {"explain key twice in a record", document("", R"(,"explain":{"k":{"short":"a","short":"b"}})")},
      {"fault in a replaced record", document(R"("k":{"kind":"x"},"k":{"name":"N"})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelDocument read = data_load_model_document_text(c.text);
    // Many of the texts carry a good id and display, so a reader that kept what it had read before
    // the fault would fail here.
    EXPECT_TRUE(read.id.empty());
    EXPECT_TRUE(read.display.empty());
    EXPECT_TRUE(read.caps.empty());
    EXPECT_TRUE(read.explain.empty());
  }
}

TEST(ModelDocumentReader, RecordsReadWithTheirDefaults) {
  CapData full = named("N");
  full.kind = "procedure";
  full.purpose = "P";
  // 255 is the highest style that reads; the fault cases refuse 256 and -1.
  full.eq = {{"A", 0}, {"k", 1}, {"i", 255}};
  full.math = tree(R"(["g",[["i","A"]]])");
  full.conditions = {json::JsonValue::string("c1"), json::JsonValue::string("c2")};
  // cond_math runs parallel to conditions: the null in first place leaves "c1" without a tree, and
  // the tree in second place belongs to "c2".
  full.cond_math = {std::nullopt, tree(R"(["t","c2"])")};
  // The second output comes from an object with no known key, {} in one case and {"y":1} in
  // another. It still takes its place in the list, with empty texts.
  full.outputs = {{"x", "the x", ""}, {"", "", ""}};
  full.question = "Q?";
  full.target = "x";
  full.example = {{"A", {"[[1]]", ""}}, {"k", {"2", "m"}}};
  // The array form gives its values by position and may stop early. The text has 8 of the 11
  // values, so question, target and example stay at their defaults, and the output ["x","the x"]
  // leaves its unit empty.
  CapData array_form = named("N");
  array_form.kind = "procedure";
  array_form.eq = {{"x", 2}};
  array_form.outputs = {{"x", "the x", ""}};

  struct Case {
    const char* name;
    std::string text;
    CapData cap;
  };
  // Null counts as absent for math and target, whereas a null name or kind is among the faults
  // above.
  const Case cases[] = {
      {"name only", document(R"("k":{"name":"N"})"), named("N")},
      {"every field",
       document(R"("k":{"name":"N","kind":"procedure","purpose":"P","eq":[["A",0],["k",1],["i",255]],)"
                R"("math":["g",[["i","A"]]],"conditions":["c1","c2"],"cond_math":[null,["t","c2"]],)"
                R"("outputs":[{"symbol":"x","meaning":"the x","unit":""},{}],"question":"Q?","target":"x",)"
                R"("example":{"A":["[[1]]",""],"k":["2","m"]}})"),
       full},
      {"keys in another order, unknown keys with any values",
       document(R"("k":{"example":{"k":["2","m"],"A":["[[1]]",""]},"target":"x","extra":{"a":[1,null]},)"
                R"("question":"Q?","outputs":[{"unit":"","x":null,"meaning":"the x","symbol":"x"},{"y":1}],)"
                R"("cond_math":[null,["t","c2"]],"conditions":["c1","c2"],"math":["g",[["i","A"]]],)"
                R"("eq":[["A",0],["k",1],["i",255]],"purpose":"P","kind":"procedure","more":null,"name":"N"})"),
       full},
      {"math and target null read as absent", document(R"("k":{"name":"N","math":null,"target":null})"),
       named("N")},
      {"record and output as arrays", document(R"("k":["N","procedure","",[["x",2]],null,[],[],[["x","the x"]]])"),
       array_form},
      {"capability given twice keeps the second", document(R"("k":{"name":"first"},"k":{"name":"N"})"),
       named("N")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelDocument read = data_load_model_document_text(c.text);
    EXPECT_EQ(read.id, "m");
    EXPECT_EQ(read.display, "M");
    // This holds for the capability given twice as well: the later record replaces the earlier
    // one.
    ASSERT_EQ(read.caps.size(), 1u);
    const CapData* cap = read.find_cap("k");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(*cap, c.cap);
    // Lookup respects letter case, and a key the document lacks gives a null pointer.
    EXPECT_EQ(read.find_cap("K"), nullptr);
  }
}

// The caps object is empty in these cases, which is valid; leaving the member out is a fault.
TEST(ModelDocumentReader, DocumentMembersAndTemplates) {
  struct Case {
    const char* name;
    std::string text;
    std::string dist;
    std::string version;
    // The initializers below list an Explain as standard, short form, forms and cases. The array
    // form starts in the same order, so ["l"] fills the standard template and leaves the short one
    // absent.
    std::vector<std::pair<std::string, Explain>> explain;
  };
  const Case cases[] = {
      {"no explain, dist or version", document(""), "", "", {}},
      {"skipped members with any values, caps first",
       R"({"caps":{},"topics":[{"name":"T"}],"field":7,"summary":null,"version":"1.0.3","dist":"d",)"
       R"("display":"M","id":"m","other":{}})",
       "d", "1.0.3", {}},
      {"both templates", document("", R"(,"explain":{"k":{"short":"s","standard":"l","x":1}})"), "", "",
       {{"k", {"l", "s", {}, {}}}}},
      {"null and missing templates are absent", document("", R"(,"explain":{"a":{"short":null},"b":{}})"), "", "",
       {{"a", {}}, {"b", {}}}},
      {"templates as an array", document("", R"(,"explain":{"k":["l"]})"), "", "", {{"k", {"l", std::nullopt, {}, {}}}}},
      {"key twice keeps the second", document("", R"(,"explain":{"k":{"short":"1"},"k":{"short":"2"}})"), "", "",
       {{"k", {std::nullopt, "2", {}, {}}}}},
      {"forms and cases",
       document("", R"(,"explain":{"k":{"short":"s","forms":{"x":{"yes":"fine","no":"not fine"}},)"
                    R"("cases":[{"when":{"n":"0","x":"no"},"short":"none"}]}})"),
       "", "", {{"k", {std::nullopt, "s", {{"x", {{"yes", "fine"}, {"no", "not fine"}}}}, {{{{"n", "0"}, {"x", "no"}}, std::nullopt, "none"}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModelDocument read = data_load_model_document_text(c.text);
    EXPECT_EQ(read.id, "m");
    EXPECT_EQ(read.dist, c.dist);
    EXPECT_EQ(read.version, c.version);
    // Equal sizes plus a successful lookup of each expected key rule out an extra entry, since the
    // expected keys within a case differ.
    ASSERT_EQ(read.explain.size(), c.explain.size());
    for (const auto& [key, templates] : c.explain) {
      const Explain* found = read.find_explain(key);
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(*found, templates) << key;
    }
  }
}

// Kept outside the test because the slot is given a plain function, which has no state of its own
// to count in. Atomic, as several threads would count at once if the slot let them in together.
std::atomic<int> slot_text_reads{0};
std::string_view counted_text() {
  slot_text_reads.fetch_add(1);
  // Give the other first callers time to arrive while the parse is still to come.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The view points to a string literal, which lives as long as the program, so it stays valid
  // after the return.
  return R"({"id":"m","display":"M","caps":{"k":{"name":"N"}}})";
}

TEST(DocumentSlot, ConcurrentFirstCallsParseOnce) {
  DocumentSlot slot(&counted_text);
  // Building the slot loads nothing; the first get() does, and that is what the threads below
  // compete for.
  EXPECT_EQ(slot.loads(), 0);
  // Sized before the threads start: each writes its own element and the vector does not
  // reallocate, so no lock is needed.
  std::vector<const ModelDocument*> seen(8);
  std::vector<std::thread> threads;
  // i is captured by value because the loop goes on changing it while the threads run.
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &slot.get(); });
  // The joins make the writes to seen visible here; a std::thread destroyed while still joinable
  // would end the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(slot.loads(), 1);
  EXPECT_EQ(slot_text_reads.load(), 1);
  for (const ModelDocument* document : seen) EXPECT_EQ(document, seen[0]);
  EXPECT_EQ(seen[0]->caps.size(), 1u);
}

// Well-formed JSON, but without display and caps, so it reads as the empty document.
std::string_view broken_text() { return R"({"id":"m"})"; }

TEST(DocumentSlot, BrokenTextStaysTheEmptyDocument) {
  DocumentSlot slot(&broken_text);
  EXPECT_TRUE(slot.get().caps.empty());
  EXPECT_EQ(&slot.get(), &slot.get());
  // Three get() calls above, one load: the empty result is kept and not tried again, unlike a
  // failed load of RetainedIndex.
  EXPECT_EQ(slot.loads(), 1);
}

TEST(InstalledModels, OneEntryForTheLinearAlgebraModel) {
  const auto table = data_installed_models();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].id, "linear_algebra");
  EXPECT_EQ(table[0].get_model, &la::la_get_model);
  // Compares where the texts start, not what they say: the entry has to hand out the compiled-in
  // text itself.
  EXPECT_EQ(table[0].document_text().data(), data_model_document_text().data());
  EXPECT_EQ(&data_installed_linear_algebra(), &table[0]);
  EXPECT_EQ(data_installed_position("linear_algebra"), 0u);
  // Ids match exactly, without forgiving letter case or a trailing blank. A miss is nullopt, which
  // can't be taken for position 0.
  EXPECT_EQ(data_installed_position("Linear_algebra"), std::nullopt);
  EXPECT_EQ(data_installed_position("linear_algebra "), std::nullopt);
}

TEST(CompiledInDocument, HoldsEveryCapabilityOnce) {
  const ModelDocument& document = data_model_document(0);
  EXPECT_EQ(&data_model_document(0), &document);
  EXPECT_EQ(document.id, "linear_algebra");
  EXPECT_EQ(document.dist, "linear-algebra-qelvon");
  EXPECT_EQ(document.display, "Linear Algebra");
  EXPECT_EQ(document.version, "1.0.3");
  // The key list in the model index test also has 89 entries, so adding a capability changes both
  // tests.
  EXPECT_EQ(document.caps.size(), 89u);
  // With equal sizes, finding an explain entry for each capability in the loop proves that both
  // maps hold the same keys.
  ASSERT_EQ(document.explain.size(), document.caps.size());
  int with_cond_math = 0;
  for (const auto& [key, cap] : document.caps) {
    SCOPED_TRACE(key);
    const Explain* explain = document.find_explain(key);
    ASSERT_NE(explain, nullptr);
    EXPECT_TRUE(explain->standard && !explain->standard->empty());
    EXPECT_TRUE(explain->short_form && !explain->short_form->empty());
    EXPECT_EQ(cap.kind, "procedure");
    EXPECT_FALSE(cap.purpose.empty());
    EXPECT_FALSE(cap.question.empty());
    EXPECT_FALSE(cap.eq.empty());
    EXPECT_TRUE(cap.math.has_value());
    EXPECT_FALSE(cap.target.has_value());
    for (const json::JsonValue& condition : cap.conditions) EXPECT_TRUE(condition.is_string());
    // cond_math may be missing altogether, but once present it needs one place per condition to
    // stay parallel.
    if (!cap.cond_math.empty()) {
      ++with_cond_math;
      EXPECT_EQ(cap.cond_math.size(), cap.conditions.size());
    }
    // The model is dimensionless: no unit anywhere.
    for (const Output& output : cap.outputs) EXPECT_EQ(output.unit, "");
    // An empty unit here is no gap in the form: the example form fills in the kind's unit, which
    // is "1" for the matrix of determinant_2x2.
    for (const auto& [symbol, example] : cap.example) EXPECT_EQ(example.unit, "") << symbol;
  }
  // The loop accepts an empty cond_math, so without this count losing them all would pass.
  EXPECT_EQ(with_cond_math, 24);
  const CapData* det = document.find_cap("determinant_2x2");
  ASSERT_NE(det, nullptr);
  EXPECT_EQ(det->example.at("A"), (ExampleValue{"[[1, 2], [3, 4]]", ""}));
  EXPECT_EQ(det->eq, (std::vector<EqRun>{{"det[a, b; c, d] = ad - bc", 0}}));
}

}  // namespace
}  // namespace model_document_test
}  // namespace qv::data
