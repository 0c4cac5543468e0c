// One figure rasterised: the text sanitised and recoloured, parsed by librsvg with the private
// figure fonts, sized, drawn by cairo into a transparent premultiplied buffer at the scale, and
// turned into straight-alpha RGBA bytes. Every resource is released before the call returns.
#include <cstring>
#include <limits>
#include <memory>

#include "compute/raster.hpp"
#include "compute/raster_library.hpp"
#include "libm/libm.hpp"

namespace qv::compute {
namespace {

struct GObjectRelease {
  const RasterLibrary* lib;
  void operator()(gpointer object) const { lib->g_object_unref(object); }
};
struct SurfaceRelease {
  const RasterLibrary* lib;
  void operator()(cairo_surface_t* surface) const { lib->cairo_surface_destroy(surface); }
};
struct CairoRelease {
  const RasterLibrary* lib;
  void operator()(cairo_t* cr) const { lib->cairo_destroy(cr); }
};

// Errors are dropped: the caller only learns that there is no image.
void drop(const RasterLibrary& lib, GError* error) {
  if (error != nullptr) lib.g_error_free(error);
}

struct DocumentSize {
  double width = 0.0;
  double height = 0.0;
};

// The document's size in user units: its width and height when both are absolute lengths,
// otherwise its viewBox; a document with neither has size 0 (a 1-pixel image).
DocumentSize document_size(const RasterLibrary& lib, RsvgHandle* handle) {
  DocumentSize size;
  if (lib.rsvg_handle_get_intrinsic_size_in_pixels(handle, &size.width, &size.height) == TRUE) return size;
  gboolean has_width = FALSE;
  gboolean has_height = FALSE;
  gboolean has_viewbox = FALSE;
  RsvgLength width{};
  RsvgLength height{};
  RsvgRectangle viewbox{};
  lib.rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &width, &has_height, &height, &has_viewbox, &viewbox);
  if (has_viewbox == TRUE) return DocumentSize{viewbox.width, viewbox.height};
  return DocumentSize{};
}

}  // namespace

std::uint32_t compute_figure_pixel_side(float size, float scale) {
  const float scaled = size * scale;
  const double rounded = libm::libm_ceil(static_cast<double>(scaled));
  std::uint32_t side = 0;
  if (rounded != rounded || rounded <= 0.0) {
    side = 0;
  } else if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    side = std::numeric_limits<std::uint32_t>::max();
  } else {
    side = static_cast<std::uint32_t>(rounded);
  }
  if (side == 0) return 1;
  return side > kFigureMaxSide ? kFigureMaxSide : side;
}

std::array<std::uint8_t, 4> compute_straight_alpha(std::array<std::uint8_t, 4> premultiplied) {
  const std::uint8_t alpha = premultiplied[3];
  if (alpha == 255) return premultiplied;
  std::array<std::uint8_t, 4> out{0, 0, 0, alpha};
  for (std::size_t i = 0; i < 3; ++i) {
    const double c = static_cast<double>(premultiplied[i]) / (static_cast<double>(alpha) / 255.0) + 0.5;
    // 0 / 0 for a fully transparent pixel is not a number and gives 0.
    if (c != c) continue;
    const double kept = c < 0.0 ? 0.0 : (c > 255.0 ? 255.0 : c);
    out[i] = static_cast<std::uint8_t>(kept);
  }
  return out;
}

std::optional<FigureRaster> compute_rasterise_figure(std::string_view svg, bool dark, float scale) {
  if (svg.empty()) return std::nullopt;
  const std::string text = compute_theme_figure_colours(compute_sanitise_figure_svg(svg), dark);

  const RasterLibrary* lib = compute_raster_library();
  if (lib == nullptr) return std::nullopt;
  const FigureSvgOptions& options = compute_figure_svg_options();
  if (!options.ready) return std::nullopt;
  GError* error = nullptr;
  // No base file: a figure may not pull in files or other resources.
  const std::unique_ptr<RsvgHandle, GObjectRelease> handle(
      lib->rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error),
      GObjectRelease{lib});
  if (!handle) {
    drop(*lib, error);
    return std::nullopt;
  }

  const DocumentSize size = document_size(*lib, handle.get());
  const std::uint32_t width = compute_figure_pixel_side(static_cast<float>(size.width), scale);
  const std::uint32_t height = compute_figure_pixel_side(static_cast<float>(size.height), scale);

  // A new image surface is cleared to (0, 0, 0, 0); no background is painted.
  const std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
      lib->cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)),
      SurfaceRelease{lib});
  if (lib->cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  {
    const std::unique_ptr<cairo_t, CairoRelease> cr(lib->cairo_create(surface.get()), CairoRelease{lib});
    lib->cairo_scale(cr.get(), static_cast<double>(scale), static_cast<double>(scale));
    const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(static_cast<float>(size.width)),
                                 static_cast<double>(static_cast<float>(size.height))};
    if (lib->rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error) != TRUE ||
        lib->cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      drop(*lib, error);
      return std::nullopt;
    }
  }
  lib->cairo_surface_flush(surface.get());

  // cairo's ARGB32 is one native-endian 32-bit word per pixel: alpha, red, green, blue from the top.
  FigureRaster raster;
  raster.width = width;
  raster.height = height;
  raster.rgba.resize(static_cast<std::size_t>(width) * height * 4u);
  const unsigned char* data = lib->cairo_image_surface_get_data(surface.get());
  const auto stride = static_cast<std::size_t>(lib->cairo_image_surface_get_stride(surface.get()));
  std::uint8_t* out = raster.rgba.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<std::size_t>(y) * stride;
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t word = 0;
      std::memcpy(&word, row + static_cast<std::size_t>(x) * 4u, sizeof word);
      const std::array<std::uint8_t, 4> pixel = compute_straight_alpha(
          {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word),
           static_cast<std::uint8_t>(word >> 24)});
      std::memcpy(out, pixel.data(), 4);
      out += 4;
    }
  }
  return raster;
}

}  // namespace qv::compute
