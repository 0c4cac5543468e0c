// The program's fonts: the embedded DejaVu faces (assets/) installed in the GUI context's
// atlas at every size the screens use, the atlas record made from them at build time, and the
// lookup of an installed font by family and size.
#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "assets/assets.hpp"
#include "assets/embed.hpp"
#include "math/fonts.hpp"

// The atlas record the build made from the faces below (desktop/tools/font_atlas.cpp); the
// generator itself is built from this file without it.
#ifndef QV_FONT_ATLAS_GENERATOR
QV_EMBED_FILE(qv_font_atlas, QV_FONT_ATLAS_FILE);
#endif

namespace qv::math {
namespace {

// Every block the model's texts and the screens draw from, for the proportional face, which carries
// the document's texts and equations. ImWchar is 16 bits in the system's ImGui, so nothing beyond
// the Basic Multilingual Plane can be installed.
constexpr ImWchar kTextRanges[] = {
    0x0020, 0x00FF,  // Basic Latin and Latin-1 (× · ° ² µ)
    0x0100, 0x017F,  // Latin Extended-A
    0x02B0, 0x02FF,  // spacing modifier letters (ˆ ˇ ˉ)
    0x0370, 0x03FF,  // Greek
    0x1D2C, 0x1D6A,  // modifier letters (ᵀ ᵢ)
    0x1D9B, 0x1DBF,  // more modifier letters (ᶜ ᶠ ᶻ)
    0x2000, 0x206F,  // general punctuation (— … • ‖ ‘ ’)
    0x2070, 0x209F,  // superscripts and subscripts
    0x2100, 0x214F,  // letterlike symbols (ℝ ℂ ℕ)
    0x2190, 0x21FF,  // arrows (→ ↑ ↓)
    0x2200, 0x22FF,  // mathematical operators (∑ ∫ ∏ ≤ ≠ ⊗ ⋯ − √)
    0x2300, 0x23FF,  // miscellaneous technical (⌈ ⌉ ⌊ ⌋ and the bracket pieces)
    0x25A0, 0x25FF,  // geometric shapes (▸ ▾ ●)
    0x2600, 0x2600,  // ☀, the light-theme switch
    0x263E, 0x263E,  // ☾, the dark-theme switch
    0x27E8, 0x27E9,  // ⟨ ⟩
    0x2C7C, 0x2C7C,  // ⱼ
    0,
};

// The headings, values and code faces: the same without the rarer symbol blocks, which keeps the
// atlas (built at every start) a third smaller.
constexpr ImWchar kHeadingRanges[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x0370, 0x03FF, 0x1D40, 0x1D40, 0x2000, 0x206F, 0x2070, 0x209F,
    0x2190, 0x21FF, 0x2200, 0x22FF, 0x2600, 0x2600, 0x263E, 0x263E, 0,
};

// The equations' characters: letters, Greek, operators, arrows, brackets and the letterlike symbols.
constexpr ImWchar kMathRanges[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x02B0, 0x02FF, 0x0300, 0x036F, 0x0370, 0x03FF, 0x2000, 0x206F,
    0x2070, 0x209F, 0x20D0, 0x20FF, 0x2100, 0x214F, 0x2190, 0x21FF, 0x2200, 0x22FF, 0x2300, 0x23FF,
    0x27E8, 0x27E9, 0,
};

using assets::FontFace;

// A family's faces in order: a character comes from the first that has it (the later ones are
// merged into the same ImGui font).
constexpr FontFace kProportionalFaces[] = {FontFace::Sans};
constexpr FontFace kBoldFaces[] = {FontFace::SansBold, FontFace::Sans};
constexpr FontFace kItalicFaces[] = {FontFace::SansOblique};
constexpr FontFace kMonospaceFaces[] = {FontFace::SansMono, FontFace::Sans};
constexpr FontFace kMathFaces[] = {FontFace::Serif, FontFace::Sans};
constexpr FontFace kMathItalicFaces[] = {FontFace::SerifItalic, FontFace::Serif, FontFace::Sans};
constexpr FontFace kMathBoldFaces[] = {FontFace::SerifBold, FontFace::Serif, FontFace::Sans};

// One installed family: its faces at each of its sizes.
struct Face {
  FontFamily family;
  std::span<const FontFace> faces;
  std::span<const float> sizes;
  const ImWchar* ranges;
};

constexpr float kProportionalSizes[] = {12.0f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f, 15.5f, 16.0f, 17.0f, 19.0f, 21.0f};
// 14.5 is the default size, at which the bold labels of the notice card, the route banner, the
// target row and the Compute button are drawn.
constexpr float kBoldSizes[] = {11.5f, 13.5f, 14.5f, 15.0f, 17.0f, 19.0f, 22.0f, 24.0f, 26.0f};
constexpr float kItalicSizes[] = {14.5f, 15.5f, 19.0f};
constexpr float kMonospaceSizes[] = {12.0f, 14.0f};
// The equation at 21, its scripts (14.91) and conditions at 15.5, second-level scripts at 10.5 to
// 11, big operators at 23.1 to 36.75: each drawn from the nearest of these, scaled.
constexpr float kMathSizes[] = {11.0f, 15.5f, 21.0f, 30.5f, 37.0f};
constexpr float kDefaultSize = 14.5f;

// The fonts enter the atlas in this order, each face at each of its sizes.
constexpr std::array<Face, 7> kFaces{{
    {FontFamily::Proportional, kProportionalFaces, kProportionalSizes, kTextRanges},
    {FontFamily::Bold, kBoldFaces, kBoldSizes, kHeadingRanges},
    {FontFamily::Italic, kItalicFaces, kItalicSizes, kHeadingRanges},
    {FontFamily::Monospace, kMonospaceFaces, kMonospaceSizes, kHeadingRanges},
    {FontFamily::Math, kMathFaces, kMathSizes, kMathRanges},
    {FontFamily::MathItalic, kMathItalicFaces, kMathSizes, kMathRanges},
    {FontFamily::MathBold, kMathBoldFaces, kMathSizes, kMathRanges},
}};

const Face& face_of(FontFamily family) {
  for (const Face& face : kFaces) {
    if (face.family == family) return face;
  }
  return kFaces[0];
}

float usable_scale(float pixel_scale) {
  return pixel_scale >= 1.0f && std::isfinite(pixel_scale) ? pixel_scale : 1.0f;
}

constexpr unsigned kBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
// Wide textures keep the atlas within the 8192-pixel side every current driver accepts.
constexpr int kTextureWidth = 4096;

// The place of the default font among the atlas's fonts.
int default_font_index() {
  int index = 0;
  for (const Face& face : kFaces) {
    for (const float size : face.sizes) {
      if (face.family == FontFamily::Proportional && size == kDefaultSize) return index;
      ++index;
    }
  }
  return 0;
}

int font_count() {
  int count = 0;
  for (const Face& face : kFaces) count += static_cast<int>(face.sizes.size());
  return count;
}

// ---- The atlas record ----
//
// A header, then per font its metrics and glyphs, then the custom rectangles, then the 8-bit
// pixels. Glyphs and rectangles are kept as the toolkit lays them out, so a record is only read by
// the toolkit version and the faces, sizes and ranges that made it: the header names them by a
// fingerprint.

constexpr char kRecordMagic[8] = {'Q', 'V', 'A', 'T', 'L', 'A', 'S', '1'};

struct RecordHeader {
  char magic[8];
  std::uint64_t fingerprint;
  std::int32_t width, height;
  std::int32_t font_count, rect_count;
  std::int32_t pack_id_cursors, pack_id_lines;
  float uv_scale[2], uv_white[2];
  float uv_lines[IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1][4];
};

struct FontHeader {
  float size, scale, ascent, descent;
  std::uint32_t fallback_char, ellipsis_char, dot_char;
  std::int32_t metrics_surface;
  std::int32_t glyph_count;
};

// A custom rectangle without its font pointer: the atlas's own (cursors, lines) have none.
struct RectRecord {
  std::uint16_t width, height, x, y;
  std::uint32_t glyph_id;
  float advance_x, offset_x, offset_y;
};

static_assert(std::is_trivially_copyable_v<ImFontGlyph>);

// FNV-1a over what decides the atlas: the toolkit's version and glyph layout, the builder, the
// texture width, the scale, and each face, size and range.
class Fingerprint {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
  }
  template <typename T>
  void add(const T& value) {
    add(&value, sizeof value);
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t definition_fingerprint(float pixel_scale) {
  Fingerprint print;
  print.add(static_cast<std::int32_t>(IMGUI_VERSION_NUM));
  print.add(static_cast<std::uint32_t>(sizeof(ImFontGlyph)));
  print.add(kBuilderFlags);
  print.add(kTextureWidth);
  print.add(pixel_scale);
  for (const Face& face : kFaces) {
    print.add(face.family);
    // A face by its length and its table directory, whose entries carry each table's checksum:
    // hashing all of the faces would cost the start-up milliseconds.
    for (const FontFace font : face.faces) {
      const std::span<const std::uint8_t> data = assets::assets_font(font);
      print.add(data.size());
      print.add(data.data(), std::min<std::size_t>(data.size(), 512));
    }
    for (const float size : face.sizes) print.add(size);
    for (const ImWchar* range = face.ranges; *range != 0; ++range) print.add(*range);
  }
  return print.value();
}

class RecordWriter {
 public:
  template <typename T>
  void put(const T& value) {
    put_bytes(&value, sizeof value);
  }
  void put_bytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), bytes, bytes + size);
  }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Reads in order; any read past the end fails the reader for good.
class RecordReader {
 public:
  explicit RecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  template <typename T>
  bool get(T& value) {
    return get_bytes(&value, sizeof value);
  }
  bool get_bytes(void* out, std::size_t size) {
    const std::uint8_t* in = nullptr;
    if (!get_view(in, size)) return false;
    if (size != 0) std::memcpy(out, in, size);
    return true;
  }
  // The next size bytes where they lie, not copied.
  bool get_view(const std::uint8_t*& out, std::size_t size) {
    if (!ok_ || size > bytes_.size() - at_) return ok_ = false;
    out = bytes_.data() + at_;
    at_ += size;
    return true;
  }
  bool at_end() const { return ok_ && at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void set_global_scale(float pixel_scale) {
  ImGuiIO& io = ImGui::GetIO();
  io.FontDefault = io.Fonts->Fonts.Size > default_font_index() ? io.Fonts->Fonts[default_font_index()] : nullptr;
  io.FontGlobalScale = 1.0f / pixel_scale;
}

}  // namespace

std::span<const float> math_font_sizes(FontFamily family) { return face_of(family).sizes; }

void math_add_font_faces(float pixel_scale) {
  pixel_scale = usable_scale(pixel_scale);
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = kBuilderFlags;
  atlas.TexDesiredWidth = kTextureWidth;
  for (const Face& face : kFaces) {
    for (const float size : face.sizes) {
      ImFont* font = nullptr;
      for (const FontFace font_face : face.faces) {
        const std::span<const std::uint8_t> data = assets::assets_font(font_face);
        ImFontConfig config;
        // The toolkit copies the face anyway; the binary's copy stays read-only.
        config.FontDataOwnedByAtlas = false;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.MergeMode = font != nullptr;  // a merged face only adds the characters before it lacked
        ImFont* added = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()),
                                                   static_cast<int>(data.size()), size * pixel_scale, &config,
                                                   face.ranges);
        if (font == nullptr) font = added;
      }
    }
  }
  set_global_scale(pixel_scale);
}

