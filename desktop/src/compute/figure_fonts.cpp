// The figures' fonts: the three embedded DejaVu Sans faces (assets/, the bytes the window draws
// with), handed to the SVG renderer through a private fontconfig configuration that knows no other
// font, so that a figure looks the same on every machine and no system font is ever opened.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "assets/assets.hpp"
#include "compute/raster.hpp"
#include "compute/raster_library.hpp"

// Read by the leak checker of sanitised builds, ignored otherwise. fontconfig stores the values of
// its patterns and the leaves of its character sets as offsets from their owner, not as pointers, so
// the checker cannot follow them from the live configuration and reports every one as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace qv::compute {
namespace {

using assets::FontFace;

// The load order: regular, bold, mono.
constexpr std::array<FontFace, 3> kFigureFaces = {FontFace::Sans, FontFace::SansBold, FontFace::SansMono};

// The generic families of the figures' style sheet mapped onto the loaded faces; every family the
// configuration does not hold (system-ui, ui-monospace, Menlo, a serif) falls through to the
// generic names after it or, when none follows, to DejaVu Sans, the default family.
constexpr const char* kFontRules = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="family" mode="append_last"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";

// One face as an anonymous in-memory file, named for the configuration by its /proc path: the
// renderer's font machinery reads fonts by file name, and this way the bytes never touch the disk.
// The descriptor stays open for the process's life. Empty when the file cannot be made.
std::string memory_font_file(FontFace face) {
  const std::string name(assets::assets_font_file_name(face));
  const int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) return {};
  const std::span<const std::uint8_t> bytes = assets::assets_font(face);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      close(fd);
      return {};
    }
    written += static_cast<std::size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

FigureSvgOptions compute_init_figure_fonts() {
  FigureSvgOptions options;
  const RasterLibrary* lib = compute_raster_library();
  if (lib == nullptr) return options;
  FcConfig* config = lib->FcConfigCreate();
  if (config == nullptr) return options;
  bool loaded = lib->FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontRules), FcTrue) == FcTrue;
  for (const FontFace face : kFigureFaces) {
    std::string file = memory_font_file(face);
    loaded = loaded && !file.empty() &&
             lib->FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())) == FcTrue;
    options.font_files.push_back(std::move(file));
  }
  // No rescans: the configuration names no directory, and a rescan would load the system's fonts.
  loaded = loaded && lib->FcConfigSetRescanInterval(config, 0) == FcTrue;
  // The renderer's text layout asks fontconfig's current configuration; nothing else in the program
  // uses fontconfig (the GUI reads its embedded fonts through FreeType directly).
  if (!loaded || lib->FcConfigSetCurrent(config) != FcTrue) {
    lib->FcConfigDestroy(config);
    return options;
  }
  lib->FcConfigDestroy(config);  // the current configuration keeps its own reference
  options.ready = true;
  return options;
}

const FigureSvgOptions& compute_figure_svg_options() {
  static const FigureSvgOptions options = compute_init_figure_fonts();
  return options;
}

}  // namespace qv::compute
