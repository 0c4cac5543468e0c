// The build's atlas generator: rasterises the program's faces at one pixel per point, exactly as
// the program would at start-up, and writes the atlas record the program embeds and loads instead.
// usage: qv_font_atlas <output file>
#include <imgui.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "math/fonts.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output file>\n", argc > 0 ? argv[0] : "qv_font_atlas");
    return 2;
  }
  ImGuiContext* context = ImGui::CreateContext();
  qv::math::math_add_font_faces(1.0f);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  const std::vector<std::uint8_t> record = qv::math::math_font_atlas_record(1.0f);
  ImGui::DestroyContext(context);
  if (record.empty()) {
    std::fprintf(stderr, "qv_font_atlas: the atlas could not be built\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "qv_font_atlas: cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(record.data(), 1, record.size(), out) == record.size();
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "qv_font_atlas: cannot write %s\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