std::vector<std::uint8_t> math_font_atlas_record(float pixel_scale) {
  pixel_scale = usable_scale(pixel_scale);
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (!atlas.IsBuilt() || atlas.TexPixelsAlpha8 == nullptr || atlas.TexPixelsUseColors ||
      atlas.Fonts.Size != font_count())
    return {};
  RecordWriter out;
  RecordHeader header{};
  std::memcpy(header.magic, kRecordMagic, sizeof kRecordMagic);
  header.fingerprint = definition_fingerprint(pixel_scale);
  header.width = atlas.TexWidth;
  header.height = atlas.TexHeight;
  header.font_count = atlas.Fonts.Size;
  header.rect_count = atlas.CustomRects.Size;
  header.pack_id_cursors = atlas.PackIdMouseCursors;
  header.pack_id_lines = atlas.PackIdLines;
  header.uv_scale[0] = atlas.TexUvScale.x;
  header.uv_scale[1] = atlas.TexUvScale.y;
  header.uv_white[0] = atlas.TexUvWhitePixel.x;
  header.uv_white[1] = atlas.TexUvWhitePixel.y;
  for (int i = 0; i <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++i) {
    const ImVec4& uv = atlas.TexUvLines[i];
    header.uv_lines[i][0] = uv.x;
    header.uv_lines[i][1] = uv.y;
    header.uv_lines[i][2] = uv.z;
    header.uv_lines[i][3] = uv.w;
  }
  out.put(header);
  for (const ImFont* font : atlas.Fonts) {
    const FontHeader font_header{font->FontSize,    font->Scale,        font->Ascent,
                                 font->Descent,     font->FallbackChar, font->EllipsisChar,
                                 font->DotChar,     font->MetricsTotalSurface, font->Glyphs.Size};
    out.put(font_header);
    out.put_bytes(font->Glyphs.Data, sizeof(ImFontGlyph) * static_cast<std::size_t>(font->Glyphs.Size));
  }
  for (const ImFontAtlasCustomRect& rect : atlas.CustomRects) {
    if (rect.Font != nullptr) return {};  // a glyph drawn into the atlas: not the atlas's own
    out.put(RectRecord{rect.Width, rect.Height, rect.X, rect.Y, rect.GlyphID, rect.GlyphAdvanceX, rect.GlyphOffset.x,
                       rect.GlyphOffset.y});
  }
  out.put_bytes(atlas.TexPixelsAlpha8, static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight));
  return out.take();
}

