// The program's look in the GUI toolkit: the theme's widget colours, corner radii and strokes, and
// the text sizes and spacing shared by both themes.
#pragma once

struct ImGuiStyle;

namespace qv::app {

// Sets the current GUI context's style to the toolkit's default visuals of the theme with the
// program's palette, radii and strokes on top, then the text sizes and spacing.
void app_apply_styles(bool dark);

// The spacing values shared by both themes: item spacing 8 x 7 and button padding 10 x 6. The
// toolkit has one frame padding and no minimum height, so 6 rather than 5 vertically is what makes
// a button in the 14-point face the 26 points high an interactive widget must be.
void app_text_styles(ImGuiStyle& style);

// Whether the toolkit's own default theme is dark (used when "--theme" is absent or unknown).
bool app_toolkit_default_dark();

}  // namespace qv::app
