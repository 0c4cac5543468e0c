// The capability screen above its answer: the route banner of a typed question, the head card
// (eyebrow, title, equation, purpose, conditions) and the form card (help, target, input rows in one
// to three columns, Compute and Reset). Edits go straight into the screen's request; buttons and
// Enter only raise requests, applied once the screen is drawn.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <fmt/format.h>
#include <string>

#include "app/screen_layout.hpp"
#include "app/widgets.hpp"
#include "data/model_index.hpp"
#include "math/math.hpp"

namespace qv::app {
namespace {


constexpr float kDefaultSize = 14.5f;

// The box just gave up the keyboard because Enter was pressed in it (not because of a click
// elsewhere or Tab).
bool enter_ended_editing() {
  if (!ImGui::IsItemDeactivated()) return false;
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

// A button's size: what the toolkit would give it, but at least minimum.
ImVec2 button_size(const char* label, ImVec2 minimum) {
  const ImVec2 text = ImGui::CalcTextSize(label);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  return ImVec2(std::max(text.x + 2.0f * padding.x, minimum.x), std::max(text.y + 2.0f * padding.y, minimum.y));
}

// While a value box is drawn, the toolkit reads the clipboard through app_paste_text, so a paste
// keeps the rows and cells of a copied matrix; inside the box only a paste reads the clipboard.
// Writes (a copy or cut inside the box) go to the platform's writer with its own data, since the
// toolkit hands both functions the one user-data pointer.
class PasteAsValue {
 public:
  PasteAsValue()
      : io_(ImGui::GetIO()),
        read_(io_.GetClipboardTextFn),
        write_(io_.SetClipboardTextFn),
        user_data_(io_.ClipboardUserData) {
    io_.GetClipboardTextFn = &PasteAsValue::read;
    io_.SetClipboardTextFn = &PasteAsValue::write;
    io_.ClipboardUserData = this;
  }
  ~PasteAsValue() {
    io_.GetClipboardTextFn = read_;
    io_.SetClipboardTextFn = write_;
    io_.ClipboardUserData = user_data_;
  }
  PasteAsValue(const PasteAsValue&) = delete;
  PasteAsValue& operator=(const PasteAsValue&) = delete;

 private:
  static const char* read(void* self) {
    auto& scope = *static_cast<PasteAsValue*>(self);
    const char* clipboard = scope.read_ != nullptr ? scope.read_(scope.user_data_) : nullptr;
    if (clipboard == nullptr) return nullptr;
    scope.text_ = app_paste_text(clipboard);
    return scope.text_.c_str();
  }
  static void write(void* self, const char* text) {
    auto& scope = *static_cast<PasteAsValue*>(self);
    if (scope.write_ != nullptr) scope.write_(scope.user_data_, text);
  }

  ImGuiIO& io_;
  const char* (*read_)(void*);
  void (*write_)(void*, const char*);
  void* user_data_;
  std::string text_;  // the last paste, alive while the toolkit copies it in
};

void tooltip(const std::string& text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text.c_str());
}

void app_target_row(data::ComputeRequest& request, std::string_view key, const Palette& palette) {
  const float width = std::min(app_available_width() - 8.0f, 460.0f);
  WrapRow row;
  row.text("Find", app_bold_font(kDefaultSize), palette.text);
  row.place(width);
  ImGui::PushID(key.data(), key.data() + key.size());
  ImGui::SetNextItemWidth(width);
  if (ImGui::BeginCombo("##target", app_target_shown_text(request).c_str())) {
    for (std::size_t i = 0; i < request.rows.size(); ++i) {
      const data::FormInput& input = request.rows[i];
      const bool selected = request.target && *request.target == input.symbol;
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(app_target_entry_text(input).c_str(), selected)) request.target = input.symbol;
      if (selected) ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::PopID();
}

void app_input_label(const data::FormInput& input, const Palette& palette) {
  WrapRow row;
  row.text(input.symbol, app_monospace_font(), palette.accent);
  const std::string meaning = input.required ? input.label : input.label + " (optional)";
  if (!meaning.empty()) row.text(meaning, app_small_font(), palette.muted);
}

void app_choice_menu(data::FormInput& input) {
  if (!input.required && ImGui::Selectable("— default —", input.value_text.empty())) input.value_text.clear();
  const std::vector<std::string> entries = app_choice_entries(input);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    ImGui::PushID(static_cast<int>(k));
    if (ImGui::Selectable(entries[k].c_str(), entries[k] == input.value_text)) input.value_text = entries[k];
    ImGui::PopID();
  }
}

void app_input_field(data::FormInput& input, bool focus, FrameRequests& requests) {
  const bool unit_box = app_unit_box_wanted(input);
  const float value_width = app_value_box_width(app_available_width(), unit_box);
  if (input.value_type == "boolean" || input.value_type == "choice") {
    ImGui::SetNextItemWidth(value_width);
    if (ImGui::BeginCombo("##choice", app_choice_shown_text(input).c_str())) {
      app_choice_menu(input);
      ImGui::EndCombo();
    }
  } else {
    if (focus) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(value_width);
    const std::string_view hint = app_input_hint(input);
    const PasteAsValue paste;
    if (hint.empty()) {
      ImGui::InputText("##value", &input.value_text);
    } else {
      ImGui::InputTextWithHint("##value", std::string(hint).c_str(), &input.value_text);
    }
    if (enter_ended_editing()) requests.compute = true;
  }
  if (unit_box) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(84.0f);
    ImGui::InputText("##unit", &input.unit_text);
    tooltip(fmt::format("Unit (any unit of the same kind, e.g. {})", input.kind_unit));
    if (enter_ended_editing()) requests.compute = true;
  }
}

void app_form_column(data::FormInput& input, std::size_t position, const std::optional<std::string>& missing_input,
                     const Palette& palette, FrameRequests& requests) {
  // The position keeps two rows of one symbol apart; the symbol keeps a box's state with its row.
  ImGui::PushID(static_cast<int>(position));
  ImGui::PushID(input.symbol.c_str());
  app_input_label(input, palette);
  app_input_field(input, missing_input && *missing_input == input.symbol, requests);
  ImGui::PopID();
  ImGui::PopID();
}

void app_form_buttons(AppState& state, const CapabilityScreen& screen, const Palette& palette,
                      FrameRequests& requests) {
  WrapRow row;
  {
    ImGui::PushFont(app_bold_font(kDefaultSize));
    const ImVec2 size = button_size("Compute", ImVec2(110.0f, 30.0f));
    row.place(size.x);
    ImGui::BeginDisabled(screen.busy);
    ImGui::PushStyleColor(ImGuiCol_Button, kComputeButton.fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kComputeButton.hovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, kComputeButton.active);
    ImGui::PushStyleColor(ImGuiCol_Text, kComputeButton.text);
    if (ImGui::Button("Compute", size)) requests.compute = true;
    ImGui::PopStyleColor(4);
    ImGui::EndDisabled();
    ImGui::PopFont();
    tooltip("Enter");
  }
  {
    const ImVec2 size = button_size("Reset", ImVec2(80.0f, 30.0f));
    row.place(size.x);
    if (ImGui::Button("Reset", size)) requests.reset = true;
    tooltip("Back to the worked example");
  }
  if (screen.busy) {
    const float size = ImGui::GetFrameHeight();
    row.place(size);
    app_spinner(size, palette.accent);
    // The frame loop sleeps while nothing happens; the spinner needs the next frame to turn.
    if (state.context) state.context->request_repaint();
  }
  row.text("Runs on this computer, offline.", app_body_font(), palette.muted);
}

}  // namespace

