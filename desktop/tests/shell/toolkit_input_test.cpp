// A frame's share of the input written into the toolkit's input state, read back through the
// toolkit's own frames.
#include "shell/toolkit_input.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <vector>

namespace qv::shell {
namespace toolkit_input_test {
namespace {

// A toolkit context of its own, with the atlas built so that its frames can start.
class ToolkitFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800.0f, 600.0f);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    input_.emplace();
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // One frame of the given length with the events; whether BackSpace read as pressed in it.
  bool backspace_pressed(const std::vector<InputEvent>& events, float seconds) {
    ImGui::GetIO().DeltaTime = seconds;
    apply(events);
    ImGui::NewFrame();
    const bool pressed = ImGui::IsKeyPressed(GLFW_KEY_BACKSPACE, true);
    ImGui::EndFrame();
    return pressed;
  }

  void apply(const std::vector<InputEvent>& events) { input_->apply(events); }

  ImGuiContext* context_ = nullptr;
  std::optional<ToolkitInput> input_;  // made once the context exists
};

TEST_F(ToolkitFrames, AHeldKeyRepeatsOnlyByTheWindowSystemsRepeats) {
  const InputEvent down = InputEvent::key(GLFW_KEY_BACKSPACE, 22, GLFW_PRESS, 0);
  const InputEvent again = InputEvent::key(GLFW_KEY_BACKSPACE, 22, GLFW_REPEAT, 0);
  const InputEvent up = InputEvent::key(GLFW_KEY_BACKSPACE, 22, GLFW_RELEASE, 0);
  EXPECT_TRUE(backspace_pressed({down}, 0.016f));
  EXPECT_FALSE(backspace_pressed({}, 2.0f)) << "two seconds held in one slow frame are not a repeat";
  EXPECT_FALSE(backspace_pressed({}, 0.016f));
  EXPECT_TRUE(backspace_pressed({again}, 0.016f));
  EXPECT_FALSE(backspace_pressed({}, 0.016f)) << "one repeat, one press";
  EXPECT_TRUE(backspace_pressed({again}, 0.5f));
  EXPECT_FALSE(backspace_pressed({up}, 0.016f));
  EXPECT_FALSE(backspace_pressed({again}, 0.016f)) << "a repeat of a key not held is nothing";
}

TEST_F(ToolkitFrames, WritesModifiersCharactersThePointerAndTheWheel) {
  ImGuiIO& io = ImGui::GetIO();
  apply({InputEvent::key(GLFW_KEY_LEFT_CONTROL, 37, GLFW_PRESS, 0), InputEvent::character('7'),
                InputEvent::move(120.0, 45.0), InputEvent::wheel(0.0, -2.0),
                InputEvent::button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0)});
  EXPECT_TRUE(io.KeyCtrl);
  EXPECT_FALSE(io.KeyShift);
  ASSERT_EQ(io.InputQueueCharacters.Size, 1);
  EXPECT_EQ(io.InputQueueCharacters[0], '7');
  EXPECT_EQ(io.MousePos.x, 120.0f);
  EXPECT_EQ(io.MousePos.y, 45.0f);
  EXPECT_EQ(io.MouseWheel, -2.0f);
  EXPECT_TRUE(io.MouseDown[0]);

  // The platform backend overwrites the mouse's state each frame; the queue's state is written again.
  io.MouseDown[0] = false;
  io.MousePos = ImVec2(0.0f, 0.0f);
  apply({InputEvent::key(GLFW_KEY_LEFT_CONTROL, 37, GLFW_RELEASE, 0)});
  EXPECT_FALSE(io.KeyCtrl);
  EXPECT_TRUE(io.MouseDown[0]);
  EXPECT_EQ(io.MousePos.x, 120.0f);

  apply({InputEvent::button(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0), InputEvent::leave()});
  EXPECT_FALSE(io.MouseDown[0]);
  EXPECT_FALSE(ImGui::IsMousePosValid(&io.MousePos));
}

TEST_F(ToolkitFrames, KeepsTheShortcutsFromTheToolkit) {
  ImGuiIO& io = ImGui::GetIO();
  apply({InputEvent::key(GLFW_KEY_K, 45, GLFW_PRESS, GLFW_MOD_CONTROL),
                InputEvent::key(GLFW_KEY_ENTER, 36, GLFW_PRESS, GLFW_MOD_CONTROL)});
  EXPECT_FALSE(io.KeysDown[GLFW_KEY_K]);
  EXPECT_FALSE(io.KeysDown[GLFW_KEY_ENTER]);
  apply({InputEvent::key(GLFW_KEY_ENTER, 36, GLFW_PRESS, 0)});
  EXPECT_TRUE(io.KeysDown[GLFW_KEY_ENTER]);
}

}  // namespace
}  // namespace toolkit_input_test
}  // namespace qv::shell
