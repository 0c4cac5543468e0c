// The app creator: what happens once the window and its GUI context exist, before the first frame.
#pragma once

#include <memory>

#include "app/gui_context.hpp"
#include "app/launch.hpp"
#include "app/state.hpp"

namespace qv::shell {

// Installs the fonts (rasterised for pixel_scale), chooses and applies the theme, creates the
// result channel, builds the application state and applies the launch options ("--ask" before
// "--open"). UI thread only, with the window's GUI context current.
std::unique_ptr<app::AppState> make_app(const app::LaunchOptions& options, app::GuiContextHandle context,
                                        float pixel_scale);

// Starts the warm-up thread, which builds the model and the search index (skipped silently when
// it cannot start). Called once the window's first frames are on screen: they need neither, and
// the thread's work, begun earlier, slowed the shader compile and atlas upload before them and the
// X server's showing of the window after them.
void start_warm_up();

}  // namespace qv::shell
