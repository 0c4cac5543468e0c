// The answer view below the form: the answer card (outcome, result rows with their copy buttons,
// headline, assumptions, time), the explanation card and the figures drawn for these inputs.
#include <imgui.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "app/screen_layout.hpp"
#include "app/widgets.hpp"
#include "math/math.hpp"

namespace qv::app {
namespace {

struct Piece {
  std::string_view text;
  ImFont* font;
  std::uint32_t colour;
  bool keep_whole;  // moves to the next line rather than wrap when it does not fit the rest of one
};

// The current font's ascent in points as drawn (after the context's scaling).
float drawn_ascent() { return ImGui::GetFont()->Ascent * ImGui::GetFontSize() / ImGui::GetFont()->FontSize; }

// The width of the last line of text as the toolkit wraps it at wrap_width with the current font
// (the same walk as its own wrapping: break where the font says, then skip the blanks that follow).
float last_line_width(std::string_view text, float wrap_width) {
  const ImFont* font = ImGui::GetFont();
  const float scale = ImGui::GetFontSize() / font->FontSize;
  const char* s = text.data();
  const char* end = text.data() + text.size();
  const char* line = s;
  while (s < end) {
    line = s;
    const char* eol = font->CalcWordWrapPositionA(scale, s, end, wrap_width);
    s = eol == s ? s + 1 : eol;
    while (s < end && (*s == ' ' || *s == '\t')) ++s;
    if (s < end && *s == '\n') ++s;
  }
  return ImGui::CalcTextSize(line, end).x;
}

// Pieces of different sizes written one after the other on a shared baseline: each starts where
// the previous one's last line ends; a piece that may wrap does so at wrap_right (screen x), its
// later lines under its own start.
void baseline_line(std::span<const Piece> pieces, float wrap_right) {
  float top_ascent = 0.0f;
  for (const Piece& piece : pieces) {
    ImGui::PushFont(piece.font);
    top_ascent = std::max(top_ascent, drawn_ascent());
    ImGui::PopFont();
  }
  const ImVec2 start = ImGui::GetCursorScreenPos();
  float pen_x = start.x;
  float baseline = start.y + top_ascent;
  for (const Piece& piece : pieces) {
    ImGui::PushFont(piece.font);
    ImGui::PushStyleColor(ImGuiCol_Text, piece.colour);
    const float ascent = drawn_ascent();
    // A trailing blank may hang past the right edge, as it does in the toolkit's own wrapping.
    const std::string_view inked = piece.text.substr(0, piece.text.find_last_not_of(' ') + 1);
    const float piece_width = ImGui::CalcTextSize(inked.data(), inked.data() + inked.size()).x;
    if (piece.keep_whole && pen_x > start.x && pen_x + piece_width > wrap_right) {
      pen_x = start.x;
      baseline += ImGui::GetFontSize();
    }
    const float wrap_width = std::max(wrap_right - pen_x, 1.0f);
    ImGui::SetCursorScreenPos(ImVec2(pen_x, baseline - ascent));
    ImGui::PushTextWrapPos(pen_x - ImGui::GetWindowPos().x + ImGui::GetScrollX() + wrap_width);
    ImGui::TextUnformatted(piece.text.data(), piece.text.data() + piece.text.size());
    ImGui::PopTextWrapPos();
    pen_x += last_line_width(piece.text, wrap_width);
    baseline = ImGui::GetItemRectMax().y - ImGui::GetFontSize() + ascent;
    ImGui::PopStyleColor();
    ImGui::PopFont();
  }
}

void app_copy_digits(const compute::ResultRow& row) {
  if (ImGui::SmallButton("Copy")) ImGui::SetClipboardText(app_copy_text(row).c_str());
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Copy every digit");
}

void app_result_value(const compute::ResultRow& row, const Palette& palette, float wrap_width) {
  const std::string value = app_cut_value(row.shown);
  const std::string unit = row.unit.empty() ? std::string() : " " + row.unit;
  std::vector<Piece> pieces = {
      {row.symbol, math::math_font(math::FontFamily::Proportional, 17.0f), palette.accent, true},
      {" = ", math::math_font(math::FontFamily::Proportional, 17.0f), palette.muted, true},
  };
  // A value piece wider than a whole line still wraps inside itself; that is then a long text.
  for (std::string_view piece : app_value_pieces(value)) pieces.push_back({piece, app_bold_font(19.0f), palette.text, true});
  if (!row.unit.empty()) pieces.push_back({unit, math::math_font(math::FontFamily::Proportional, 16.0f), palette.text, true});
  ImGui::BeginGroup();
  baseline_line(pieces, ImGui::GetCursorScreenPos().x + wrap_width);
  ImGui::EndGroup();
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    // Every digit, broken only between the elements of a list and no taller than the display.
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 40.0f);
    app_long_text(row.full, true, app_tooltip_lines(ImGui::GetIO().DisplaySize.y, ImGui::GetTextLineHeight()));
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
}

void app_result_row(const compute::ResultRow& row, const Palette& palette) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float available = app_available_width();
  app_result_value(row, palette, std::max(available - 60.0f, 1.0f));
  // The copy button sits at the top of the row's right end.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float copy_width = ImGui::CalcTextSize("Copy").x + 2.0f * style.FramePadding.x;
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(std::max(start.x + available - copy_width, ImGui::GetCursorScreenPos().x), start.y));
  app_copy_digits(row);
  if (!row.meaning.empty()) app_text_wrapped(row.meaning, app_body_font(), palette.muted);
}

