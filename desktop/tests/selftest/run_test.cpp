// The self-test's worker body and threads over fake operations (a form that is missing, a
// computation that throws, an unsolved answer, figures with and without images), the failure
// report, the question and equation tallies, and one whole run of the installed model.
#include "selftest/run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "selftest/worker.hpp"

namespace qv::selftest {
namespace run_test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// The compute and figure operations below ignore the model they are given, so a worker that tried
// to build one would end in this exception.
const la::Model& no_model() { throw std::logic_error("the fakes never build a model"); }
std::string_view no_document() { return {}; }

// The position here is the model_index a report carries: 0 is linear_algebra, 1 is statistics. The
// ids must equal those of the index rows in FakeRuns, or the models run with no capability.
const data::InstalledModel kModels[] = {{"linear_algebra", &no_model, &no_document},
                                        {"statistics", &no_model, &no_document}};

// Puts the first two keys under one topic and the rest under another. Five keys split into two and
// three, so a worker that read just the first topic would miss three; a single key leaves the
// second topic empty.
data::IndexModel index_row(std::string id, std::vector<std::string> keys) {
  data::IndexModel row;
  row.id = std::move(id);
  row.topics.push_back({"First", {}});
  row.topics.push_back({"Second", {}});
  for (std::size_t k = 0; k < keys.size(); ++k)
    row.topics[k < 2 ? 0 : 1].caps.push_back({keys[k], "title", "procedure"});
  return row;
}

// Each key's name says how its run ends.
struct FakeRuns {
  std::vector<data::IndexModel> index{
      index_row("linear_algebra", {"drawn", "no_form", "crashes", "unsolved", "explained"}),
      index_row("statistics", {"drawn"})};
  int figure_requests = 0;

  // The result points at this object's index and its figures operation holds this object, so the
  // FakeRuns must outlive every use of it. The models argument takes that many entries from the
  // front of kModels and must not exceed two.
  SelftestSources sources(std::size_t models) {
    return SelftestSources{
        .models = std::span(kModels, models),
        .index = &index,
        .example_inputs = [](std::string_view key) -> std::optional<data::ComputeRequest> {
          // No request stands for a capability whose form is missing; the worker lists it as not
          // answered, not as crashed.
          if (key == "no_form") return std::nullopt;
          // The text given here has to come out again through the failure report, while the crash
          // list holds just the model and key.
          if (key == "crashes") throw la::ModelBuildFailure(la::ModelBuildError{"broken pack"});
          data::ComputeRequest request;
          request.key = std::string(key);
          return request;
        },
        .compute = [](const data::InstalledModel&, const data::ComputeRequest& request) {
          compute::ComputeResult result;
          result.solved = request.key != "unsolved";
          result.answer.outcome = result.solved ? "SOLVED" : "INVALID_INPUT";
          result.answer.message = result.solved ? "" : "A must be square";
          if (request.key == "explained") result.answer.explanation = "because";
          // The key travels on as the request text, which is all the figures operation has to
          // choose its result by.
          result.request_text = request.key;
          return result;
        },
        .figures = [this](const data::InstalledModel&, std::string_view request_text) {
          // Counted before the text is looked at, so a request that gets no figures counts too.
          ++figure_requests;
          std::vector<compute::FigureImage> figures;
          if (request_text != "drawn") return figures;
          // One figure with an image and one whose image pointer stays null: both count as
          // figures, and the second is also listed as not drawn, by its slug.
          figures.resize(2);
          figures[0].slug = "plot";
          figures[0].image = std::make_shared<const compute::FigureRaster>();
          figures[1].slug = "blank";
          return figures;
        },
    };
  }
};

std::vector<std::string> g_failures;
void record_failure(std::string_view label, std::string_view what) {
  g_failures.push_back(std::string(label) + " | " + std::string(what));
}

// Installs a failure report for the length of a scope. The destructor puts the earlier one back
// even when an ASSERT leaves the test early, so no hook leaks into the next test.
class FailureReportScope {
 public:
  explicit FailureReportScope(FailureReport report) : previous_(selftest_set_failure_report(report)) {
    g_failures.clear();
  }
  ~FailureReportScope() { selftest_set_failure_report(previous_); }

