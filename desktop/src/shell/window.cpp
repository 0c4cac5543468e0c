// The GLFW window, the OpenGL 3 renderer of the GUI toolkit and the frame loop.
//
// Sections: GLFW session and errors; the first frame's glyphs; one frame; the loop and its teardown.
#include "shell/window.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "app/palette.hpp"
#include "math/math.hpp"
#include "platform/process_memory.hpp"
#include "shell/first_atlas.hpp"
#include "shell/frame_input.hpp"
#include "shell/gl_gui_context.hpp"
#include "shell/glyph_texture.hpp"
#include "shell/icon.hpp"
#include "shell/toolkit_input.hpp"

namespace qv::shell {
namespace {

// GLFW's description of its last error, or a fallback when it gave none.
std::string glfw_error(std::string fallback) {
  const char* description = nullptr;
  if (glfwGetError(&description) != GLFW_NO_ERROR && description != nullptr) return description;
  return fallback;
}

// glfwInit … glfwTerminate for one run.
struct GlfwSession {
  bool ok = glfwInit() == GLFW_TRUE;
  ~GlfwSession() {
    if (ok) glfwTerminate();
  }
};

struct WindowDeleter {
  void operator()(GLFWwindow* window) const { glfwDestroyWindow(window); }
};
using WindowHandle = std::unique_ptr<GLFWwindow, WindowDeleter>;

// The GUI context and its two backends, shut down in reverse order.
struct ToolkitSession {
  ImGuiContext* context = nullptr;
  bool platform = false;
  bool renderer = false;
  ~ToolkitSession() {
    if (renderer) ImGui_ImplOpenGL3_Shutdown();
    if (platform) ImGui_ImplGlfw_Shutdown();
    if (context != nullptr) ImGui::DestroyContext(context);
  }
};

// The toolkit's context with the glyph atlas loaded for a pixel scale of 1 (X11's, the usual one),
// made on a thread of its own while the window is made, the longest wait of the start-up. The main
// thread touches the toolkit only after take(), which joins. Idle until then, the thread first
// faults in the room the main thread's heap was grown by and reserves its own heap (the start-up's
// page faults, platform/process_memory.hpp).
class EarlyFonts {
 public:
  explicit EarlyFonts(platform::HeapRoom heap_room)
      : thread_([this, heap_room] {
          platform::platform_populate(heap_room);
          platform::platform_reserve_thread_heap(platform::kStartThreadHeapBytes);
          context_ = ImGui::CreateContext();
          math::math_install_fonts(1.0f);
        }) {}
  EarlyFonts(const EarlyFonts&) = delete;
  EarlyFonts& operator=(const EarlyFonts&) = delete;
  ~EarlyFonts() {
    if (ImGuiContext* context = take()) ImGui::DestroyContext(context);
  }
  // The context, current on the calling thread, handed over once; null afterwards.
  ImGuiContext* take() {
    if (thread_.joinable()) thread_.join();
    if (context_ != nullptr) ImGui::SetCurrentContext(context_);
    return std::exchange(context_, nullptr);
  }

 private:
  ImGuiContext* context_ = nullptr;
  std::thread thread_;
};

// The glyph atlas's way to the renderer over the first frame. The renderer's objects are made
// around a stand-in; the first frame is drawn from the small texture of the rows it samples when
// that is much smaller than the atlas, and the whole atlas goes to the renderer's own texture once
// the frame is on screen (or before it is drawn, without the small texture).
class FirstFrameGlyphs {
 public:
  explicit FirstFrameGlyphs(bool renderer_ready) : renderer_ready_(renderer_ready) {}

  // Between the first frame's layout and its rendering; draw is the frame's (null: nothing to
  // draw, and the whole atlas goes to the renderer at once).
  void before_render(ImDrawData* draw) {
    if (!renderer_ready_) return;  // the renderer made the atlas its own way in this frame
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const ImTextureID font_texture = atlas.TexID;
    std::optional<FirstAtlasPlan> plan;
    if (draw != nullptr) plan = shell_first_atlas_plan(*draw, font_texture, atlas.TexHeight);
    if (plan) {
      small_.emplace();
      if (small_->name() != 0 && glyph_texture_upload(small_->name(), atlas.TexPixelsAlpha8, atlas.TexWidth,
                                                      plan->height, plan->bands)) {
        shell_first_atlas_redirect(*draw, font_texture, *plan, atlas.TexHeight, texture_id(small_->name()));
        return;
      }
      small_.reset();
    }
    if (upload_whole_atlas()) return;
    // Anything half made goes, and the renderer makes it all again its own way, under new names.
    ImGui_ImplOpenGL3_DestroyDeviceObjects();
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    if (draw != nullptr) shell_retarget_texture(*draw, font_texture, atlas.TexID);
  }