void app_route_banner(const AppState& state, const CapabilityScreen& screen, const Palette& palette,
                      FrameRequests& requests) {
  const Route& route = *state.route;
  const std::string_view model_id = app_screen_model_id(screen);
  const bool own_reading = app_route_is_own_reading(route, model_id, screen.key);
  {
    WrapRow row;
    row.text("Read as:", app_bold_font(kDefaultSize), palette.text);
    row.text(screen.title, app_bold_font(kDefaultSize), palette.accent);
    if (!own_reading) row.text("(your choice)", app_small_font(), palette.muted);
  }
  app_text_wrapped(app_your_question_text(route.question), app_italic_font(), palette.muted);
  if (own_reading && !route.spelling.empty()) app_text_wrapped(route.spelling, app_body_font(), palette.muted);
  if (own_reading && !route.answered && !route.message.empty()) {
    app_text_wrapped(route.message, app_body_font(), palette.error);
  }
  if (own_reading && !route.inputs.empty()) {
    app_text_wrapped(app_route_inputs_text(route), app_body_font(), palette.muted);
  }
  const std::vector<OtherReading> others = app_route_other_readings(route, model_id, screen.key);
  if (others.empty()) return;
  ImGui::PushID("route");
  WrapRow row;
  row.text("Or read as:", app_body_font(), palette.muted);
  for (const OtherReading& other : others) {
    if (row.link(other.label)) requests.alternative = ModelCapability{other.row.model_id, other.row.key};
  }
  ImGui::PopID();
}

