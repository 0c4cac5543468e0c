// pack_load on the fixture pack (every record kind, defaults and skipped members) and on small
// documents for every failure text, including which failure wins when several are present.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "expr/expr.hpp"
#include "json/json.hpp"
#include "pack/pack.hpp"

namespace qv::pack {
namespace pack_load_test {
namespace {

// Binary mode hands the fixture's bytes to pack_load unchanged. A file that cannot be opened gives
// an empty string instead of an error here. pack_load then rejects the empty text, and
// fixture_pack reports it.
std::string read_fixture(std::string_view name) {
  std::ifstream in(std::string(QV_TEST_FIXTURES) + "/" + std::string(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fixture is loaded once, on the first call, and shared read-only by the PackLoadFixture
// tests. A failed load is recorded against whichever test asked first. Later callers get the same
// empty Pack, so their size assertions fail as well.
const Pack& fixture_pack() {
  static const Pack pack = [] {
    std::expected<Pack, std::string> loaded = pack_load(read_fixture("fixture_pack.json"));
    // ADD_FAILURE records the failure and carries on. The fatal macros return without a value, so
    // they cannot be used in a lambda that has to return a Pack.
    if (!loaded) ADD_FAILURE() << "fixture pack failed to load: " << loaded.error();
    return loaded ? std::move(*loaded) : Pack{};
  }();
  return pack;
}

// Builds the exponent n/d, with whole numbers as the default. It states the lowest-terms values
// that the loaded dimensions must equal.
units::Exponent q(std::int64_t n, std::int64_t d = 1) { return units::Exponent{n, d}; }

TEST(PackLoadFixture, TopLevelTextsTermsAndForms) {
  const Pack& pack = fixture_pack();
  EXPECT_EQ(pack.model, "fixture_model");
  EXPECT_EQ(pack.distribution, "fixture-distribution");
  EXPECT_EQ(pack.version, "0.1.2");
  EXPECT_FALSE(pack.native_compute);
  // The terms are written back to JSON text, so one comparison covers the member names, their
  // order and the empty containers.
  EXPECT_EQ(json::json_write(pack.terms), R"({"context":[],"kind_tags":{}})");
  ASSERT_EQ(pack.forms.size(), 2u);
  // Forms stay unparsed, members in written order.
  EXPECT_EQ(json::json_write(pack.forms[0]),
            R"({"q":"scale [1, 2] by 3","outcome":"SOLVED","key":"scale_vector","inputs":{"v":"[1, 2]","k":3},)"
            R"("checks":[{"q":"multiply [1, 2] by 3","inputs":{"v":"[1, 2]","k":3}}]})");
  EXPECT_EQ(json::json_write(pack.forms[1]), R"({"q":"what is love","outcome":"INVALID_INPUT"})");
}

TEST(PackLoadFixture, Kinds) {
  const Pack& pack = fixture_pack();
  ASSERT_EQ(pack.kinds.size(), 7u);
  const Kind& length = pack.kinds.at("length");
  EXPECT_EQ(length.name, "length");
  EXPECT_EQ(length.unit, "m");
  // The arguments of dimension_of fill the exponent slots from the first on. A length has 1 in the
  // second slot, and speed, in metres per second, adds -1 in the third.
  EXPECT_EQ(length.dim, units::dimension_of(0, 1));
  EXPECT_FALSE(length.difference);
  EXPECT_EQ(pack.kinds.at("speed").dim, units::dimension_of(0, 1, -1));
  EXPECT_FALSE(pack.kinds.at("speed").difference) << "a difference that is no JSON boolean is false";
  EXPECT_TRUE(pack.kinds.at("temperature_difference").difference);
  // The number 3 is skipped, so "-3/6" is the eighth string (angle) and "x", the ninth, is ignored.
  units::Dimension root;
  // Only two slots are set and the others keep their default, so the comparison also fails if the
  // loader puts an exponent in a wrong slot. The text "-3/6" must come out equal to -1/2.
  root.exponents[1] = q(1, 2);
  root.exponents[7] = q(-1, 2);
  EXPECT_EQ(pack.kinds.at("root_length").dim, root);
  const Kind& bare = pack.kinds.at("bare");
  // Without a usable unit or dimension a kind still loads. Its unit is the empty string and its
  // dimension has no exponents, and neither counts as a failure.
  EXPECT_EQ(bare.name, "bare");
  EXPECT_EQ(bare.unit, "");
  EXPECT_TRUE(bare.dim.is_dimensionless());
}

TEST(PackLoadFixture, NativeProcedureWithItsInputs) {
  const Pack& pack = fixture_pack();
  // The four entries are two full procedures, the nearly empty {"key": "bare"} and the number 7.
  // Elements that are not objects keep their place in the list, so the indices used in these tests
  // match the fixture's order.
  ASSERT_EQ(pack.procedures.size(), 4u);
  const Procedure& p = pack.procedures[0];
  EXPECT_EQ(p.key, "scale_vector");
  EXPECT_EQ(p.name, "Scale a vector");
  EXPECT_EQ(p.method, "multiply every entry by k");
  EXPECT_EQ(p.primary, "w");
  EXPECT_EQ(p.assumptions, std::vector<std::string>{"k is finite"});
  EXPECT_EQ(p.structured_example, "solve('scale_vector', v='[1, 2]', k=3)");
  EXPECT_TRUE(p.native);
  EXPECT_EQ(p.topic, "vectors / scaling");
  // The extra parentheses matter. The preprocessor splits macro arguments at commas inside braces,
  // so a list of two elements would otherwise reach EXPECT_EQ as an additional argument. Lists of
  // one element do without them.
  EXPECT_EQ(p.keywords, (std::vector<std::string>{"scale", "multiply"}));
  EXPECT_EQ(p.templates, std::vector<std::string>{"scale {v} by {k}"});
  EXPECT_EQ(p.questions, std::vector<std::string>{"scale [1, 2] by 3"});
  EXPECT_TRUE(p.conditions.empty());
  EXPECT_TRUE(p.equations.empty());

  ASSERT_EQ(p.inputs.size(), 4u);
  const InputDecl& v = p.inputs[0];
  EXPECT_EQ(v.symbol, "v");
  EXPECT_EQ(v.kind, "number");
  EXPECT_EQ(v.meaning, "the vector");
  EXPECT_EQ(v.type, "vector");
  EXPECT_TRUE(v.required) << "an input without \"required\" is required";
  EXPECT_EQ(v.min_length, 1u);
  EXPECT_EQ(v.max_length, 10u);
  EXPECT_FALSE(v.min);
  const InputDecl& k = p.inputs[1];
  // Both bounds must be present before they are dereferenced below, hence the fatal assertion.
  ASSERT_TRUE(k.min && k.max);
  EXPECT_EQ(k.min->value, -5.0);
  // A bound keeps its number and also the spelling from the document. -5 is stored as the double
  // -5.0 and as the text "-5", so the text cannot be rebuilt by printing the double.
  EXPECT_EQ(k.min->text, "-5");
  EXPECT_EQ(k.max->value, 2.5);
  EXPECT_EQ(k.max->text, "2.5");
  const InputDecl& n = p.inputs[2];
  EXPECT_EQ(n.kind, "");
  EXPECT_FALSE(n.required);
  // The largest finite double is about 1.8e308, so 1e999 has no finite value. The loader drops
  // such a bound and still accepts the procedure.
  EXPECT_FALSE(n.min) << "1e999 gives no bound";
  EXPECT_FALSE(n.max) << "a string gives no bound";
  EXPECT_FALSE(n.min_length);
  const InputDecl& mode = p.inputs[3];
  EXPECT_TRUE(mode.required) << "a required that is no JSON boolean reads as absent";
  EXPECT_EQ(mode.choices, (std::vector<std::string>{"fast", "exact"}));

  ASSERT_EQ(p.outputs.size(), 2u);
  EXPECT_EQ(p.outputs[0].symbol, "w");
  EXPECT_EQ(p.outputs[0].meaning, "the scaled vector");
  EXPECT_FALSE(p.outputs[0].expr) << "a null expr is no expression";
  EXPECT_EQ(p.outputs[1].kind, "text");
  EXPECT_FALSE(p.outputs[1].expr);
}

TEST(PackLoadFixture, ExpressionProcedureAndDefaults) {
  const Pack& pack = fixture_pack();
  const Procedure& p = pack.procedures[1];
  EXPECT_EQ(p.key, "circle_area");
  EXPECT_FALSE(p.native) << "a native that is no JSON boolean is false";
  ASSERT_EQ(p.outputs.size(), 1u);
  ASSERT_TRUE(p.outputs[0].expr);
  // With r = 2 the area is pi times 4, which is 12.566370614359172. EXPECT_DOUBLE_EQ leaves room
  // for a few units in the last place, so the order of the multiplications does not matter.
  expr::EvalEnv env{{"r", 2.0}, {"A", 12.566370614359172}};
  std::expected<expr::ExprComplex, std::string> area = expr::expr_eval_complex(*p.outputs[0].expr, env);
  ASSERT_TRUE(area);
  EXPECT_DOUBLE_EQ(area->re, 12.566370614359172);
  ASSERT_EQ(p.conditions.size(), 1u);
  EXPECT_EQ(p.conditions[0].text, "r > 0");
  EXPECT_EQ(p.conditions[0].op, ">");
  // The tree in diff comes from the document and is not derived from the text. The
  // ConditionWithoutDiff row shows that a condition with text and op alone is refused. For "r > 0"
  // the tree is simply the symbol r.
  EXPECT_EQ(p.conditions[0].diff, expr::expr_symbol("r"));
  ASSERT_EQ(p.equations.size(), 1u);
  EXPECT_EQ(p.equations[0].lhs, expr::expr_symbol("A"));
  // Only the kind of the right-hand side's top node is checked here, not its factors. The
  // evaluation above covers the output's expression, which is a separate tree.
  EXPECT_EQ(p.equations[0].rhs.kind, expr::ExprKind::Product);

  // {"key": "bare"} and the element 7 read with every default.
  for (std::size_t i : {2u, 3u}) {
    const Procedure& bare = pack.procedures[i];
    // Index 2 is the object with a key and index 3 is the number 7, which has no key to read.
    // Procedures tolerate a non-object in this way, whereas a relation that is no object fails
    // with "no symbols".
    EXPECT_EQ(bare.key, i == 2 ? "bare" : "");
    EXPECT_EQ(bare.name, "");
    EXPECT_FALSE(bare.native);
    EXPECT_TRUE(bare.inputs.empty() && bare.outputs.empty() && bare.assumptions.empty());
  }
}

TEST(PackLoadFixture, Relation) {
  const Pack& pack = fixture_pack();
  ASSERT_EQ(pack.relations.size(), 1u);
  const Relation& r = pack.relations[0];
  EXPECT_EQ(r.key, "uniform_motion");
  EXPECT_EQ(r.name, "Uniform motion");
  EXPECT_EQ(r.equation, "d = v t");
  EXPECT_EQ(r.lhs, "d");
  EXPECT_EQ(r.assumptions, std::vector<std::string>{"the speed is constant"});
  // The trailing underscore is there because requires is a C++ keyword. The same goes for default_
  // on a symbol.
  EXPECT_EQ(r.requires_, std::vector<std::string>{"t"});
  EXPECT_TRUE(r.excludes.empty());
  EXPECT_TRUE(r.dimensions_consistent);
  EXPECT_EQ(r.residual_terms.size(), 2u);
  EXPECT_TRUE(r.residual_bounded.empty());
  EXPECT_EQ(r.family, "kinematics");
  EXPECT_EQ(r.examples, std::vector<std::string>{"how far do I go at 3 m/s for 2 s"});

  // "order" decides: the number is skipped, "d" is taken at each mention, "unused" never.
  ASSERT_EQ(r.symbols.size(), 4u);
  const RelationSymbol& d = r.symbols[0];
  EXPECT_EQ(d.name, "d");
  EXPECT_EQ(d.kind, "length");
  EXPECT_EQ(d.role, "plain");
  EXPECT_EQ(d.sign, "any");
  EXPECT_EQ(d.desc, "distance travelled");
  EXPECT_FALSE(d.default_);
  const RelationSymbol& v = r.symbols[1];
  EXPECT_EQ(v.role, "rate");
  EXPECT_EQ(v.sign, "any");
  EXPECT_FALSE(v.default_) << "a default that is no object is none";
  const RelationSymbol& t = r.symbols[2];
  EXPECT_EQ(t.sign, "positive");
  ASSERT_TRUE(t.default_);
  EXPECT_EQ(t.default_->value, 2.5);
  EXPECT_EQ(t.default_->unit, "s");
  // The comparison is with an optional that holds an empty string, which is not equal to an empty
  // optional. The assumption must therefore be present even though its text is empty.
  EXPECT_EQ(t.default_->assumption, std::optional<std::string>(""));
  EXPECT_EQ(t.default_->unless, (std::vector<std::string>{"d", "v"}));
  // This is the second mention of "d" in the order. Symbols are a list and not a map, so a
  // repeated name gives a repeated entry, and code that looks up a symbol by name can meet it
  // twice.
  EXPECT_EQ(r.symbols[3].name, "d");

  ASSERT_EQ(r.forms.size(), 2u);
  // Forms are grouped by the symbol they belong to. "d" has one and "v" has two, while "t" has
  // none, although it is a symbol of the relation.
  const std::vector<RelationForm>& for_d = r.forms.at("d");
  ASSERT_EQ(for_d.size(), 1u);
  EXPECT_FALSE(for_d[0].alt);
  EXPECT_TRUE(for_d[0].variants.empty() && for_d[0].terms.empty() && for_d[0].bounded_terms.empty());
  // The expected tree is put together with the same builder functions that other code uses, so the
  // loaded form must equal the product of v and t as a tree and not just give the same value.
  EXPECT_EQ(for_d[0].form, expr::expr_product({expr::expr_symbol("v"), expr::expr_symbol("t")}));
  const std::vector<RelationForm>& for_v = r.forms.at("v");
  ASSERT_EQ(for_v.size(), 2u);
  ASSERT_TRUE(for_v[0].alt);
  EXPECT_EQ(*for_v[0].alt, expr::expr_number(1.0));
  EXPECT_EQ(for_v[0].variants, (std::vector<expr::ExprTree>{expr::expr_symbol("d"), expr::expr_number(2.0)}));
  EXPECT_EQ(for_v[0].terms, std::vector<expr::ExprTree>{expr::expr_symbol("d")});
  EXPECT_EQ(for_v[0].bounded_terms, std::vector<expr::ExprTree>{expr::expr_symbol("t")});
  EXPECT_FALSE(for_v[1].alt) << "an alt that is no object is none";
  EXPECT_TRUE(for_v[1].variants.empty()) << "variants that are no list are empty";
}

TEST(PackLoadFixture, Labels) {
  const Pack& pack = fixture_pack();
  // Unlike a bad form or default, a label of the wrong shape is left out and the pack still loads.
  EXPECT_EQ(pack.labels.size(), 2u) << "only lists of exactly two elements count";
  EXPECT_EQ(pack.labels.at("distance").kind, "length");
  EXPECT_EQ(pack.labels.at("distance").role, "plain");
  EXPECT_EQ(pack.labels.at("speed of travel").kind, "speed");
  EXPECT_EQ(pack.labels.at("speed of travel").role, "");
}

// One row of the failure table. The name identifies the row in a test report, the document goes to
// pack_load, and the error is compared as the whole text and not as a part of it.
struct FailureCase {
  const char* name;
  const char* document;
  const char* error;
};

// A relation whose members default to a loadable shape; each row spells out only what it breaks.
#define QV_RELATION(members) R"({"kinds": {}, "relations": [{"key": "r", )" members "}]}"
// One form for x with the three members that a form cannot do without: form, terms and
// bounded_terms. The rows that omit one of them write their own form through QV_FORM.
#define QV_GOOD_FORMS R"("forms": {"x": [{"form": {"s": "x"}, "terms": [], "bounded_terms": []}]})"
#define QV_GOOD_RESIDUALS R"("residual_terms": [], "residual_bounded": [])"
// The order must list x, because a symbol that is not listed is never read and its fault would go
// unnoticed. Forms and residuals are good, so an error can only come from the symbol.
#define QV_SYMBOL_X(symbol) R"("order": ["x"], "symbols": {"x": )" symbol "}, " QV_GOOD_FORMS ", " QV_GOOD_RESIDUALS
// The argument is pasted in as JSON text, so a string value brings its own quotes. true, null, a
// list or a missing value gives "r: bad default", where r is the relation's key. A string is
// parsed as a number instead, and its errors carry no key.
#define QV_DEFAULT(value) QV_RELATION(QV_SYMBOL_X(R"({"default": {"unit": "m", "value": )" value "}}"))
// An empty order and empty symbols give the symbol step nothing to reject, so loading reaches the
// one form passed in.
#define QV_FORM(form) R"("order": [], "symbols": {}, "forms": {"x": [)" form "]}, " QV_GOOD_RESIDUALS
// The empty relations list is needed, since its absence would already fail with "no relations".
// The argument lands inside the list brackets and may hold several procedures, as
// LaterProcedureFails does with a good one followed by a bad one.
#define QV_PROCEDURE(procedure) R"({"kinds": {}, "relations": [], "procedures": [)" procedure "]}"

// Rows with two faults fix the order of the checks: kinds, relations, then symbols, forms and
// residuals within a relation. KindsBeforeRelations has no relations, yet must report the
// dimension. Its list ["1", 2, "x"] skips the number, so "x" is the second exponent and is read,
// unlike the ninth string in the fixture. The 19 decimals of DimensionDecimalTooLong would need a
// denominator of 10^19, which no int64 holds.
const FailureCase kFailures[] = {
    {"EmptyObject", "{}", "no kinds"},
    {"KindsNotAnObject", R"({"kinds": [], "relations": []})", "no kinds"},
    {"DocumentNotAnObject", R"([{"kinds": {}}])", "no kinds"},
    {"KindsBeforeRelations", R"({"kinds": {"speed": {"dim": ["1", 2, "x"]}}})", "bad dimension of speed"},
    {"DimensionDecimalTooLong", R"({"kinds": {"k": {"dim": ["0.1234567890123456789"]}}, "relations": []})",
     "bad dimension of k"},
    {"NoRelationsDespiteProcedures", R"({"kinds": {}, "procedures": [{"key": "p"}]})", "no relations"},
    {"RelationsNotAList", R"({"kinds": {}, "relations": {}})", "no relations"},
    {"RelationNotAnObject", R"({"kinds": {}, "relations": [5]})", "no symbols"},
    {"NoSymbols", QV_RELATION(QV_GOOD_FORMS ", " QV_GOOD_RESIDUALS), "no symbols"},
    {"SymbolsNotAnObject", QV_RELATION(R"("symbols": [], )" QV_GOOD_FORMS ", " QV_GOOD_RESIDUALS), "no symbols"},
    {"OrderNameMissing", QV_RELATION(R"("order": ["y"], "symbols": {"x": {}}, )" QV_GOOD_FORMS), "no entry found for key"},
    {"DefaultWithoutValue", QV_RELATION(QV_SYMBOL_X(R"({"default": {"unit": "m"}})")), "r: bad default"},
    {"DefaultValueTrue", QV_DEFAULT("true"), "r: bad default"},
    {"DefaultValueNull", QV_DEFAULT("null"), "r: bad default"},
    {"DefaultValueList", QV_DEFAULT("[1]"), "r: bad default"},
    {"DefaultValueBlank", QV_DEFAULT(R"(" \t ")"), "cannot parse float from empty string"},
    {"DefaultValueEmpty", QV_DEFAULT(R"("")"), "cannot parse float from empty string"},
    {"DefaultValueWord", QV_DEFAULT(R"("abc")"), "invalid float literal"},
    {"DefaultValueUnderscore", QV_DEFAULT(R"("1_000")"), "invalid float literal"},
    {"DefaultValueLonePoint", QV_DEFAULT(R"(".")"), "invalid float literal"},
    {"DefaultValueBareExponent", QV_DEFAULT(R"("1e")"), "invalid float literal"},
    {"DefaultValueTwoSigns", QV_DEFAULT(R"("--1")"), "invalid float literal"},
    {"DefaultValueWithUnit", QV_DEFAULT(R"("2 m")"), "invalid float literal"},
    {"SymbolsBeforeForms", QV_RELATION(R"("order": ["x"], "symbols": {"x": {"default": {}}})"), "r: bad default"},
    {"NoForms", QV_RELATION(R"("order": [], "symbols": {}, )" QV_GOOD_RESIDUALS), "no forms"},
    {"FormsNotAnObject", QV_RELATION(R"("order": [], "symbols": {}, "forms": [], )" QV_GOOD_RESIDUALS), "no forms"},
    {"FormMemberNotAList", QV_RELATION(R"("order": [], "symbols": {}, "forms": {"x": {}}, )" QV_GOOD_RESIDUALS),
     "bad form"},
    {"FormWithoutForm", QV_RELATION(QV_FORM(R"({"terms": [], "bounded_terms": []})")),
     "an expression node must be an object"},
    {"FormNotAnObject", QV_RELATION(QV_FORM("3")), "an expression node must be an object"},
    {"FormWithoutTerms", QV_RELATION(QV_FORM(R"({"form": {"s": "x"}, "bounded_terms": []})")), "expected a list"},
    {"FormBoundedTermsNotAList", QV_RELATION(QV_FORM(R"({"form": {"s": "x"}, "terms": [], "bounded_terms": {}})")),
     "expected a list"},
    {"FormBadAlt", QV_RELATION(QV_FORM(R"({"alt": {"n": "1"}, "form": {"s": "x"}, "terms": [], "bounded_terms": []})")),
     "bad number"},
    {"FormBadVariant", QV_RELATION(QV_FORM(R"({"variants": [{"s": 1}], "form": {"s": "x"}, "terms": [], "bounded_terms": []})")),
     "bad symbol"},
    {"FormBadTerm", QV_RELATION(QV_FORM(R"({"form": {"s": "x"}, "terms": [{"k": "tau"}], "bounded_terms": []})")),
     "unknown constant tau"},
    {"FormsBeforeResiduals", QV_RELATION(R"("order": [], "symbols": {}, "forms": {"x": 1})"), "bad form"},
    {"NoResidualTerms", QV_RELATION(R"("order": [], "symbols": {}, )" QV_GOOD_FORMS R"(, "residual_bounded": [])"),
     "expected a list"},
    {"NoResidualBounded", QV_RELATION(R"("order": [], "symbols": {}, )" QV_GOOD_FORMS R"(, "residual_terms": [])"),
     "expected a list"},
    {"BadResidualTerm",
     QV_RELATION(R"("order": [], "symbols": {}, )" QV_GOOD_FORMS R"(, "residual_terms": [{}], "residual_bounded": [])"),
     "unknown expression node"},
    {"OutputExprNumber", QV_PROCEDURE(R"({"outputs": [{"symbol": "x", "expr": 5}]})"),
     "an expression node must be an object"},
    {"OutputExprBadFunction", QV_PROCEDURE(R"({"outputs": [{"expr": {"f": "sqrt", "a": [{"n": 1}]}}]})"),
     "unsupported function sqrt"},
    {"ConditionWithoutDiff", QV_PROCEDURE(R"({"conditions": [{"text": "x > 0", "op": ">"}]})"),
     "an expression node must be an object"},
    {"ConditionNotAnObject", QV_PROCEDURE(R"({"conditions": [1]})"), "an expression node must be an object"},
    {"EquationWithoutRhs", QV_PROCEDURE(R"({"equations": [{"lhs": {"s": "x"}}]})"),
     "an expression node must be an object"},
    {"EquationBadLhs", QV_PROCEDURE(R"({"equations": [{"lhs": {"^": [{"n": 2}]}, "rhs": {"s": "x"}}]})"), "bad power"},
    {"LaterProcedureFails", QV_PROCEDURE(R"({"key": "ok"}, {"outputs": [{"expr": []}]})"),
     "an expression node must be an object"},
};

#undef QV_RELATION
#undef QV_GOOD_FORMS
#undef QV_GOOD_RESIDUALS
#undef QV_SYMBOL_X
#undef QV_DEFAULT
#undef QV_FORM
#undef QV_PROCEDURE

TEST(PackLoad, EveryFailureText) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.name);
    // Parsing the row first separates a typing error in the table from a real loader failure,
    // since both would otherwise show up as a failed load.
    ASSERT_TRUE(json::json_parse(c.document)) << "the case's document must itself be JSON: " << c.document;
    std::expected<Pack, std::string> loaded = pack_load(c.document);
    // The assertion is fatal because calling error() on a result that holds a Pack is undefined
    // behaviour. It also ends the loop, so the rows after it are not run.
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), c.error);
  }
}

TEST(PackLoad, JsonSyntaxFaultCarriesItsPosition) {
  struct Case {
    const char* name;
    const char* document;
    const char* suffix;
  };
  // Lines and columns count from 1. In UnclosedObject the second line has 15 characters, so the
  // end of the text is column 16. In TrailingText the object closes at column 30 and the stray x
  // stands at 31.
  const Case cases[] = {
      {"UnclosedObject", "{\"kinds\": {},\n \"relations\": [", " at line 2 column 16"},
      {"TrailingText", "{\"kinds\": {}, \"relations\": []}x", " at line 1 column 31"},
      {"Empty", "", " at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::expected<Pack, std::string> loaded = pack_load(c.document);
    ASSERT_FALSE(loaded);
    // The expected message is taken from json_parse itself, so this checks that pack_load passes
    // it on unaltered. Only the position is spelled out in the table.
    EXPECT_EQ(loaded.error(), json::json_parse(c.document).error().message);
    EXPECT_TRUE(loaded.error().ends_with(c.suffix)) << loaded.error();
  }
}

// Kinds and relations are the only members these documents have to bring, and both may be empty.
// Missing procedures, or procedures that are no list, count as none. A list yields one procedure
// per element whatever its type, so [null, "p", {}] gives three.
TEST(PackLoad, MinimalDocumentsLoad) {
  struct Case {
    const char* name;
    const char* document;
    std::size_t procedures;
  };
  const Case cases[] = {
      {"NoProcedures", R"({"kinds": {}, "relations": []})", 0},
      {"ProceduresNotAList", R"({"kinds": {}, "relations": [], "procedures": {"key": "p"}})", 0},
      {"ProceduresWithNonObjects", R"({"kinds": {}, "relations": [], "procedures": [null, "p", {}]})", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::expected<Pack, std::string> loaded = pack_load(c.document);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->procedures.size(), c.procedures);
    EXPECT_TRUE(loaded->relations.empty() && loaded->kinds.empty() && loaded->labels.empty());
    EXPECT_TRUE(loaded->forms.empty());
    // Absent terms read as JSON null, not as an empty object, so callers have to expect both
    // shapes.
    EXPECT_TRUE(loaded->terms.is_null());
    EXPECT_EQ(loaded->model, "");
  }
}

}  // namespace
}  // namespace pack_load_test
}  // namespace qv::pack
