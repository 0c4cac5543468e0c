// Navigation and computations: opening a capability, the generation that makes late answers stale,
// Compute pressed twice, a worker that fails or cannot start, going Home, applying a routed reading
// to the form, and starting the restyle thread. Thread bodies are captured and run in the order a
// test chooses; one test runs a real worker thread.
#include "app/navigation.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>

#include "app/screen_layout.hpp"
#include "app_test_support.hpp"
#include "data/installed_model.hpp"

namespace qv::app {
namespace navigation_test {
namespace {

using testing::captured_bodies;
using testing::FakeGuiContext;
using testing::StarterScope;

// Drives the navigation functions on a test state whose thread starter stores bodies instead of
// running them, so a test decides when a worker finishes. A computation goes from
// app_open_capability or app_start_compute to a captured body, from there into the result channel,
// and onto the screen when app_take_messages drains it. Opening and computing both raise
// state.generation, and an answer carrying an older number is dropped. Running a body is therefore
// not enough to see its effect: the messages must be taken afterwards.
struct NavigationTest : ::testing::Test {
  // Declared first, so it is in place before the state is made and is destroyed after it.
  StarterScope starter{&testing::capture_body};
  std::shared_ptr<FakeGuiContext> gui = std::make_shared<FakeGuiContext>();
  AppState state = testing::make_test_state(gui);

  // Gives a reference into the open screen's form, so edits through it are what the next
  // computation reads. It needs an open capability screen. An unknown symbol fails the test and
  // yields a static row, which keeps the reference valid.
  data::FormInput& row(std::string_view symbol) {
    for (data::FormInput& input : state.capability()->request.rows)
      if (input.symbol == symbol) return input;
    ADD_FAILURE() << "no row " << symbol;
    static data::FormInput none;
    return none;
  }
  // Bodies stay in the list after they run, so an index keeps naming the same start. at() throws
  // if nothing was started at that index.
  void run_captured(std::size_t index) { captured_bodies().at(index)(); }
};

TEST_F(NavigationTest, OpeningSomethingNotInstalledLeavesTheScreen) {
  // Covers an unknown model, an id that differs in case, an unknown key and an empty key. All ask
  // for a computation, so the empty list of bodies below shows that the refusal comes before any
  // start.
  const std::pair<std::string_view, std::string_view> rejected[] = {
      {"physics", "determinant_2x2"}, {"Linear_algebra", "determinant_2x2"}, {"linear_algebra", "no_such_capability"},
      {"linear_algebra", ""}};
  for (const auto& [model_id, key] : rejected) {
    app_open_capability(state, model_id, key, true);
    EXPECT_TRUE(std::holds_alternative<HomeScreen>(state.screen)) << model_id << "/" << key;
  }
  EXPECT_EQ(state.generation, 0u);
  EXPECT_FALSE(state.reveal.has_value());
  EXPECT_TRUE(captured_bodies().empty());
}

TEST_F(NavigationTest, OpensACapabilityWithItsWorkedExample) {
  // Set beforehand so that the check below can see the opening clear it.
  state.routed_capability = ModelCapability{"linear_algebra", "adjugate"};
  state.dark = true;
  app_open_capability(state, "linear_algebra", "minor_cofactor", false);
  const CapabilityScreen* screen = state.capability();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->key, "minor_cofactor");
  EXPECT_EQ(screen->topic, "Determinants");
  EXPECT_FALSE(screen->title.empty());
  EXPECT_EQ(screen->model, &data::data_installed_linear_algebra());
  EXPECT_TRUE(screen->figures_dark);
  EXPECT_FALSE(screen->busy);
  // Later tests rely on these rows, A, i and j, of minor_cofactor.
  ASSERT_EQ(screen->request.rows.size(), 3u);
  EXPECT_EQ(screen->request.rows[0].symbol, "A");
  EXPECT_FALSE(screen->request.rows[0].value_text.empty()) << "the worked example fills the form";
  EXPECT_EQ(state.reveal, (ModelCapability{"linear_algebra", "minor_cofactor"}));
  EXPECT_FALSE(state.routed_capability.has_value());
  EXPECT_TRUE(state.scroll_to_top);
  EXPECT_EQ(state.generation, 1u) << "opening makes a running computation's answer stale";
  EXPECT_TRUE(captured_bodies().empty());

