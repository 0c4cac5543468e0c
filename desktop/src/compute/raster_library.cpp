// The figure libraries opened by their sonames, the versions the program was built against.
#include "compute/raster_library.hpp"

#include <dlfcn.h>

#include <optional>

namespace qv::compute {
namespace {

// Resolves one entry point into the table's member of the same name; false when it is missing.
template <typename Function>
bool bind(void* library, const char* name, Function& slot) {
  void* symbol = dlsym(library, name);
  slot = reinterpret_cast<Function>(symbol);
  return symbol != nullptr;
}

#define QV_RASTER_BIND(library, name) bind(library, #name, table.name)

std::optional<RasterLibrary> open_raster_library() {
  // RTLD_LOCAL keeps the symbols out of the global scope; a library loaded again by another's
  // dependency (librsvg's text layout reads fontconfig) is the same loaded copy, found by soname.
  constexpr int kMode = RTLD_NOW | RTLD_LOCAL;
  void* glib = dlopen("libglib-2.0.so.0", kMode);
  void* gobject = dlopen("libgobject-2.0.so.0", kMode);
  void* cairo = dlopen("libcairo.so.2", kMode);
  void* fontconfig = dlopen("libfontconfig.so.1", kMode);
  void* rsvg = dlopen("librsvg-2.so.2", kMode);
  if (glib == nullptr || gobject == nullptr || cairo == nullptr || fontconfig == nullptr || rsvg == nullptr) {
    return std::nullopt;
  }
  RasterLibrary table{};
  const bool bound =
      QV_RASTER_BIND(glib, g_error_free) && QV_RASTER_BIND(gobject, g_object_unref) &&
      QV_RASTER_BIND(rsvg, rsvg_handle_new_from_data) && QV_RASTER_BIND(rsvg, rsvg_handle_get_intrinsic_size_in_pixels) &&
      QV_RASTER_BIND(rsvg, rsvg_handle_get_intrinsic_dimensions) && QV_RASTER_BIND(rsvg, rsvg_handle_render_document) &&
      QV_RASTER_BIND(cairo, cairo_image_surface_create) && QV_RASTER_BIND(cairo, cairo_image_surface_get_data) &&
      QV_RASTER_BIND(cairo, cairo_image_surface_get_stride) && QV_RASTER_BIND(cairo, cairo_surface_status) &&
      QV_RASTER_BIND(cairo, cairo_surface_flush) && QV_RASTER_BIND(cairo, cairo_surface_destroy) &&
      QV_RASTER_BIND(cairo, cairo_create) && QV_RASTER_BIND(cairo, cairo_scale) && QV_RASTER_BIND(cairo, cairo_status) &&
      QV_RASTER_BIND(cairo, cairo_destroy) && QV_RASTER_BIND(fontconfig, FcConfigCreate) &&
      QV_RASTER_BIND(fontconfig, FcConfigParseAndLoadFromMemory) && QV_RASTER_BIND(fontconfig, FcConfigAppFontAddFile) &&
      QV_RASTER_BIND(fontconfig, FcConfigSetRescanInterval) && QV_RASTER_BIND(fontconfig, FcConfigSetCurrent) &&
      QV_RASTER_BIND(fontconfig, FcConfigDestroy);
  if (!bound) return std::nullopt;
  return table;
}

#undef QV_RASTER_BIND

}  // namespace

const RasterLibrary* compute_raster_library() {
  static const std::optional<RasterLibrary> library = open_raster_library();
  return library ? &*library : nullptr;
}

}  // namespace qv::compute
