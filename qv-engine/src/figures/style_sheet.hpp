// The style sheet every figure carries, and the text faces read from it: a text class's size,
// family and weight are the ones its rule gives the renderer, so the width model and every layout
// constant measure the faces the document is drawn with.
#pragma once

#include <string_view>

namespace qv::figures {

// The style sheet of every figure, 1230 bytes without a blank. The three theme greys "#85828f",
// "#7f7c8a" and "#8a8794" appear exactly so: the desktop swaps them for its dark theme by plain
// text replacement, which keeps the alpha suffixes of "#8a879455", "#8a879473" and "#8a879440".
// Rules in a fixed order: grid, frame, tick labels, axis titles, the four series curves, markers,
// headline, dots, bars and shades of the four series, bar texts, legend labels, outlines, value
// texts, positive and negative cells, monospaced cell texts. Series colours: #e0306f, #18a874,
// #7a5cf0, and #8a8794 for the fourth series and every frame line.
inline constexpr std::string_view kFiguresStyleSheet =
    ".qvp-g{stroke:#8a879455;stroke-width:1}"
    ".qvp-f{fill:none;stroke:#8a8794}"
    ".qvp-t{fill:#85828f;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px}"
    ".qvp-l{fill:#7f7c8a;font-size:15px;font-weight:600}"
    ".qvp-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round}"
    ".qvp-c2,.qvp-c3,.qvp-c4{fill:none;stroke-width:2.4;stroke-linejoin:round;stroke-linecap:round}"
    ".qvp-c2{stroke:#18a874}"
    ".qvp-c3{stroke:#7a5cf0}"
    ".qvp-c4{stroke:#8a8794;stroke-width:1.8}"
    ".qvp-m{fill:#18a874;stroke:#8a8794;stroke-width:1}"
    ".qvp-mt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:15px;font-weight:600}"
    ".qvp-d{fill:#e0306f}"
    ".qvp-d2{fill:#18a874}"
    ".qvp-d3{fill:#7a5cf0}"
    ".qvp-d4{fill:#8a8794}"
    ".qvp-b{fill:#e0306f99}"
    ".qvp-b2{fill:#18a87499}"
    ".qvp-b3{fill:#7a5cf099}"
    ".qvp-b4{fill:#8a879473}"
    ".qvp-s{fill:#e0306f40}"
    ".qvp-s2{fill:#18a87440}"
    ".qvp-s3{fill:#7a5cf040}"
    ".qvp-s4{fill:#8a879440}"
    ".qvp-bt{fill:#7f7c8a;font-size:13px;font-weight:600}"
    ".qvp-lt{fill:#7f7c8a;font-size:13px}"
    ".qvp-k{fill:none;stroke:#8a8794;stroke-width:2}"
    ".qvp-vt{fill:#18a874;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:13px}"
    ".qvp-hp{fill:#e0306f}"
    ".qvp-hn{fill:#7a5cf0}"
    ".qvp-ht{fill:#7f7c8a;font-family:ui-monospace,Menlo,Consolas,monospace}";

// The document's own font size (its root's font-size), which a text class without one of its own
// is drawn at.
inline constexpr double kFigureFontSize = 12.0;

// The size of a text, whether its face is the monospaced one, and whether it is bold.
struct FigureTextStyle {
  double size = kFigureFontSize;
  bool monospace = false;
  bool bold = false;
};

namespace style_sheet_detail {

// The declarations of the first rule whose selector list names ".css_class"; empty without one.
constexpr std::string_view declarations(std::string_view css_class) {
  for (std::size_t open = kFiguresStyleSheet.find('{'), start = 0; open != std::string_view::npos;
       open = kFiguresStyleSheet.find('{', open + 1)) {
    const std::size_t close = kFiguresStyleSheet.find('}', open);
    std::string_view selectors = kFiguresStyleSheet.substr(start, open - start);
    while (!selectors.empty()) {
      const std::size_t comma = selectors.find(',');
      const std::string_view one = selectors.substr(0, comma);
      if (one.size() == css_class.size() + 1 && one.front() == '.' && one.substr(1) == css_class)
        return kFiguresStyleSheet.substr(open + 1, close - open - 1);
      selectors = comma == std::string_view::npos ? std::string_view() : selectors.substr(comma + 1);
    }
    start = close + 1;
  }
  return {};
}

// The whole number of "font-size:NNpx" in the declarations, or the document's size.
constexpr double font_size(std::string_view declarations) {
  constexpr std::string_view kKey = "font-size:";
  const std::size_t at = declarations.find(kKey);
  if (at == std::string_view::npos) return kFigureFontSize;
  double size = 0.0;
  for (std::size_t i = at + kKey.size(); i < declarations.size() && declarations[i] >= '0' && declarations[i] <= '9'; ++i)
    size = 10.0 * size + (declarations[i] - '0');
  return size;
}

}  // namespace style_sheet_detail

// The style of a text class as its rule in the style sheet gives it ("qvp-mt": 15 px monospaced);
// the document's 12 px proportional for a class without a rule.
constexpr FigureTextStyle figures_text_style(std::string_view css_class) {
  const std::string_view rule = style_sheet_detail::declarations(css_class);
  return {style_sheet_detail::font_size(rule), rule.find("monospace") != std::string_view::npos,
          rule.find("font-weight:600") != std::string_view::npos};
}

// The share of a text's size its glyphs reach above the baseline and below it, in every face.
inline constexpr double kTextAscent = 0.76;
inline constexpr double kTextDescent = 0.24;

}  // namespace qv::figures