namespace {

// Where a loaded atlas's pixels live: a copy on the toolkit's heap, or the embedded record itself.
enum class Pixels { Copied, Borrowed };

// The atlas of a record, built apart from the GUI context's so that a bad record changes nothing;
// null when the record is not one of these faces at pixel_scale, or is damaged.
std::unique_ptr<ImFontAtlas> read_atlas_record(std::span<const std::uint8_t> record, float pixel_scale,
                                               Pixels pixels) {
  RecordReader in(record);
  RecordHeader header{};
  if (!in.get(header) || std::memcmp(header.magic, kRecordMagic, sizeof kRecordMagic) != 0 ||
      header.fingerprint != definition_fingerprint(pixel_scale) || header.font_count != font_count() ||
      header.width <= 0 || header.height <= 0 || header.width > 16384 || header.height > 16384 ||
      header.rect_count < 0 || header.rect_count > 64)
    return nullptr;
  auto atlas = std::make_unique<ImFontAtlas>();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = kBuilderFlags;
  atlas->TexDesiredWidth = kTextureWidth;
  atlas->TexWidth = header.width;
  atlas->TexHeight = header.height;
  atlas->TexUvScale = ImVec2(header.uv_scale[0], header.uv_scale[1]);
  atlas->TexUvWhitePixel = ImVec2(header.uv_white[0], header.uv_white[1]);
  for (int i = 0; i <= IM_DRAWLIST_TEX_LINES_WIDTH_MAX; ++i) {
    const float* uv = header.uv_lines[i];
    atlas->TexUvLines[i] = ImVec4(uv[0], uv[1], uv[2], uv[3]);
  }
  atlas->PackIdMouseCursors = header.pack_id_cursors;
  atlas->PackIdLines = header.pack_id_lines;
  for (int i = 0; i < header.font_count; ++i) {
    FontHeader font_header{};
    if (!in.get(font_header) || font_header.glyph_count <= 0 || font_header.glyph_count > 0x10000) return nullptr;
    ImFont* font = IM_NEW(ImFont);
    atlas->Fonts.push_back(font);  // owned by the atlas from here on
    font->ContainerAtlas = atlas.get();
    font->FontSize = font_header.size;
    font->Scale = font_header.scale;
    font->Ascent = font_header.ascent;
    font->Descent = font_header.descent;
    font->FallbackChar = static_cast<ImWchar>(font_header.fallback_char);
    font->EllipsisChar = static_cast<ImWchar>(font_header.ellipsis_char);
    font->DotChar = static_cast<ImWchar>(font_header.dot_char);
    font->MetricsTotalSurface = font_header.metrics_surface;
    font->Glyphs.resize(font_header.glyph_count);
    if (!in.get_bytes(font->Glyphs.Data, sizeof(ImFontGlyph) * static_cast<std::size_t>(font_header.glyph_count)))
      return nullptr;
    // The code-point tables and the fallback glyph, as the builder's last step makes them.
    font->BuildLookupTable();
  }
  for (int i = 0; i < header.rect_count; ++i) {
    RectRecord rect{};
    if (!in.get(rect)) return nullptr;
    ImFontAtlasCustomRect custom;
    custom.Width = rect.width;
    custom.Height = rect.height;
    custom.X = rect.x;
    custom.Y = rect.y;
    custom.GlyphID = rect.glyph_id;
    custom.GlyphAdvanceX = rect.advance_x;
    custom.GlyphOffset = ImVec2(rect.offset_x, rect.offset_y);
    custom.Font = nullptr;
    atlas->CustomRects.push_back(custom);
  }
  const std::size_t pixel_count = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
  if (pixels == Pixels::Borrowed) {
    // Only read from here on (uploads, the record writer): the toolkit writes the pixels of an
    // atlas it builds itself, into a buffer of its own, and its free passes this one by.
    const std::uint8_t* in_place = nullptr;
    if (!in.get_view(in_place, pixel_count) || !in.at_end()) return nullptr;
    atlas->TexPixelsAlpha8 = const_cast<unsigned char*>(in_place);
  } else {
    atlas->TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(pixel_count));  // freed by the atlas
    if (!in.get_bytes(atlas->TexPixelsAlpha8, pixel_count) || !in.at_end()) return nullptr;
  }
  atlas->TexPixelsUseColors = false;
  atlas->TexReady = true;
  return atlas;
}

