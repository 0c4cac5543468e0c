// A GUI context that is never shown: fonts installed, atlas built and one frame begun, so text can
// be laid out (the self-test's equation check, the tests) without a window or a renderer.
#include <imgui.h>

#include "math/math.hpp"

namespace qv::math {

HeadlessGui::HeadlessGui() {
  previous_ = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  context_ = context;
  ImGui::SetCurrentContext(context);  // CreateContext keeps an existing current context current
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = ImVec2(1320.0f, 860.0f);
  io.DeltaTime = 1.0f / 60.0f;
  math_install_fonts(1.0f);
  // Building the atlas gives every font its glyph metrics; nothing is uploaded anywhere.
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  ImGui::NewFrame();
}

HeadlessGui::~HeadlessGui() {
  ImGuiContext* context = static_cast<ImGuiContext*>(context_);
  ImGui::SetCurrentContext(context);
  ImGui::EndFrame();
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(static_cast<ImGuiContext*>(previous_));
}

}  // namespace qv::math
