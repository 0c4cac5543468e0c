// The About window's content: the product's name and version, the model's counts, the promise that
// nothing leaves this computer, the keyboard shortcuts, the maker's addresses and the licence line.
#include <fmt/core.h>
#include <imgui.h>

#include <string>

#include "app/frame_layout.hpp"
#include "app/launch.hpp"
#include "app/screens.hpp"
#include "data/model_index.hpp"
#include "math/math.hpp"

namespace qv::app {
namespace {

constexpr float kTitleSize = 24.0f;
constexpr float kSmallSize = 12.0f;
constexpr float kGap = 6.0f;

constexpr const char* kOffline = "Everything is computed on this computer. The app makes no network connection.";
constexpr const char* kKeyboard =
    "Keyboard: Ctrl+K search \u00B7 Enter compute \u00B7 \u2191 \u2193 choose a search result \u00B7 Esc clear the search";
constexpr const char* kSupportAddress = "support@qelvon.example";
constexpr const char* kContactAddress = "contact@qelvon.example";
constexpr const char* kRights =
    "\u00A9 2026 The QELVON authors. The program is licensed under the terms that came with it. "
    "DejaVu fonts: Bitstream Vera and DejaVu font licence.";

void small_text(const char* text) {
  ImGui::PushFont(math::math_font(math::FontFamily::Proportional, kSmallSize));
  ImGui::TextWrapped("%s", text);
  ImGui::PopFont();
}

}  // namespace

void app_about_contents(std::uint32_t muted, std::uint32_t accent) {
  ImGui::PushFont(math::math_font(math::FontFamily::Bold, kTitleSize));
  ImGui::PushStyleColor(ImGuiCol_Text, accent);
  ImGui::TextUnformatted(app_display_name().c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();

  ImGui::Text("Version %.*s", static_cast<int>(kAppVersion.size()), kAppVersion.data());
  ImGui::TextWrapped("%s", about_count_line(data::data_model_index()).c_str());
  ImGui::Dummy(ImVec2(0.0f, kGap));
  ImGui::TextWrapped("%s", kOffline);
  ImGui::Dummy(ImVec2(0.0f, kGap));
  small_text(kKeyboard);
  ImGui::Dummy(ImVec2(0.0f, kGap));
  small_text(fmt::format("{} \u00B7 {} \u00B7 {}", kMakerWebAddress, kSupportAddress, kContactAddress).c_str());
  ImGui::PushStyleColor(ImGuiCol_Text, muted);
  small_text(kRights);
  ImGui::PopStyleColor();
}

}  // namespace qv::app
