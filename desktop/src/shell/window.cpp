// The GLFW window, the OpenGL 3 renderer of the GUI toolkit and the frame loop.
//
// Sections: GLFW session and errors; key callback; one frame; the loop and its teardown.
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
#include <thread>
#include <utility>

#include "app/palette.hpp"
#include "math/math.hpp"
#include "shell/frame_input.hpp"
#include "shell/gl_gui_context.hpp"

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
// made on a thread of its own while the window system starts and the window is made, the longest
// waits of the start-up. The main thread touches the toolkit only after take(), which joins.
class EarlyFonts {
 public:
  EarlyFonts()
      : thread_([this] {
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

// Installed after the toolkit's own key callback: the shortcuts go to the collector, every other
// event on to the toolkit.
void key_callback(GLFWwindow* window, int key, int scancode, int action, int mods) {
  auto* keys = static_cast<KeyCollector*>(glfwGetWindowUserPointer(window));
  if (keys == nullptr || keys->note({key, scancode, action, mods}) == KeyRoute::Toolkit) {
    ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
  }
}

bool enter_down_this_frame() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), true);
}

void draw_frame(GLFWwindow* window, app::AppState& state, KeyCollector& collector, const FrameUpdate& update) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  app::FrameKeys keys = collector.take();
  keys.enter_pressed = keys.enter_pressed || enter_down_this_frame();
  // Read before anything is drawn, this is the focus as the previous frame left it.
  keys.widget_focused = ImGui::GetIO().WantTextInput || ImGui::GetActiveID() != 0;
  update(state, keys);
  ImGui::Render();
  for (const KeyEvent& release : collector.take_releases()) {
    ImGui_ImplGlfw_KeyCallback(window, release.key, release.scancode, release.action, release.mods);
  }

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

// Hands the glyph atlas to the renderer as one 8-bit channel, sampled as white with that coverage
// as alpha: the very texels of the renderer's own upload, which first widens the atlas to 32-bit
// RGBA (32 MB for the 4096 x 2048 atlas, converted on the CPU and copied to the driver at every
// start). The renderer makes its device objects around a one-texel stand-in, and its font texture
// then receives the atlas, so it still owns and deletes that texture. Returns false, leaving the
// renderer to upload the atlas itself on its first frame, when its objects could not be made.
bool upload_glyph_atlas() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  unsigned char* coverage = nullptr;
  int width = 0;
  int height = 0;
  atlas.GetTexDataAsAlpha8(&coverage, &width, &height);
  if (coverage == nullptr || atlas.TexPixelsRGBA32 != nullptr || atlas.TexPixelsUseColors) return false;

  auto* stand_in = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
  *stand_in = IM_COL32_WHITE;
  atlas.TexPixelsRGBA32 = stand_in;
  atlas.TexWidth = 1;
  atlas.TexHeight = 1;
  const bool made = ImGui_ImplOpenGL3_CreateDeviceObjects();
  atlas.TexWidth = width;
  atlas.TexHeight = height;
  atlas.TexPixelsRGBA32 = nullptr;
  IM_FREE(stand_in);
  const auto texture = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(atlas.TexID));
  if (!made || texture == 0) return false;

  // Errors left from before are not this upload's.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
  const GLint white_with_coverage[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_coverage);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  return glGetError() == GL_NO_ERROR;
}

// After an event the toolkit needs a few more frames to settle: a click shows its effect a frame
// later, a window that appears is sized in its first frame and drawn in the next.
constexpr int kSettleFrames = 3;

}  // namespace

std::expected<void, std::string> shell_run_window(const WindowOptions& options, const AppCreator& create,
                                                  const FrameUpdate& update, const FirstFrameShown& shown) {
  EarlyFonts early_fonts;
  const GlfwSession glfw;
  if (!glfw.ok) return std::unexpected(glfw_error("the window system could not be started"));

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
  if (options.icon) {
    GLFWimage icon{options.icon->width, options.icon->height, const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(window.get(), 1, &icon);
  }
  glfwMakeContextCurrent(window.get());
  glfwSwapInterval(1);

  ToolkitSession toolkit;
  toolkit.context = early_fonts.take();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is saved between runs
  io.LogFilename = nullptr;
  toolkit.platform = ImGui_ImplGlfw_InitForOpenGL(window.get(), true);
  toolkit.renderer = toolkit.platform && ImGui_ImplOpenGL3_Init("#version 330");
  if (!toolkit.renderer) return std::unexpected(std::string("the OpenGL 3.3 renderer could not be started"));
  KeyCollector collector;
  glfwSetWindowUserPointer(window.get(), &collector);
  glfwSetKeyCallback(window.get(), key_callback);

  const auto gui = std::make_shared<GlGuiContext>();
  {
    const float pixel_scale = pixel_scale_of(window.get());
    // Another scale needs its own atlas: the early one goes, and the creator loads the right one.
    if (pixel_scale != 1.0f) io.Fonts->Clear();
    std::unique_ptr<app::AppState> state = create(gui, pixel_scale);
    if (!upload_glyph_atlas()) {
      // Anything half made goes, and the renderer's first frame makes it all again its own way.
      ImGui_ImplOpenGL3_DestroyDeviceObjects();
    }
    int settle = kSettleFrames;
    bool first = true;
    while (!glfwWindowShouldClose(window.get())) {
      draw_frame(window.get(), *state, collector, update);
      if (first) {
        glfwShowWindow(window.get());
        // The renderer has its own copy of the glyph atlas now.
        io.Fonts->ClearTexData();
        first = false;
        if (shown) shown();
      }
      if (settle > 0) {
        --settle;
        glfwPollEvents();
        continue;
      }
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
  glfwSetWindowUserPointer(window.get(), nullptr);
  return {};
}

}  // namespace qv::shell
