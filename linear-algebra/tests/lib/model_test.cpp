// The once-only building of the model: one building under many threads, retry after a failed one,
// and the installed model's dispatcher and procedures.
#include "lib/model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "installed_pack/installed_pack.hpp"
#include "lib/dispatch.hpp"

namespace qv::la {
namespace model_test {
namespace {

// Checks that the model is built at most once on success and that a failed build is not kept.
// Local cells are given counting builders, so the tests can compare the number of builds with the
// number of calls, while the last tests use the process-wide installed model. Concurrent tests
// share one helper that releases all threads together and joins them before results are read.
constexpr int kThreads = 16;

// Starts kThreads threads at the same moment, each calling `body(i)`.
template <typename Body>
void run_together(Body body) {
  std::barrier start(kThreads);
  // Declared after the barrier so it is destroyed first: the jthread destructors join here, while
  // `start` and `body` are still alive. When run_together returns, every body has finished, so
  // callers can read their results without locks.
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      body(i);
    });
  }
}

TEST(ModelCell, BuildsOnceUnderManyThreads) {
  std::atomic<int> builds = 0;
  ModelCell cell([&] {
    ++builds;
    // Long enough that the other threads arrive while this one is still building.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return la_build_model_from(installed_pack_text());
  });
  std::vector<const Model*> seen(kThreads, nullptr);
  run_together([&](int i) {
    auto model = cell.get();
    ASSERT_TRUE(model.has_value());
    // Each thread writes only its own element, so the vector needs no lock. A failed ASSERT above
    // leaves only this lambda, and the slot stays null.
    seen[i] = &model->get();
  });
  EXPECT_EQ(builds.load(), 1);
  EXPECT_TRUE(cell.built());
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](const Model* m) { return m == seen[0]; }));
  EXPECT_EQ(&cell.get()->get(), seen[0]);
  // The extra get() above must hand back the stored model, so the count is still 1.
  EXPECT_EQ(builds.load(), 1);
}

TEST(ModelCell, FailedBuildingIsRetriedByTheNextCaller) {
  std::atomic<int> builds = 0;
  ModelCell cell([&] {
    ++builds;
    // The object is never closed, so every build fails in the reader.
    return la_build_model_from("{\"model\": \"m\"\n");
  });
  auto first = cell.get();
  ASSERT_FALSE(first.has_value());
  EXPECT_TRUE(first.error().message.starts_with("the bundled model data is valid: \""));
  EXPECT_FALSE(cell.built());
  auto second = cell.get();
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message, first.error().message);
  EXPECT_EQ(builds.load(), 2);
}

TEST(ModelCell, EveryWaiterRetriesAFailedBuilding) {
  std::atomic<int> builds = 0;
  ModelCell cell([&] {
    ++builds;
    return la_build_model_from("[");
  });
  std::atomic<int> failures = 0;
  run_together([&](int) {
    if (!cell.get().has_value()) ++failures;
  });
  EXPECT_EQ(failures.load(), kThreads);
  // With 16 callers, 16 builds show that no waiter was handed another thread's failure.
  EXPECT_EQ(builds.load(), kThreads);
}

TEST(ModelBuild, BrokenPackGivesTheQuotedReaderError) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view message;
  };
  // "[" is one character long, so the input ends at column 2; "{}" is complete JSON and fails
  // later, on its content.
  const Case cases[] = {
      {"not JSON to the end", "[", R"(the bundled model data is valid: "unexpected end of input at line 1 column 2")"},
      {"no kinds", "{}", R"(the bundled model data is valid: "no kinds")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto built = la_build_model_from(c.text);
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().message, c.message);
    EXPECT_STREQ(ModelBuildFailure(built.error()).what(), std::string(c.message).c_str());
  }
}

TEST(InstalledModel, SixteenThreadsReceiveTheSameModel) {
  std::vector<const Model*> seen(kThreads, nullptr);
  run_together([&](int i) { seen[i] = &la_get_model(); });
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](const Model* m) { return m == seen[0]; }));
  // Initialising after the model exists must not replace it, or references already handed out
  // would differ from later ones.
  la_init_model();
  EXPECT_EQ(&la_get_model(), seen[0]);
  auto tried = la_try_get_model();
  ASSERT_TRUE(tried.has_value());
  EXPECT_EQ(&tried->get(), seen[0]);
}

using NativeFnPointer = pack::NativeResult (*)(std::string_view, const pack::InputMap&);

TEST(InstalledModel, NativeComputeIsTheDispatcherAndRowsMatchThePack) {
  const Model& model = la_get_model();
  // target() gives null unless the stored callable has exactly this pointer type, so
  // NativeFnPointer must match the signature of la_dispatch.
  const NativeFnPointer* native = model.native_compute.target<NativeFnPointer>();
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(*native, &la_dispatch);
  EXPECT_EQ(model.model, "linear_algebra");
  // Every row is a procedure of the pack, with the pack's declared inputs in declaration order.
  for (const DispatchRow& row : la_dispatch_table()) {
    SCOPED_TRACE(row.key);
    auto procedure = std::find_if(model.procedures.begin(), model.procedures.end(),
                                  [&](const pack::Procedure& p) { return p.key == row.key; });
    ASSERT_NE(procedure, model.procedures.end());
    // Equal sizes are asserted first because the loop indexes both lists by position.
    ASSERT_EQ(procedure->inputs.size(), row.inputs.size());
    for (std::size_t i = 0; i < row.inputs.size(); ++i) {
      EXPECT_EQ(procedure->inputs[i].symbol, row.inputs[i]);
      EXPECT_TRUE(procedure->inputs[i].required);
    }
  }
}

}  // namespace
}  // namespace model_test
}  // namespace qv::la