  // Once the first frame is on screen. True when the renderer holds the whole atlas; false when
  // its next frame makes it its own way from the atlas's pixels.
  bool after_shown() {
    if (!small_) return true;
    small_.reset();
    if (upload_whole_atlas()) return true;
    ImGui_ImplOpenGL3_DestroyDeviceObjects();
    return false;
  }

 private:
  static ImTextureID texture_id(unsigned name) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name));
  }

  static bool upload_whole_atlas() {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const auto texture = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(atlas.TexID));
    const RowBand whole{0, atlas.TexHeight, 0};
    return glyph_texture_upload(texture, atlas.TexPixelsAlpha8, atlas.TexWidth, atlas.TexHeight, {&whole, 1});
  }

  bool renderer_ready_;
  std::optional<GlyphTexture> small_;
};

bool enter_down_this_frame() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), true);
}

// While more input waits, the frames that work through it are laid out but not put on screen, save
// one in this time, so that a long queue drains at the pace of the layout rather than of drawing
// and of the display's refresh.
constexpr std::chrono::milliseconds kShowAtLeastEvery{100};

// first_glyphs: the first frame's, given only to it. last_shown: when a frame was last put on screen.
void draw_frame(GLFWwindow* window, app::AppState& state, InputQueue& queue, ToolkitInput& input,
                const FrameUpdate& update, FirstFrameGlyphs* first_glyphs,
                std::chrono::steady_clock::time_point& last_shown) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  const std::vector<InputEvent> taken = queue.take_frame(ToolkitInput::moving_focus());
  input.apply(taken);
  ImGui::NewFrame();
  app::FrameKeys keys = shell_frame_keys(taken);
  keys.enter_pressed = keys.enter_pressed || enter_down_this_frame();
  // Read before anything is drawn, this is the focus as the previous frame left it.
  keys.widget_focused = ImGui::GetIO().WantTextInput || ImGui::GetActiveID() != 0;
  update(state, keys);
  ImGui::Render();
  if (first_glyphs != nullptr) first_glyphs->before_render(ImGui::GetDrawData());
  const auto now = std::chrono::steady_clock::now();
  if (first_glyphs == nullptr && !queue.empty() && now - last_shown < kShowAtLeastEvery) return;
  last_shown = now;

  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  const ImVec4 clear = ImGui::ColorConvertU32ToFloat4(app::app_palette(state.dark).background);
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(window);
}

bool screen_busy(const app::AppState& state) {
  const app::CapabilityScreen* screen = state.capability();
  return screen != nullptr && screen->busy;
}

// The framebuffer's pixels per window coordinate (1 on X11, 2 on a doubled display elsewhere).
float pixel_scale_of(GLFWwindow* window) {
  int window_width = 0;
  int window_height = 0;
  int buffer_width = 0;
  int buffer_height = 0;
  glfwGetWindowSize(window, &window_width, &window_height);
  glfwGetFramebufferSize(window, &buffer_width, &buffer_height);
  if (window_width <= 0 || buffer_width <= 0) return 1.0f;
  const float scale = static_cast<float>(buffer_width) / static_cast<float>(window_width);
  return scale < 1.0f ? 1.0f : scale;
}

// An icon that does not decode is left out.
void set_window_icon(GLFWwindow* window, std::span<const std::uint8_t> png) {
  if (png.empty()) return;
  const std::optional<IconImage> decoded = shell_decode_icon(png);
  if (!decoded) return;
  GLFWimage icon{decoded->width, decoded->height, const_cast<unsigned char*>(decoded->rgba.data())};
  glfwSetWindowIcon(window, 1, &icon);
}