// Moves a built atlas into the current context's, whose fonts it replaces.
void adopt_atlas(ImFontAtlas& source, float pixel_scale) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  atlas.FontBuilderIO = source.FontBuilderIO;
  atlas.FontBuilderFlags = source.FontBuilderFlags;
  atlas.TexDesiredWidth = source.TexDesiredWidth;
  atlas.TexWidth = source.TexWidth;
  atlas.TexHeight = source.TexHeight;
  atlas.TexUvScale = source.TexUvScale;
  atlas.TexUvWhitePixel = source.TexUvWhitePixel;
  std::memcpy(atlas.TexUvLines, source.TexUvLines, sizeof atlas.TexUvLines);
  atlas.PackIdMouseCursors = source.PackIdMouseCursors;
  atlas.PackIdLines = source.PackIdLines;
  atlas.CustomRects.swap(source.CustomRects);
  atlas.Fonts.swap(source.Fonts);
  for (ImFont* font : atlas.Fonts) font->ContainerAtlas = &atlas;
  atlas.TexPixelsAlpha8 = source.TexPixelsAlpha8;
  source.TexPixelsAlpha8 = nullptr;
  atlas.TexPixelsUseColors = source.TexPixelsUseColors;
  atlas.TexReady = source.TexReady;
  set_global_scale(pixel_scale);
}

}  // namespace

