// Pasting into the capability form: clipboard text keeps the rows and cells of a copied matrix in
// the single-line value box, typed through the form in a GUI context that is never shown, and the
// pasted text computes as the matrix it was.
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <utility>

#include "app/screen_layout.hpp"
#include "app/widgets.hpp"
#include "compute/compute.hpp"
#include "math/math.hpp"

namespace qv::app {
namespace form_paste_test {
namespace {

TEST(PasteText, BreaksBecomeRowSeparatorsAndTabsBlanks) {
  struct Case {
    const char* name;
    std::string clipboard;
    std::string pasted;
  };
  const Case cases[] = {
      {"spreadsheet block", "1\t2\n3\t4", "1 2; 3 4"},
      {"spreadsheet block ending in a break", "1\t2\r\n3\t4\r\n", "1 2; 3 4"},
      {"old Mac breaks", "1 2\r3 4\r", "1 2; 3 4"},
      {"blank lines and padding are one separator", "  1 2 \n\n \t \n 3 4  \n", "1 2; 3 4"},
      {"one column", "1\n2\n3", "1; 2; 3"},
      {"one row of cells", "1\t2\t3", "1 2 3"},
      {"a single line keeps its blanks", " 2.5 ", " 2.5 "},
      {"a single number with its break", "7\n", "7"},
      {"a matrix written over lines keeps its punctuation", "[[1, 2],\n [3, 4]]", "[[1, 2], [3, 4]]"},
      {"bracketed rows over lines", "[1 2\n3 4\n]", "[1 2; 3 4 ]"},
      {"rows already separated", "1 2;\n3 4", "1 2; 3 4"},
      {"only breaks", "\n\r\n", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(app_paste_text(c.clipboard), c.pasted) << c.name;
}

// The fake clipboard the form reads; what a copy inside a box writes is kept to check it is passed on.
struct FakeClipboard {
  std::string text;
  std::string written;
};

const char* read_clipboard(void* data) { return static_cast<FakeClipboard*>(data)->text.c_str(); }
void write_clipboard(void* data, const char* text) { static_cast<FakeClipboard*>(data)->written = text; }

constexpr int kKeyV = 'V';
constexpr int kKeyC = 'C';
constexpr int kKeyA = 'A';

AppState make_state() {
  auto [tx, rx] = make_result_channel();
  return AppState(std::move(tx), std::move(rx), nullptr);
}

class FormPasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGuiIO& io = ImGui::GetIO();
    io.GetClipboardTextFn = &read_clipboard;
    io.SetClipboardTextFn = &write_clipboard;
    io.ClipboardUserData = &clipboard_;
    io.KeyMap[ImGuiKey_V] = kKeyV;
    io.KeyMap[ImGuiKey_C] = kKeyC;
    io.KeyMap[ImGuiKey_A] = kKeyA;

    screen_.key = "determinant";
    data::FormInput matrix;
    matrix.symbol = "A";
    matrix.label = "square matrix";
    matrix.kind_unit = "1";
    matrix.value_type = "matrix";
    screen_.request.key = "determinant";
    screen_.request.rows = {matrix};
    // Keys change between frames only: the toolkit checks the modifiers did not change inside one.
    ImGui::EndFrame();
  }
  void TearDown() override { ImGui::NewFrame(); }

  // One frame of the form card; focus puts the keyboard in the value box of A.
  void frame(bool focus) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(900.0f, 700.0f));
    ImGui::Begin("form paste test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    FrameRequests requests;
    const std::optional<std::string> missing = focus ? std::optional<std::string>("A") : std::nullopt;
    app_form_card(state_, screen_, kLightPalette, missing, requests);
    ImGui::End();
    ImGui::EndFrame();
  }

  // Ctrl with key held for one frame, then released.
  void shortcut(int key) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    io.KeysDown[key] = true;
    frame(false);
    io.KeyCtrl = false;
    io.KeysDown[key] = false;
    frame(false);
  }

  void focus_value_box() {
    for (int i = 0; i < 3; ++i) frame(i == 0);
  }

  std::string& value() { return screen_.request.rows[0].value_text; }

  math::HeadlessGui gui_;
  AppState state_ = make_state();
  CapabilityScreen screen_;
  FakeClipboard clipboard_;
};

TEST_F(FormPasteTest, ACopiedMatrixComputesAsTheMatrix) {
  clipboard_.text = "1\t2\n3\t4\n";
  focus_value_box();
  shortcut(kKeyV);
  EXPECT_EQ(value(), "1 2; 3 4");
  // The platform's clipboard is back once the box is drawn.
  EXPECT_EQ(ImGui::GetIO().ClipboardUserData, &clipboard_);

  const compute::ComputeResult result =
      compute::compute_request(compute::compute_installed_linear_algebra(), screen_.request);
  ASSERT_EQ(result.answer.outcome, "SOLVED") << result.answer.message;
  ASSERT_FALSE(result.answer.rows.empty());
  EXPECT_EQ(result.answer.rows[0].full.substr(0, 2), "-2");
}

TEST_F(FormPasteTest, ACopyInsideTheBoxReachesThePlatformClipboard) {
  value() = "[[5]]";
  focus_value_box();
  shortcut(kKeyA);
  shortcut(kKeyC);
  EXPECT_EQ(clipboard_.written, "[[5]]");
}

}  // namespace
}  // namespace form_paste_test
}  // namespace qv::app
