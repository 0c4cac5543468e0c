// The About window's content: the product's name and version, the model's counts, the promise that
// nothing leaves this computer, the keyboard shortcuts, the maker's addresses and the licence line.
#include <fmt/core.h>
#include <imgui.h>

#include <string>
#include <string_view>

#include "app/frame_layout.hpp"
#include "app/launch.hpp"
#include "app/screens.hpp"
#include "app/widgets.hpp"
#include "data/model_index.hpp"
#include "math/math.hpp"

namespace qv::app {
namespace {

constexpr float kTitleSize = 24.0f;
constexpr float kSmallSize = 12.0f;
constexpr float kGap = 6.0f;

constexpr const char* kOffline = "Everything is computed on this computer. The app makes no network connection.";
// ImGui reads text as UTF-8, so these escapes need a UTF-8 execution character set, and the small
// font needs glyphs for the dot and arrows.
constexpr const char* kKeyboard =
    "Keyboard: Ctrl+K search \u00B7 Enter compute \u00B7 \u2191 \u2193 choose a search result \u00B7 Esc clear the search";
constexpr const char* kSupportAddress = "support@qelvon.example";
constexpr const char* kContactAddress = "contact@qelvon.example";
constexpr const char* kRights =
    "\u00A9 2026 The QELVON authors. The program is licensed under the terms that came with it. "
    "DejaVu fonts: Bitstream Vera and DejaVu font licence.";

// The colour goes in as an argument, so callers push nothing on the style stack.
void small_text(std::string_view text, std::uint32_t colour) {
  app_text_wrapped(text, math::math_font(math::FontFamily::Proportional, kSmallSize), colour);
}

}  // namespace

// Draws into the current ImGui window, so call it between that window's Begin and End.
void app_about_contents(std::uint32_t muted, std::uint32_t accent) {
  ImGui::PushFont(math::math_font(math::FontFamily::Bold, kTitleSize));
  ImGui::PushStyleColor(ImGuiCol_Text, accent);
  ImGui::TextUnformatted(app_display_name().c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();

  // Read after the title's pop; any earlier it would return the accent colour.
  const std::uint32_t text = ImGui::GetColorU32(ImGuiCol_Text);
  // The view's length is passed as the precision, so printing doesn't rely on a terminating null.
  ImGui::Text("Version %.*s", static_cast<int>(kAppVersion.size()), kAppVersion.data());
  app_body_text(about_count_line(data::data_model_index()));
  ImGui::Dummy(ImVec2(0.0f, kGap));
  app_body_text(kOffline);
  ImGui::Dummy(ImVec2(0.0f, kGap));
  small_text(kKeyboard, text);
  ImGui::Dummy(ImVec2(0.0f, kGap));
  // The formatted temporary lives until the call returns, which keeps the string_view parameter
  // valid while drawing.
  small_text(fmt::format("{} \u00B7 {} \u00B7 {}", kMakerWebAddress, kSupportAddress, kContactAddress), text);
  small_text(kRights, muted);
}

}  // namespace qv::app