void app_capability_head(const CapabilityScreen& screen, const Palette& palette) {
  const std::string display = app_model_display_name(data::data_model_index(), app_screen_model_id(screen));
  app_text_wrapped(app_head_eyebrow(display, screen.topic), app_bold_font(11.5f), palette.muted);
  app_text_wrapped(screen.title, app_bold_font(24.0f), palette.text);
  if (screen.cap_data == nullptr) return;
  const data::CapData& cap = *screen.cap_data;

  if (!cap.eq.empty() || cap.math) {
    app_add_space(4.0f);
    app_framed(app_equation_box_style(palette), [&] { math::math_equation_widget(cap, palette.text); });
  }
  if (!cap.purpose.empty()) {
    app_add_space(4.0f);
    app_body_text(cap.purpose);
  }
  if (cap.conditions.empty()) return;
  app_add_space(4.0f);
  app_section_heading(palette.muted, "Holds when");
  for (std::size_t i = 0; i < cap.conditions.size(); ++i) {
    // A tree that is missing, null or of the wrong shape leaves the condition as its text: the head
    // never fails on a record.
    const json::JsonValue* tree = nullptr;
    if (i < cap.cond_math.size() && cap.cond_math[i] && !cap.cond_math[i]->is_null() &&
        math::math_validate_tree(*cap.cond_math[i])) {
      tree = &*cap.cond_math[i];
    }
    ImGui::PushID(static_cast<int>(i));
    math::math_condition_row(palette.text, palette.accent, app_condition_text(cap.conditions[i]), tree);
    ImGui::PopID();
  }
}

void app_form_card(AppState& state, CapabilityScreen& screen, const Palette& palette,
                   const std::optional<std::string>& missing_input, FrameRequests& requests) {
  data::ComputeRequest& request = screen.request;
  app_text("Compute", app_bold_font(17.0f), palette.text);
  app_text_wrapped(app_form_help(request), app_body_font(), palette.muted);
  app_add_space(6.0f);
  if (request.is_relation) {
    app_target_row(request, screen.key, palette);
    app_add_space(4.0f);
  }

  const std::vector<std::size_t> shown = app_shown_rows(request);
  const int columns = app_form_columns(app_available_width());
  for (std::size_t first = 0; first < shown.size(); first += static_cast<std::size_t>(columns)) {
    const int used = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(columns), shown.size() - first));
    app_column_row(columns, used, [&](int i) {
      const std::size_t position = shown[first + static_cast<std::size_t>(i)];
      app_form_column(request.rows[position], position, missing_input, palette, requests);
    });
    app_add_space(4.0f);
  }
  app_add_space(6.0f);
  app_form_buttons(state, screen, palette, requests);
}

}  // namespace qv::app