void app_figure_card(const ShownFigure& shown, const Palette& palette) {
  app_text_wrapped(shown.figure.title, app_bold_font(15.0f), palette.text);
  if (shown.texture) {
    const float available = app_available_width();
    const FigureDisplaySize size =
        app_figure_display_size(available, shown.texture->width(), shown.texture->height());
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((available - size.width) * 0.5f, 0.0f));
    ImGui::Image(shown.texture->id(), ImVec2(size.width, size.height));
  } else {
    app_text_wrapped("This figure could not be drawn.", app_body_font(), palette.error);
  }
  if (!shown.figure.caption.empty()) app_text_wrapped(shown.figure.caption, app_body_font(), palette.muted);
}

}  // namespace

void app_answer_card(const ShownAnswer& shown, const Palette& palette) {
  const compute::ComputedAnswer& answer = shown.answer;
  const std::uint32_t outcome_colour = shown.solved ? palette.success : palette.error;
  app_text_wrapped(app_outcome_label(answer.outcome), app_bold_font(17.0f), outcome_colour);
  if (!shown.solved) {
    app_body_text(answer.message);
    return;
  }
  for (std::size_t i = 0; i < answer.rows.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    app_framed(app_result_box_style(palette), [&] { app_result_row(answer.rows[i], palette); });
    ImGui::PopID();
    app_add_space(2.0f);
  }
  if (!answer.heading.empty()) app_text_wrapped(answer.heading, app_body_font(), palette.muted);
  if (!answer.assumptions.empty()) {
    app_text_wrapped(app_assumptions_text(answer.assumptions), app_body_font(), palette.muted);
  }
  app_text_wrapped(app_computed_in_text(answer.elapsed_ms), app_body_font(), palette.muted);
}

void app_explanation_card(std::string_view explanation) {
  app_text("What this means", app_bold_font(17.0f), ImGui::GetColorU32(ImGuiCol_Text));
  app_body_text(app_cut_value(explanation));
}

void app_figures_section(const CapabilityScreen& screen, const Palette& palette) {
  if (screen.figures.empty()) {
    if (screen.answer && screen.answer->solved && !screen.busy) {
      app_text_wrapped("No figure is drawn for these inputs.", app_body_font(), palette.muted);
    }
    return;
  }
  app_section_heading(palette.muted, "Figures for these inputs");
  const std::size_t columns = static_cast<std::size_t>(app_figure_columns(app_available_width()));
  for (std::size_t first = 0; first < screen.figures.size(); first += columns) {
    const int used = static_cast<int>(std::min(columns, screen.figures.size() - first));
    ImGui::PushID(static_cast<int>(first));
    app_column_row(static_cast<int>(columns), used, [&](int i) {
      const ShownFigure& shown = screen.figures[first + static_cast<std::size_t>(i)];
      app_framed(app_card_style(palette), [&] { app_figure_card(shown, palette); });
    });
    ImGui::PopID();
    app_add_space(8.0f);
  }
}

}  // namespace qv::app
