// The figure libraries (librsvg, cairo, GObject, GLib, fontconfig) reached through a table of
// their entry points, opened on the first figure instead of being linked: together with what they
// pull in they are some forty shared libraries, and binding them at start delayed the window's
// first frame, which draws no figure. The headers give the entry points' types only.
#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

namespace qv::compute {

// Every entry point the rasteriser and its font setup call, named as the libraries name them.
struct RasterLibrary {
  decltype(&::g_error_free) g_error_free;
  decltype(&::g_object_unref) g_object_unref;
  decltype(&::rsvg_handle_new_from_data) rsvg_handle_new_from_data;
  decltype(&::rsvg_handle_get_intrinsic_size_in_pixels) rsvg_handle_get_intrinsic_size_in_pixels;
  decltype(&::rsvg_handle_get_intrinsic_dimensions) rsvg_handle_get_intrinsic_dimensions;
  decltype(&::rsvg_handle_render_document) rsvg_handle_render_document;
  decltype(&::cairo_image_surface_create) cairo_image_surface_create;
  decltype(&::cairo_image_surface_get_data) cairo_image_surface_get_data;
  decltype(&::cairo_image_surface_get_stride) cairo_image_surface_get_stride;
  decltype(&::cairo_surface_status) cairo_surface_status;
  decltype(&::cairo_surface_flush) cairo_surface_flush;
  decltype(&::cairo_surface_destroy) cairo_surface_destroy;
  decltype(&::cairo_create) cairo_create;
  decltype(&::cairo_scale) cairo_scale;
  decltype(&::cairo_status) cairo_status;
  decltype(&::cairo_destroy) cairo_destroy;
  decltype(&::FcConfigCreate) FcConfigCreate;
  decltype(&::FcConfigParseAndLoadFromMemory) FcConfigParseAndLoadFromMemory;
  decltype(&::FcConfigAppFontAddFile) FcConfigAppFontAddFile;
  decltype(&::FcConfigSetRescanInterval) FcConfigSetRescanInterval;
  decltype(&::FcConfigSetCurrent) FcConfigSetCurrent;
  decltype(&::FcConfigDestroy) FcConfigDestroy;
};

// The table, its libraries opened once per process on the first call (safe from any number of
// threads at once) and kept open for the process's life; null when a library or one of its entry
// points cannot be found, and then no figure is drawn.
const RasterLibrary* compute_raster_library();

}  // namespace qv::compute