// After an event the toolkit needs a few more frames to settle: a click shows its effect a frame
// later, a window that appears is sized in its first frame and drawn in the next.
constexpr int kSettleFrames = 3;

}  // namespace

std::expected<void, std::string> shell_run_window(const WindowOptions& options, const AppCreator& create,
                                                  const FrameUpdate& update, const WindowSettled& settled) {
  const GlfwSession glfw;
  if (!glfw.ok) return std::unexpected(glfw_error("the window system could not be started"));
  // The fonts' thread starts only now: once any thread has existed, every stdio call takes its
  // lock, and starting the window system reads the compose table one character at a time (some
  // 15 ms more when a thread came first).
  EarlyFonts early_fonts(platform::platform_grow_heap(platform::kStartHeapBytes));

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  // Shown only once the first frame is drawn, so it never appears empty while the fonts build.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  const WindowHandle window(glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr));
  if (!window) return std::unexpected(glfw_error("the window could not be created"));
  glfwSetWindowSizeLimits(window.get(), options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  glfwMakeContextCurrent(window.get());
  glfwSwapInterval(1);

  ToolkitSession toolkit;
  toolkit.context = early_fonts.take();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is saved between runs
  io.LogFilename = nullptr;
  // The backend's own input callbacks stay out: every event goes through the queue.
  toolkit.platform = ImGui_ImplGlfw_InitForOpenGL(window.get(), false);
  toolkit.renderer = toolkit.platform && ImGui_ImplOpenGL3_Init("#version 330");
  if (!toolkit.renderer) return std::unexpected(std::string("the OpenGL 3.3 renderer could not be started"));
  InputQueue queue;
  ToolkitInput input;
  shell_queue_input(window.get(), queue);

  const auto gui = std::make_shared<GlGuiContext>();
  {
    const float pixel_scale = pixel_scale_of(window.get());
    // Another scale needs its own atlas: the early one goes, and the creator loads the right one.
    if (pixel_scale != 1.0f) io.Fonts->Clear();
    std::unique_ptr<app::AppState> state = create(gui, pixel_scale);
    const bool renderer_ready = glyph_texture_make_renderer_objects();
    // Anything half made goes, and the renderer's first frame makes it all again its own way.
    if (!renderer_ready) ImGui_ImplOpenGL3_DestroyDeviceObjects();
    FirstFrameGlyphs first_glyphs(renderer_ready);
    int settle = kSettleFrames;
    int frames = 0;  // drawn so far, counted up to three
    bool pixels_needed = true;  // the atlas's pixels, until the renderer holds its own copy
    bool settled_pending = true;
    auto last_shown = std::chrono::steady_clock::now();
    while (!glfwWindowShouldClose(window.get())) {
      const bool first = frames == 0;
      draw_frame(window.get(), *state, queue, input, update, first ? &first_glyphs : nullptr, last_shown);
      if (frames < 3) ++frames;
      if (!first && pixels_needed) {
        io.Fonts->ClearTexData();
        pixels_needed = false;
      }
      if (first) {
        glfwShowWindow(window.get());
        if (first_glyphs.after_shown()) {
          io.Fonts->ClearTexData();
          pixels_needed = false;
        }
      }
      // A frame after the atlas's upload, so that events wait for one of the two at a time.
      if (frames == 2) set_window_icon(window.get(), options.icon_png);
      // Input still waiting needs frames of its own at once, drawn back to back.
      if (!queue.empty()) settle = kSettleFrames;
      if (settle > 0) {
        --settle;
        glfwPollEvents();
        continue;
      }
      if (std::exchange(settled_pending, false) && settled) settled();
      const std::optional<double> timeout = shell_wait_timeout(screen_busy(*state), io.WantTextInput);
      if (!timeout) {
        glfwWaitEvents();
        settle = kSettleFrames;
        continue;
      }
      const auto start = std::chrono::steady_clock::now();
      glfwWaitEventsTimeout(*timeout);
      const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
      if (waited.count() < *timeout * 0.9) settle = kSettleFrames;  // woken by an event, not the tick
    }
  }  // the state and its textures go while the GL context is current
  gui->close();
  shell_stop_queueing_input(window.get());
  return {};
}

}  // namespace qv::shell