namespace {

bool load_font_atlas(std::span<const std::uint8_t> record, float pixel_scale, Pixels pixels) {
  pixel_scale = usable_scale(pixel_scale);
  const std::unique_ptr<ImFontAtlas> atlas = read_atlas_record(record, pixel_scale, pixels);
  if (atlas == nullptr) return false;
  adopt_atlas(*atlas, pixel_scale);
  return true;
}

void* toolkit_alloc(std::size_t size, void* /*user_data*/) { return std::malloc(size); }

// The toolkit frees an atlas's pixels when the atlas is cleared, rebuilt or destroyed; the pixels
// borrowed from the embedded record are never its to free.
void toolkit_free(void* block, void* /*user_data*/) {
  const std::span<const std::uint8_t> embedded = math_embedded_font_atlas();
  const auto* byte = static_cast<const std::uint8_t*>(block);
  if (!embedded.empty() && std::less_equal<>()(embedded.data(), byte) &&
      std::less<>()(byte, embedded.data() + embedded.size()))
    return;
  std::free(block);
}

// Installed before main, before any thread or GUI context: the toolkit's allocator is one pair of
// globals for the whole process, read at every allocation.
const bool kToolkitAllocatorInstalled = [] {
  ImGui::SetAllocatorFunctions(toolkit_alloc, toolkit_free);
  return true;
}();

}  // namespace

bool math_load_font_atlas(std::span<const std::uint8_t> record, float pixel_scale) {
  return load_font_atlas(record, pixel_scale, Pixels::Copied);
}

std::span<const std::uint8_t> math_embedded_font_atlas() {
#ifdef QV_FONT_ATLAS_GENERATOR
  return {};
#else
  return {reinterpret_cast<const std::uint8_t*>(qv_font_atlas), static_cast<std::size_t>(qv_font_atlas_end - qv_font_atlas)};
#endif
}

void math_install_fonts(float pixel_scale) {
  pixel_scale = usable_scale(pixel_scale);
  // The 8 MB of pixels are used where the binary holds them: copying them cost every start some
  // 2,000 page faults and a tenth of a second of CPU, beside the window system's own start.
  if (pixel_scale == 1.0f && load_font_atlas(math_embedded_font_atlas(), pixel_scale, Pixels::Borrowed)) return;
  math_add_font_faces(pixel_scale);
}

ImFont* math_font(FontFamily family, float size) {
  const ImGuiIO& io = ImGui::GetIO();
  const ImVector<ImFont*>& fonts = io.Fonts->Fonts;
  // math_install_fonts is the atlas's only writer, so a font's place in it tells its family and
  // size (the atlas may have dropped the fonts' configuration data once built).
  std::size_t first = 0;
  for (const Face& face : kFaces) {
    if (face.family != family) {
      first += face.sizes.size();
      continue;
    }
    if (first + face.sizes.size() > static_cast<std::size_t>(fonts.Size)) break;
    std::size_t best = 0;
    for (std::size_t i = 1; i < face.sizes.size(); ++i) {
      if (std::fabs(face.sizes[i] - size) < std::fabs(face.sizes[best] - size)) best = i;
    }
    return fonts[static_cast<int>(first + best)];
  }
  if (io.FontDefault != nullptr) return io.FontDefault;
  return fonts.empty() ? nullptr : fonts[0];
}

}  // namespace qv::math
