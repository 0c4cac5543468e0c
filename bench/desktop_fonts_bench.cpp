// The glyph atlas alone, in a fresh GUI context each time, as start-up makes it: the ready-made
// atlas loaded (what the program does at one pixel per point), the faces rasterised into it (what
// it did before, and still does at other scales), and the 32-bit copy the OpenGL renderer would
// make of it for its upload.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "math/fonts.hpp"

namespace {

class Context {
 public:
  Context() : context_(ImGui::CreateContext()) { ImGui::SetCurrentContext(context_); }
  ~Context() { ImGui::DestroyContext(context_); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

 private:
  ImGuiContext* context_;
};

void count_glyphs(benchmark::State& state) {
  int glyphs = 0;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) glyphs += font->Glyphs.Size;
  state.counters["glyphs"] = glyphs;
  state.counters["fonts"] = ImGui::GetIO().Fonts->Fonts.Size;
}

// One atlas made per iteration by `install` at one pixel per point, its texture read as the 8-bit
// alpha the shell uploads or widened to RGBA for the renderer's own upload.
enum class Texture { Alpha8, Rgba32 };
void time_atlas(benchmark::State& state, void (*install)(float), Texture texture, bool counted) {
  for (auto _ : state) {
    const Context context;
    install(1.0f);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    if (texture == Texture::Alpha8) ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    else ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    benchmark::DoNotOptimize(pixels);
    if (counted) count_glyphs(state);
  }
}

// math_install_fonts: the 8-bit atlas the build made, as the shell uploads it.
void BM_FontAtlasLoaded(benchmark::State& state) {
  time_atlas(state, [](float scale) { qv::math::math_install_fonts(scale); }, Texture::Alpha8, true);
}
BENCHMARK(BM_FontAtlasLoaded)->Unit(benchmark::kMillisecond);

// The faces rasterised at start, then widened to RGBA for the renderer's own upload.
void BM_FontAtlasRasterised(benchmark::State& state) {
  time_atlas(state, [](float scale) { qv::math::math_add_font_faces(scale); }, Texture::Rgba32, true);
}
BENCHMARK(BM_FontAtlasRasterised)->Unit(benchmark::kMillisecond);

// The ready-made atlas widened to RGBA: the conversion the shell's 8-bit upload leaves out.
void BM_FontAtlasLoadedAsRgba(benchmark::State& state) {
  time_atlas(state, [](float scale) { qv::math::math_install_fonts(scale); }, Texture::Rgba32, false);
}
BENCHMARK(BM_FontAtlasLoadedAsRgba)->Unit(benchmark::kMillisecond);

}  // namespace