 private:
  FailureReport previous_;
};

// The five keys must add up: drawn and explained are solved, no_form and unsolved are not
// answered, crashes is crashed, so 2 + 2 + 1 = 5. The crash sits in the middle of the list, which
// shows that the keys after it still run.
TEST(SelftestWorker, TalliesEveryWayACapabilityRunEnds) {
  const FailureReportScope recording(&record_failure);
  FakeRuns fakes;
  SelftestShared shared;
  selftest_run_capability(shared, fakes.sources(1));

  ASSERT_EQ(shared.reports.size(), 1u);
  const ModelReport& report = shared.reports[0];
  EXPECT_EQ(report.model_index, 0u);
  EXPECT_EQ(report.capabilities, 5u);
  EXPECT_EQ(report.solved, 2u);
  EXPECT_EQ(report.explained, 1u);
  EXPECT_EQ(report.not_answered, (std::vector<std::string>{"linear_algebra/no_form: not in the model's data",
                                                           "linear_algebra/unsolved: INVALID_INPUT A must be square"}));
  EXPECT_EQ(report.crashed, (std::vector<std::string>{"linear_algebra/crashes"}));
  EXPECT_EQ(report.figures, 2u);
  EXPECT_EQ(report.capabilities_with_figures, 1u);
  EXPECT_EQ(report.figures_not_drawn, (std::vector<std::string>{"linear_algebra/drawn#blank"}));
  // The two requests come from drawn and explained; the second returns no figures, so one
  // capability is counted as having them.
  EXPECT_EQ(fakes.figure_requests, 2) << "figures are asked for solved answers only";
  EXPECT_EQ(g_failures, (std::vector<std::string>{"linear_algebra/crashes | broken pack"}));
  // The counter moves on with each claim, also a failed one: model 0 is claimed, then 1 is past
  // the end, which leaves 2.
  EXPECT_EQ(shared.next_model.load(), 2u) << "one claim for the model, one that finds none";
}

TEST(SelftestWorker, EightThreadsShareTheModelsOneReportEach) {
  // The crashing key runs here too, and the default report would write it to standard error.
  const FailureReportScope quiet(&selftest_quiet_hook);
  FakeRuns fakes;
  for (std::size_t models : {1u, 2u}) {
    SelftestShared shared;
    ASSERT_TRUE(selftest_run_threads(shared, fakes.sources(models), 8).has_value());
    ASSERT_EQ(shared.reports.size(), models);
    // With two models and eight threads that is two claims that find a model and eight that do
    // not, so 10.
    EXPECT_EQ(shared.next_model.load(), models + 8) << "every thread ends after one claim that finds no model";
    // Threads may finish in either order, so the expected count is chosen by the report's
    // model_index and not by its position.
    for (const ModelReport& report : shared.reports)
      EXPECT_EQ(report.capabilities, report.model_index == 0 ? 5u : 1u);
  }
}

// A missing index row still yields a report, with zero capabilities, so the model is not silently
// left out of the results.
TEST(SelftestWorker, AModelWithoutAnIndexRowIsTestedWithNoCapability) {
  FakeRuns fakes;
  fakes.index.clear();
  SelftestShared shared;
  selftest_run_capability(shared, fakes.sources(1));
  ASSERT_EQ(shared.reports.size(), 1u);
  EXPECT_EQ(shared.reports[0].capabilities, 0u);
  EXPECT_TRUE(shared.reports[0].slowest.empty());
}

TEST(SelftestWorker, WritesAStartLinePerModelOnlyWhenVerbose) {
  FakeRuns fakes;
  for (bool verbose : {false, true}) {
    SelftestShared shared;
    shared.verbose = verbose;
    // Standard error is compared whole, so the line for the crashing key must be kept out of it.
    const FailureReportScope quiet(&selftest_quiet_hook);
    CaptureStderr();
    selftest_run_capability(shared, fakes.sources(2));
    EXPECT_EQ(GetCapturedStderr(), verbose ? "start linear_algebra\nstart statistics\n" : "") << verbose;
  }
}

// One capture spans both calls, so the exact match shows that the quiet hook added nothing.
TEST(SelftestFailureReport, DefaultWritesTheLabelAndQuietWritesNothing) {
  CaptureStderr();
  selftest_default_failure_report("linear_algebra/adjugate", "out of memory");
  selftest_quiet_hook("linear_algebra/adjugate", "out of memory");
  EXPECT_EQ(GetCapturedStderr(), "internal failure in linear_algebra/adjugate: out of memory\n");
}

// The fake router gives each question a different end: own is the first reading, listed is just an
// alternative, unread gets a notice instead of a route. The fourth record has an empty question
// and must not reach the router.
TEST(SelftestAskTally, CountsOwnReadingsAndOwnAmongTheAlternatives) {
  data::ModelDocument document;
  document.caps["own"].question = "q own";
  document.caps["listed"].question = "q listed";
  document.caps["unread"].question = "q unread";
  document.caps["silent"].question = "";
  std::vector<std::string> asked;
  const SelftestRouter route = [&](std::string_view question) -> app::RouteResult {
    asked.emplace_back(question);
    app::Route read;
    read.row.model_id = "linear_algebra";
    if (question == "q own") read.row.key = "own";
    if (question == "q listed") {
      read.row.key = "other";
      read.alternatives.push_back(app::SearchRow{"listed", "", "", "", "linear_algebra", 0.0f});
    }
    if (question == "q unread") return app::Notice{};
    return read;
  };
  const AskTally tally = selftest_ask_tally("linear_algebra", document, route);
  EXPECT_EQ(asked.size(), 3u) << "a record without a question is not asked";
  EXPECT_EQ(tally.example_questions, 3u);
  EXPECT_EQ(tally.read_as_own_capability, 1u);
  // A first reading counts here as well as an alternative, so own and listed make 2, while unread
  // adds to neither count.
  EXPECT_EQ(tally.own_in_top6, 2u);
}

json::JsonValue tree(std::string_view text) { return json::json_parse(text).value(); }

// Three records count as formulas: good and broken by their math trees, text_only by its equation
// text. Just good is typeset; text_only has no tree to check, so it is no failure either.
TEST(SelftestMathTally, ChecksMathAndConditionTreesAndCountsFormulas) {
  data::ModelDocument document;
  data::CapData& good = document.caps["good"];
  good.math = tree(R"(["i", "x"])");
  good.conditions = {json::JsonValue::string("x > 0"), json::JsonValue::string("y > 0"),
                     json::JsonValue::string("z")};
  // The trees pair with the conditions by position. The first is valid, the second condition has
  // no tree and is merely counted, and the third has an unknown node, which makes a failure marked
  // as a condition.
  good.cond_math = {tree(R"(["n", "1"])"), std::nullopt, tree(R"(["zz", 1])")};
  document.caps["text_only"].eq = {data::EqRun{"x = 1", 0}};
  document.caps["broken"].math = tree(R"(["zz", 1])");
  document.caps["plain"].purpose = "no formula at all";

  const MathTally tally = selftest_math_tally("linear_algebra", document);
  EXPECT_EQ(tally.formulas, 3u);
  EXPECT_EQ(tally.typeset, 1u);
  EXPECT_EQ(tally.conditions, 3u);
  EXPECT_EQ(tally.conditions_with_typeset_math, 1u);
  ASSERT_EQ(tally.failures.size(), 2u);
  std::vector<std::string> failures = tally.failures;
  std::ranges::sort(failures);  // the document's map has no fixed order
  EXPECT_EQ(failures[0], "linear_algebra/broken: unknown node zz with 1 arguments");
  EXPECT_EQ(failures[1], "linear_algebra/good (condition): unknown node zz with 1 arguments");
}

TEST(RunSelftest, TheInstalledModelPasses) {
  // A value left in the environment could turn on the start lines and break the check that
  // standard error is empty.
  unsetenv("QELVON_SELFTEST_VERBOSE");
  CaptureStdout();
  CaptureStderr();
  const int status = run_selftest();
  // Both captures end before the first check, so that the message of a failed check is not
  // swallowed by them.
  const std::string out = GetCapturedStdout();
  const std::string err = GetCapturedStderr();
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(out.starts_with("QELVON Linear Algebra 1.2.0 self-test: 1 models\n")) << out;
  // The leading newline requires the tally to start a line of its own; its numbers are left open
  // because they depend on the installed model.
  EXPECT_NE(out.find("\nASK example_questions="), std::string::npos) << out;
  EXPECT_NE(out.find("\nMATH formulas="), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("=> PASS\n")) << out;
  EXPECT_EQ(err, "") << "nothing reaches standard error when not verbose";
}

}  // namespace
}  // namespace run_test
}  // namespace qv::selftest