  app_open_capability(state, "linear_algebra", "matrix_trace", true);
  EXPECT_EQ(state.capability()->key, "matrix_trace");
  EXPECT_TRUE(state.capability()->busy);
  // Opening raises the number from 1 to 2 and the computation it starts raises it to 3, so an
  // opening that computes counts twice.
  EXPECT_EQ(state.generation, 3u);
  EXPECT_EQ(captured_bodies().size(), 1u);
}

TEST_F(NavigationTest, ComputeTwiceShowsOnlyTheSecondAnswer) {
  app_open_capability(state, "linear_algebra", "minor_cofactor", false);
  app_start_compute(state);
  row("i").value_text = "1";
  app_start_compute(state);
  ASSERT_EQ(captured_bodies().size(), 2u);
  // Taken before either body runs, so the rise of two below includes the worker whose answer is
  // dropped.
  const int repaints_before = gui->repaints.load();

  // Opening gave generation 1 and the two computations 2 and 3. This body carries 2 while the
  // state is at 3, so its answer is discarded and busy stays on for the second.
  run_captured(0);
  app_take_messages(state);
  EXPECT_TRUE(state.capability()->busy) << "the first answer is stale";
  EXPECT_FALSE(state.capability()->answer.has_value());

  run_captured(1);
  app_take_messages(state);
  const CapabilityScreen& screen = *state.capability();
  EXPECT_FALSE(screen.busy);
  ASSERT_TRUE(screen.answer.has_value());
  EXPECT_EQ(screen.answer->answer.outcome, "SOLVED") << screen.answer->answer.message;
  ASSERT_TRUE(screen.request_text.has_value());
  EXPECT_NE(screen.request_text->find(R"("i":"1")"), std::string::npos) << *screen.request_text;
  EXPECT_EQ(gui->repaints.load(), repaints_before + 2) << "each worker asks for a repaint";
}

TEST_F(NavigationTest, AnAnswerOfAnEarlierScreenNeverLandsOnANewOne) {
  app_open_capability(state, "linear_algebra", "minor_cofactor", true);
  app_open_capability(state, "linear_algebra", "matrix_trace", false);
  // This body belongs to minor_cofactor and carries generation 2; opening matrix_trace has since
  // moved the state to 3.
  run_captured(0);
  app_take_messages(state);
  EXPECT_EQ(state.capability()->key, "matrix_trace");
  EXPECT_FALSE(state.capability()->answer.has_value());
  EXPECT_FALSE(state.capability()->busy);

  app_start_compute(state);
  state.notice = Notice{.message = "kept", .closest = {}};
  state.route = Route{};
  app_go_home(state);
  // Index 1 is the computation of matrix_trace started just above. Its answer arrives on Home,
  // where no screen can take it.
  run_captured(1);
  app_take_messages(state);
  EXPECT_TRUE(std::holds_alternative<HomeScreen>(state.screen));
  EXPECT_FALSE(state.route.has_value());
  EXPECT_TRUE(state.notice.has_value()) << "going Home keeps the notice";
  // Reopening the same capability does not pick up the answer either: it was dropped.
  app_open_capability(state, "linear_algebra", "matrix_trace", false);
  app_take_messages(state);
  EXPECT_FALSE(state.capability()->answer.has_value());
}

TEST_F(NavigationTest, AWorkerThatCannotStartStillAnswers) {
  // Replaces the fixture's starter until the end of this test, so that starting a thread reports
  // failure.
  const StarterScope refusing(&testing::refuse_body);
  app_open_capability(state, "linear_algebra", "matrix_trace", true);
  EXPECT_GE(gui->repaints.load(), 1);
  // No body ran, yet an answer is waiting: the failed start sends an internal error through the
  // same channel. Without it busy would stay on, since nothing else would arrive to end it.
  app_take_messages(state);
  const CapabilityScreen& screen = *state.capability();
  EXPECT_FALSE(screen.busy);
  ASSERT_TRUE(screen.answer.has_value());
  EXPECT_EQ(screen.answer->answer.outcome, "INTERNAL_ERROR");
  EXPECT_FALSE(screen.answer->answer.message.empty());
}

// Two ways for a worker to fail while fetching its model: the error type for a model that does not
// build, and an ordinary exception. Both have to end as an answer, not leave the worker.
const la::Model& broken_model() { throw la::ModelBuildFailure(la::ModelBuildError{"the bundled model data is valid"}); }
const la::Model& failing_model() { throw std::runtime_error("disk on fire"); }
std::string_view no_document() { return {}; }

TEST_F(NavigationTest, AWorkerThatFailsInternallySendsAnInternalError) {
  static const data::InstalledModel kBroken{"linear_algebra", &broken_model, &no_document};
  static const data::InstalledModel kFailing{"linear_algebra", &failing_model, &no_document};
  const std::pair<const char*, const data::InstalledModel*> cases[] = {
      {"a pack that does not build", &kBroken}, {"an exception", &kFailing}, {"no model", nullptr}};
  CapabilityScreen screen;
  screen.key = "matrix_trace";
  state.screen = std::move(screen);
  for (const auto& [name, model] : cases) {
    // Set again for each case, because the answer of the case before cleared it.
    state.capability()->busy = true;
    // Built by hand, with the same generation as the state gets below, so that the answer is
    // accepted and the failure can be seen on the screen.
    ComputeJob job{.result_tx = state.result_tx, .request = {}, .model = model, .context = gui, .generation = 9, .dark = true};
    state.generation = 9;
    const int repaints_before = gui->repaints.load();
    // Called directly on the test's thread, so the message and the repaint request are both there
    // when it returns.
    compute_worker(std::move(job));
    EXPECT_EQ(gui->repaints.load(), repaints_before + 1) << name;
    app_take_messages(state);
    const CapabilityScreen& shown = *state.capability();
    EXPECT_FALSE(shown.busy) << name;
    ASSERT_TRUE(shown.answer.has_value()) << name;
    EXPECT_EQ(shown.answer->answer.outcome, "INTERNAL_ERROR") << name;
    EXPECT_FALSE(shown.answer->answer.message.empty()) << name;
  }
}

TEST_F(NavigationTest, ARealWorkerThreadAnswers) {
  const StarterScope real(&app_spawn_detached);
  app_open_capability(state, "linear_algebra", "determinant_2x2", true);
  // Takes messages repeatedly until busy ends, since the answer comes from another thread at an
  // unknown moment.
  ASSERT_TRUE(testing::take_messages_until(state, [&] { return !state.capability()->busy; }));
  ASSERT_TRUE(state.capability()->answer.has_value());
  EXPECT_EQ(state.capability()->answer->answer.outcome, "SOLVED") << state.capability()->answer->answer.message;
  EXPECT_TRUE(state.capability()->answer->solved);
  // The worker asks for the repaint after it sends the answer: it may come a while after it.
  EXPECT_TRUE(testing::wait_until([&] { return gui->repaints.load() >= 1; }));
}

TEST(SpawnDetached, RunsTheBodyOnADetachedThreadWithA64MiBStack) {
  std::atomic<bool> done{false};
  std::size_t stack_size = 0;
  // Keeps a value that is not the detached state if the attributes cannot be read, so the last
  // check then fails.
  int detach_state = -1;
  ASSERT_TRUE(app_spawn_detached([&] {
    pthread_attr_t attributes;
    // pthread_getattr_np is a GNU extension that reads the attributes of a running thread. It
    // fills the object with resources of its own, hence the destroy once both values are out.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &stack_size);
      pthread_attr_getdetachstate(&attributes, &detach_state);
      pthread_attr_destroy(&attributes);
    }
    // Stored last: once the test sees true, the plain writes to stack_size and detach_state above
    // are visible to it as well.
    done.store(true);
  }));
  ASSERT_TRUE(testing::wait_until([&] { return done.load(); }));
  // A lower bound of 67108864 bytes, as the system may give a thread more than was asked for.
  EXPECT_GE(stack_size, 64u * 1024u * 1024u);
  EXPECT_EQ(detach_state, PTHREAD_CREATE_DETACHED);
}

TEST_F(NavigationTest, ASubmittedQuestionThatIsNotReadLeavesANotice) {
  state.question = " \t ";
  // An empty route serves as a marker: a submission that was really read would remove it, as the
  // second one below does.
  state.route = Route{};
  app_submit_question(state);
  EXPECT_TRUE(state.route.has_value()) << "a blank question changes nothing";
  EXPECT_FALSE(state.notice.has_value());

  // Words of no capability: the reader reads nothing.
  state.question = "  what colour is the sky?  ";
  app_submit_question(state);
  EXPECT_FALSE(state.route.has_value());
  ASSERT_TRUE(state.notice.has_value());
  EXPECT_FALSE(state.notice->message.empty());
  EXPECT_TRUE(std::holds_alternative<HomeScreen>(state.screen));
  // The text stays in the ask box exactly as typed, with its outer blanks.
  EXPECT_EQ(state.question, "  what colour is the sky?  ");
}

// The notice and the route banner say which question they read: the ask box's text may have
// changed since (the next question being typed), and beside the reading of the last one it would
// name a question that was never read.
TEST_F(NavigationTest, AReadingShowsTheQuestionItWasReadFrom) {
  state.question = "  what colour is the sky?  ";
  app_submit_question(state);
  ASSERT_TRUE(state.notice.has_value());
  state.question = "determinant of [[1, 2], [3, 4]]";
  // The notice keeps the question it was made from, so the new text in the box does not change it.
  // The outer blanks are gone in the shown line.
  EXPECT_EQ(app_your_question_text(state.notice->question), "Your question: what colour is the sky?");
  app_submit_question(state);
  ASSERT_TRUE(state.route.has_value());
  state.question = "the rank of";
  EXPECT_EQ(app_your_question_text(state.route->question), "Your question: determinant of [[1, 2], [3, 4]]");
}

// Builds a stored reading. The key names the capability the question was read for, which may
// differ from the one a test then opens, and the tests turn on that difference.
Route reading(std::string_view key, std::vector<RouteInput> inputs, bool answered, std::vector<std::string> needs = {}) {
  Route route;
  route.row = SearchRow{std::string(key), "", "", "Linear Algebra", "linear_algebra", 0.0f};
  route.inputs = std::move(inputs);
  route.answered = answered;
  route.needs = std::move(needs);
  return route;
}

TEST_F(NavigationTest, AppliesARoutedReadingToTheForm) {
  const RouteInput a{"A", "[[2, 1], [4, 3]]", ""};
  const RouteInput i{"i", "1", ""};
  const RouteInput j{"j", "2", ""};
  struct Case {
    const char* name;
    Route route;
    bool computes;
    std::optional<std::string> missing;
    std::vector<std::string> values;  // A, i, j after applying; "=" keeps the worked example's
  };
  // For its own capability, unread rows are emptied, even when nothing was read. For another one,
  // a reading that matches no row leaves the worked example and computes it; one that matches some
  // rows empties the others. There the answered flag does not decide: with every row filled it
  // computes although the flag is false. Needs of {"j", "i"} report "j", though i comes earlier in
  // the form; without needs the first blank row is reported.
  const Case cases[] = {
      {"the question's own capability, read completely", reading("minor_cofactor", {a, i, j}, true), true, {},
       {a.value, "1", "2"}},
      {"own capability, a value missing, the reader names it", reading("minor_cofactor", {a}, false, {"j", "i"}), false,
       "j", {a.value, "", ""}},
      {"own capability, a value missing, the first blank row", reading("minor_cofactor", {a, j}, false), false, "i",
       {a.value, "", "2"}},
      {"own capability read with nothing: every row emptied", reading("minor_cofactor", {}, false), false, "A",
       {"", "", ""}},
      {"another capability reading none of its rows: the worked example",
       reading("determinant", {{"B", "[[1]]", ""}}, false), true, {}, {"=", "=", "="}},
      {"another capability with a row left blank", reading("determinant", {a}, true), false, "i", {a.value, "", ""}},
      {"another capability with every row read", reading("determinant", {a, i, j}, false), true, {},
       {a.value, "1", "2"}},
  };
  for (const Case& c : cases) {
    // The state is shared by all cases, so the bodies are cleared to make the count per case.
    captured_bodies().clear();
    // A leftover value that the cases which do not compute must replace with the row they lack.
    state.missing_input = "stale";
    state.route = c.route;
    app_apply_routed_question(state, "linear_algebra", "minor_cofactor");
    ASSERT_NE(state.capability(), nullptr) << c.name;
    EXPECT_EQ(state.routed_capability, (ModelCapability{"linear_algebra", "minor_cofactor"})) << c.name;
    EXPECT_EQ(captured_bodies().size(), c.computes ? 1u : 0u) << c.name;
    EXPECT_EQ(state.capability()->busy, c.computes) << c.name;
    if (!c.computes) {
      EXPECT_EQ(state.missing_input, c.missing) << c.name;
    }
    const char* symbols[] = {"A", "i", "j"};
    for (int k = 0; k < 3; ++k) {
      const data::FormInput& input = row(symbols[k]);
      const std::string expected = c.values[k] == "=" ? input.example_value : c.values[k];
      EXPECT_EQ(input.value_text, expected) << c.name << ", row " << symbols[k];
    }
  }
}

TEST_F(NavigationTest, ARoutedReadingWithoutARouteOrForAnUnknownKey) {
  app_apply_routed_question(state, "linear_algebra", "matrix_trace");
  ASSERT_NE(state.capability(), nullptr);
  EXPECT_TRUE(state.capability()->busy) << "without a stored route the worked example is computed";

  // The reading has a value for A, and the open matrix_trace form has a row A too. Filling the
  // form although the opening was refused would put [[4]] into the wrong capability.
  state.route = reading("no_such_capability", {{"A", "[[4]]", ""}}, true);
  app_apply_routed_question(state, "linear_algebra", "no_such_capability");
  EXPECT_EQ(state.capability()->key, "matrix_trace");
  EXPECT_NE(row("A").value_text, "[[4]]") << "the reading does not fall on the screen left open";
}

// Value and unit start with marker texts, so a row that was left alone can be told from one that
// was filled or emptied.
data::FormInput form_row(std::string symbol, std::string kind_unit, bool required = true) {
  data::FormInput input;
  input.symbol = std::move(symbol);
  input.kind_unit = std::move(kind_unit);
  input.value_text = "example";
  input.unit_text = "example unit";
  input.required = required;
  return input;
}

TEST(FillRoutedForm, CopiesUnitsOnlyForRowsWithARealUnit) {
  data::ComputeRequest request;
  request.rows = {form_row("m", "kg"), form_row("n", ""), form_row("k", "1"), form_row("F", "N"),
                  form_row("x", "m", false)};
  request.is_relation = true;
  Route route;
  // The route has no x and names F as the target. m, n and k are filled, which gives the count of
  // 3. The target F keeps its marker instead of 9, and x is emptied. Of the filled rows m alone
  // takes the unit read, since n has no unit and k has "1".
  route.inputs = {{"m", "3", "g"}, {"n", "4", "kg"}, {"k", "5", "m"}, {"F", "9", "N"}};
  route.target = "F";
  EXPECT_EQ(app_fill_routed_form(request, route), 3u);
  EXPECT_EQ(request.target, "F") << "a form with a choice of target takes the reading's";
  const std::pair<std::string, std::string> expected[] = {
      {"3", "g"}, {"4", "example unit"}, {"5", "example unit"}, {"example", "example unit"}, {"", "example unit"}};
  for (std::size_t k = 0; k < request.rows.size(); ++k)
    EXPECT_EQ(std::make_pair(request.rows[k].value_text, request.rows[k].unit_text), expected[k])
        << request.rows[k].symbol;
  EXPECT_EQ(app_first_blank_input(request), nullptr) << "an optional blank row is not missing";
  // A space and a no-break space together still count as blank. Row n is required, so it is
  // reported now.
  request.rows[1].value_text = " \u00a0";
  ASSERT_NE(app_first_blank_input(request), nullptr);
  EXPECT_EQ(app_first_blank_input(request)->symbol, "n");

  // is_relation is not set here, so the same route with target F leaves this request without a
  // target.
  data::ComputeRequest procedure;
  procedure.rows = {form_row("F", "N")};
  app_fill_routed_form(procedure, route);
  EXPECT_FALSE(procedure.target.has_value()) << "a procedure offers no choice of target";
}

TEST_F(NavigationTest, TheThemeSwitchRestylesOnlyFiguresOfTheOtherTheme) {
  EXPECT_FALSE(app_start_restyle(state)) << "Home";
  app_open_capability(state, "linear_algebra", "matrix_trace", false);
  EXPECT_FALSE(app_start_restyle(state)) << "no figures";
  // A grey square that the dark theme lightens, and a figure drawn before whose text no longer parses.
  compute::FigureImage grey = testing::figure("plot", true);
  grey.svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2" height="1"><rect width="2" height="1" fill="#8a8794"/></svg>)";
  compute::FigureImage broken = testing::figure("broken", true);
  broken.svg = "<svg";
  // Holds the light image beyond the restyle, so that it can be compared with the new one and seen
  // to be unchanged.
  const std::shared_ptr<const compute::FigureRaster> light_image = grey.image;
  state.capability()->figures.push_back(ShownFigure{.figure = grey, .texture = nullptr});
  state.capability()->figures.push_back(ShownFigure{.figure = broken, .texture = nullptr});
  state.capability()->figures_dark = false;
  EXPECT_FALSE(app_start_restyle(state)) << "already drawn for this theme";
  EXPECT_TRUE(captured_bodies().empty());

  // The theme now differs from figures_dark, which is what lets the restyle start.
  state.dark = true;
  ASSERT_TRUE(app_start_restyle(state));
  ASSERT_EQ(captured_bodies().size(), 1u);
  run_captured(0);
  app_take_messages(state);
  const CapabilityScreen& screen = *state.capability();
  EXPECT_TRUE(screen.figures_dark);
  ASSERT_EQ(screen.figures.size(), 2u);
  EXPECT_EQ(screen.figures[0].figure.slug, "plot");
  // Drawn again at scale 2 in a new holder; the light image the screen had is left untouched.
  const std::shared_ptr<const compute::FigureRaster> dark_image = screen.figures[0].figure.image;
  ASSERT_NE(dark_image, nullptr);
  EXPECT_NE(dark_image, light_image);
  // The drawing is 2 by 1, so scale 2 gives 4 by 2 pixels.
  EXPECT_EQ(dark_image->width, 4u);
  EXPECT_EQ(dark_image->height, 2u);
  // The first four bytes are the first pixel's red, green, blue and alpha; they differ from the
  // fill #8a8794 because the dark theme recoloured it.
  EXPECT_EQ(std::vector<std::uint8_t>(dark_image->rgba.begin(), dark_image->rgba.begin() + 4),
            (std::vector<std::uint8_t>{0xa1, 0x9e, 0xac, 0xff}));
  EXPECT_EQ(light_image->width, 2u);
  EXPECT_NE(screen.figures[0].texture, nullptr);
  // The figure that no longer draws comes back without an image and without a texture.
  EXPECT_EQ(screen.figures[1].figure.slug, "broken");
  EXPECT_EQ(screen.figures[1].figure.image, nullptr);
  EXPECT_EQ(screen.figures[1].texture, nullptr);

  const StarterScope refusing(&testing::refuse_body);
  // The figures are now drawn dark and the theme is light, so there is work to do, and the false
  // comes from the thread that could not start.
  state.dark = false;
  EXPECT_FALSE(app_start_restyle(state));
}

// The window closed while the restyle thread ran: its send is refused, the figures are dropped with
// the message and the thread still asks for its repaint and ends.
TEST(RestyleFigures, AClosedWindowDropsTheRestyledFigures) {
  auto gui = std::make_shared<FakeGuiContext>();
  // Kept in an optional so that the receiving end can be destroyed at a chosen point while the
  // copied sender lives on.
  auto channel = std::make_optional(make_result_channel());
  ResultSender sender = channel->first;
  channel.reset();  // the receiving end is gone
  compute::FigureImage figure = testing::figure("plot", false);
  figure.svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"/>)";
  app_restyle_figures(RestyleJob{.figures = {figure}, .result_tx = sender, .context = gui, .generation = 1, .dark = true});
  EXPECT_EQ(gui->repaints.load(), 1);
  // A second send through the same sender confirms that the closed channel refuses messages and
  // does not queue them.
  EXPECT_FALSE(sender.send(RestyledFiguresMessage{}));
}

}  // namespace
}  // namespace navigation_test
}  // namespace qv::app
