// The figure rasteriser: a golden figure drawn pixel for pixel, the private fonts, the theme's
// greys, the sizes, the straight-alpha bytes, each stage's refusals and many threads at once.
#include "compute/raster.hpp"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qv::compute {
namespace raster_test {
namespace {

// The build supplies this directory as a macro; the golden SVG and both PAM files are read from
// it.
const std::string kFixtures = QV_TEST_FIXTURES;

// Binary mode keeps the pixel bytes as they are on every platform. A file that cannot be opened
// gives an empty string, not an error, so callers have to check what they get.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A raster as a PAM file (width, height, RGB_ALPHA), the golden files' format.
std::string to_pam(const FigureRaster& raster) {
  std::ostringstream out;
  out << "P7\nWIDTH " << raster.width << "\nHEIGHT " << raster.height
      << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  // The raw pixels follow straight after the newline that ends the header, four bytes each.
  out.write(reinterpret_cast<const char*>(raster.rgba.data()), static_cast<std::streamsize>(raster.rgba.size()));
  return out.str();
}

// Reads back what to_pam writes. Only WIDTH and HEIGHT are used and the other header words are
// skipped; depth and channel order are taken to be four-byte RGBA. Empty text, as from a missing
// file, has no ENDHDR and gives nullopt.
std::optional<FigureRaster> from_pam(const std::string& text) {
  std::istringstream in(text);
  std::string word;
  FigureRaster raster;
  while (in >> word && word != "ENDHDR") {
    if (word == "WIDTH") in >> raster.width;
    if (word == "HEIGHT") in >> raster.height;
  }
  if (word != "ENDHDR") return std::nullopt;
  // Extraction stops in front of the newline after ENDHDR. This drops that one byte; without it
  // every pixel byte would be shifted by one.
  in.get();
  // The width is widened before multiplying, so the product is computed in size_t, not in 32 bits.
  raster.rgba.resize(static_cast<std::size_t>(raster.width) * raster.height * 4u);
  in.read(reinterpret_cast<char*>(raster.rgba.data()), static_cast<std::streamsize>(raster.rgba.size()));
  // A file with too few pixel bytes sets the stream's fail state and is rejected here.
  if (!in) return std::nullopt;
  return raster;
}

// Pixels are stored row by row, so (30, 10) in a raster 80 wide starts at byte (10*80 + 30)*4 =
// 3320. There is no range check: x and y must lie inside the raster.
std::array<int, 4> pixel(const FigureRaster& raster, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (static_cast<std::size_t>(y) * raster.width + x) * 4u;
  return {raster.rgba[at], raster.rgba[at + 1], raster.rgba[at + 2], raster.rgba[at + 3]};
}

// The viewBox equals the stated size, so one user unit is one pixel at scale 1 and two at scale 2.
// The body goes in unescaped and has to be valid markup.
std::string svg_document(int width, int height, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\">" +
         body + "</svg>";
}

// One line of text in a family and weight, drawn black on nothing.
FigureRaster text_in(const std::string& family, const std::string& weight = "400") {
  const std::string svg = svg_document(
      160, 30,
      "<text x=\"4\" y=\"22\" font-size=\"18\" font-family=\"" + family + "\" font-weight=\"" + weight + "\">Qgx=1.5 ~ii</text>");
  const std::optional<FigureRaster> raster = compute_rasterise_figure(svg, false, 1.0f);
  // A failure is recorded here and an empty raster returned, so the calling test carries on with
  // its other families.
  EXPECT_TRUE(raster.has_value()) << family;
  return raster.value_or(FigureRaster{});
}

std::size_t inked_pixels(const FigureRaster& raster) {
  std::size_t count = 0;
  // Starts at byte 3, the alpha of the first pixel, and steps a whole pixel at a time. Faint edge
  // pixels count too, as any alpha above zero is ink.
  for (std::size_t i = 3; i < raster.rgba.size(); i += 4) count += raster.rgba[i] != 0 ? 1 : 0;
  return count;
}

TEST(FigureRaster, TheGoldenFigureMatchesItsPixelsWithinOneUnit) {
  const std::string svg = read_text(kFixtures + "/golden_figure.svg");
  ASSERT_FALSE(svg.empty());
  for (const bool dark : {false, true}) {
    const std::string golden = kFixtures + (dark ? "/golden_figure_dark.pam" : "/golden_figure_light.pam");
    const std::optional<FigureRaster> raster = compute_rasterise_figure(svg, dark, 2.0f);
    ASSERT_TRUE(raster.has_value());
    // With QV_UPDATE_GOLDEN set, the golden file is overwritten by the present drawing and then
    // read back, so the comparison below no longer tests anything new. The temporary stream closes
    // at the end of this statement, before the file is read.
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) std::ofstream(golden, std::ios::binary) << to_pam(*raster);
    const std::optional<FigureRaster> expected = from_pam(read_text(golden));
    ASSERT_TRUE(expected.has_value()) << golden;
    // Equal sizes have to be established first, because the loop below uses one index for both
    // pixel arrays.
    ASSERT_EQ(raster->width, expected->width);
    ASSERT_EQ(raster->height, expected->height);
    std::size_t off = 0;
    for (std::size_t i = 0; i < raster->rgba.size(); ++i) {
      const int difference = static_cast<int>(raster->rgba[i]) - static_cast<int>(expected->rgba[i]);
      // Each colour and alpha byte is compared by itself, so a pixel can add up to four to the
      // count.
      if (difference > 1 || difference < -1) ++off;
    }
    EXPECT_EQ(off, 0u) << "bytes off by more than one unit, dark " << dark;
  }
}

TEST(FigureRaster, DrawsAtTheScaleWithStraightAlphaAndTheThemesGreys) {
  // Four 10 x 10 squares become 20 x 20 pixels at scale 2. The samples below are taken at their
  // centres: pixel (30, 10) is user point (15, 5), in the second square, and (70, 30) is (35, 15),
  // which no square covers.
  const std::string svg = svg_document(
      40, 20,
      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#336699\"/>"
      "<rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#8a8794\"/>"
      "<rect x=\"20\" y=\"0\" width=\"10\" height=\"10\" fill=\"#85828F\"/>"
      "<rect x=\"0\" y=\"10\" width=\"10\" height=\"10\" fill=\"#ff0000\" fill-opacity=\"0.5\"/>");
  const std::optional<FigureRaster> light = compute_rasterise_figure(svg, false, 2.0f);
  const std::optional<FigureRaster> dark = compute_rasterise_figure(svg, true, 2.0f);
  ASSERT_TRUE(light && dark);
  EXPECT_EQ(light->width, 80u);
  EXPECT_EQ(light->height, 40u);
  EXPECT_EQ(light->rgba.size(), 80u * 40u * 4u);
  EXPECT_EQ(pixel(*light, 10, 10), (std::array<int, 4>{0x33, 0x66, 0x99, 255}));
  EXPECT_EQ(pixel(*light, 30, 10), (std::array<int, 4>{0x8a, 0x87, 0x94, 255}));
  // The same square that stays 8a8794 in the light theme turns to the lighter a19eac in the dark
  // one.
  EXPECT_EQ(pixel(*dark, 30, 10), (std::array<int, 4>{0xa1, 0x9e, 0xac, 255}));
  // Upper case is not one of the three tones.
  EXPECT_EQ(pixel(*dark, 50, 10), (std::array<int, 4>{0x85, 0x82, 0x8f, 255}));
  // Half-transparent red comes back as full red at half alpha, not premultiplied.
  const std::array<int, 4> red = pixel(*light, 10, 30);
  EXPECT_EQ(red[0], 255);
  EXPECT_EQ(red[1], 0);
  // Half of 255 is 127.5, so the tolerance of one accepts rounding either way. Premultiplied bytes
  // would show a red near 128 instead of 255.
  EXPECT_NEAR(red[3], 128, 1);
  // Nothing was drawn on the right: no background is painted.
  EXPECT_EQ(pixel(*light, 70, 30), (std::array<int, 4>{0, 0, 0, 0}));
  const std::optional<FigureRaster> small = compute_rasterise_figure(svg, false, 1.0f);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 40u);
  EXPECT_EQ(small->height, 20u);
}

TEST(FigureRaster, UsesOnlyTheThreeEmbeddedFaces) {
  // The first rasterisation sets up the fonts, so it must come before fontconfig is asked what is
  // loaded. Doing it here keeps the test independent of whether others ran first.
  ASSERT_TRUE(compute_rasterise_figure(svg_document(4, 4, ""), false, 1.0f).has_value());  // fonts set up
  // A null configuration means the process's current one. The returned sets belong to it and must
  // not be freed.
  const FcFontSet* application = FcConfigGetFonts(nullptr, FcSetApplication);
  const FcFontSet* system = FcConfigGetFonts(nullptr, FcSetSystem);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->nfont, 3);
  EXPECT_TRUE(system == nullptr || system->nfont == 0);

  const FigureRaster sans = text_in("DejaVu Sans");
  // This rules out a blank baseline; otherwise the equalities below could hold between images with
  // no text in them.
  ASSERT_GT(inked_pixels(sans), 100u);
  // A serif the system has installed is not loaded: it falls back to the default family, as the
  // generic serif does.
  EXPECT_EQ(text_in("DejaVu Serif").rgba, sans.rgba);
  EXPECT_EQ(text_in("serif").rgba, sans.rgba);
  EXPECT_EQ(text_in("system-ui, sans-serif").rgba, sans.rgba);
  EXPECT_EQ(text_in("Some Family Nobody Has").rgba, sans.rgba);
  // The figures' code family resolves to the mono face.
  const FigureRaster mono = text_in("DejaVu Sans Mono");
  // The mono raster must differ from the sans one, or the next comparison could pass with the mono
  // face missing.
  EXPECT_NE(mono.rgba, sans.rgba);
  EXPECT_EQ(text_in("ui-monospace,Menlo,Consolas,monospace").rgba, mono.rgba);
  // Heavier weights draw with the bold face.
  const FigureRaster bold = text_in("system-ui, sans-serif", "700");
  EXPECT_NE(bold.rgba, sans.rgba);
  // Weight 600 gives exactly the pixels of 700, as there is just one bold face to choose.
  EXPECT_EQ(text_in("system-ui, sans-serif", "600").rgba, bold.rgba);
}

TEST(FigureRaster, SizesEachSideWithinOneTo4096Pixels) {
  struct Case {
    float size;
    float scale;
    std::uint32_t side;
  };
  // NaN makes every ordered comparison false, so a plain pair of limit checks could let it
  // through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The side is size times scale, held between 1 and 4096: 520*2 gives 1040, while 3000*2 = 6000
  // is capped. The fraction is not simply dropped, since 2.25*2 = 4.5 becomes 5. Zero, negative
  // and NaN sizes all end at 1.
  const Case cases[] = {
      {520.0f, 2.0f, 1040}, {340.0f, 1.0f, 340}, {3000.0f, 2.0f, 4096}, {10.0f, 2.0f, 20}, {0.2f, 1.0f, 1},
      {0.0f, 2.0f, 1},      {-5.0f, 2.0f, 1},    {nan, 2.0f, 1},        {1e30f, 2.0f, 4096}, {2.25f, 2.0f, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(compute_figure_pixel_side(c.size, c.scale), c.side) << c.size;

  // Content beyond a capped side is cut off, not shrunk: a mark at 2040 user units lands at 4080.
  const std::optional<FigureRaster> wide = compute_rasterise_figure(
      svg_document(3000, 10, "<rect x=\"2040\" y=\"0\" width=\"4\" height=\"10\" fill=\"#000\"/>"), false, 2.0f);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 4096u);
  EXPECT_EQ(wide->height, 20u);
  // The mark covers pixels 4080 to 4088, so 4084 is its middle. Shrinking the drawing to fit 4096
  // would move the mark to about 2785 and leave this pixel empty.
  EXPECT_EQ(pixel(*wide, 4084, 10)[3], 255);
  EXPECT_EQ(pixel(*wide, 2722, 10)[3], 0);
  const std::optional<FigureRaster> empty_size = compute_rasterise_figure(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\"/>", false, 2.0f);
  ASSERT_TRUE(empty_size);
  // A document of zero size is still drawn, as a single pixel, instead of being refused.
  EXPECT_EQ(empty_size->width, 1u);
  EXPECT_EQ(empty_size->height, 1u);
}

TEST(FigureRaster, TurnsPremultipliedPixelsIntoStraightAlpha) {
  struct Case {
    std::array<std::uint8_t, 4> in;
    std::array<std::uint8_t, 4> out;
  };
  // Each colour becomes c*255/alpha, rounded and capped at 255: 64*255/128 = 127.5 gives 128, and
  // 100*255/128 = 199.2 gives 199. The colour 3 over alpha 2 would be 382.5 and is capped. Alpha 0
  // gives zeros, with no division by it.
  const Case cases[] = {
      {{64, 0, 0, 128}, {128, 0, 0, 128}},   {{100, 0, 0, 128}, {199, 0, 0, 128}}, {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{12, 34, 56, 255}, {12, 34, 56, 255}}, {{1, 1, 1, 1}, {255, 255, 255, 1}},  {{3, 0, 2, 2}, {255, 0, 255, 2}},
  };
  // The casts to int make the bytes print as numbers; a uint8_t would go to the stream as a
  // character.
  for (const Case& c : cases) EXPECT_EQ(compute_straight_alpha(c.in), c.out) << int(c.in[0]) << "/" << int(c.in[3]);
}

TEST(FigureRaster, RefusesWhatCannotBeParsed) {
  // In turn: no input, no markup, a tag that is never closed, a declaration without a root
  // element, and leading bytes that are not UTF-8.
  const char* refused[] = {
      "",
      "just some text",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect></svg>",
      "<?xml version=\"1.0\"?>",
      "\xff\xfe<svg/>",
  };
  for (const char* text : refused) EXPECT_FALSE(compute_rasterise_figure(text, false, 2.0f).has_value()) << text;
}

TEST(FigureRaster, ExtremeCoordinatesStillDraw) {
  // The coordinates run past the float range, and 1e400 past that of a double too. The
  // ordinary-looking rectangle comes last, so its colour shows that drawing went on after the
  // other shapes.
  const std::string svg = svg_document(
      520, 340,
      "<path d=\"M10,10 L1e300,20 L-9e15,300\" stroke=\"#000\" fill=\"none\"/>"
      "<circle cx=\"1e400\" cy=\"-2e9\" r=\"1e12\" fill=\"#000\"/>"
      "<polyline points=\"0,0 1e308,1e308 -1e308,5\" stroke=\"#000\"/>"
      "<rect x=\"100\" y=\"100\" width=\"1e200\" height=\"20\" fill=\"#123456\"/>");
  const std::optional<FigureRaster> raster = compute_rasterise_figure(svg, false, 2.0f);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->width, 1040u);
  // Pixel (500, 220) is user point (250, 110), inside the rectangle that starts at x = 100 and
  // spans y from 100 to 120.
  EXPECT_EQ(pixel(*raster, 500, 220), (std::array<int, 4>{0x12, 0x34, 0x56, 255}));
}

// The figure builder's own golden documents, drawn as the answer card shows them.
TEST(FigureRaster, DrawsTheFigureBuildersDocumentsInBothThemes) {
  // Counts the documents really drawn, so that the check after the loop fails if the directory
  // holds no whole document and the loop tested nothing.
  int documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QV_FIGURE_DOCUMENTS)) {
    if (entry.path().extension() != ".svg") continue;
    const std::string svg = read_text(entry.path().string());
    if (!svg.starts_with("<svg")) continue;  // a fragment, not a whole document
    ++documents;
    const std::optional<FigureRaster> light = compute_rasterise_figure(svg, false, 2.0f);
    const std::optional<FigureRaster> dark = compute_rasterise_figure(svg, true, 2.0f);
    ASSERT_TRUE(light && dark) << entry.path();
    // The expected size is that of a 520 x 340 document at scale 2.
    EXPECT_EQ(light->width, 1040u) << entry.path();
    EXPECT_EQ(light->height, 680u) << entry.path();
    EXPECT_GT(inked_pixels(*light), 100u) << entry.path();
    EXPECT_NE(light->rgba, dark->rgba) << entry.path() << ": the greys are lighter in the dark theme";
  }
  EXPECT_GT(documents, 0);
}

TEST(FigureRaster, EightThreadsRasteriseAtOnceWithTheSameResult) {
  const std::string svg = read_text(kFixtures + "/golden_figure.svg");
  // The reference images are drawn before any thread starts, so each concurrent result is compared
  // with one made alone.
  const std::optional<FigureRaster> light = compute_rasterise_figure(svg, false, 2.0f);
  const std::optional<FigureRaster> dark = compute_rasterise_figure(svg, true, 2.0f);
  ASSERT_TRUE(light && dark);
  constexpr int kThreads = 8;
  constexpr int kRounds = 6;
  // Each thread writes only its own element, so no lock is needed. The counts are checked on the
  // main thread after the joins.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run. Everything else is captured by reference and outlives them, thanks to the joins below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread alternates between the themes, and neighbouring threads start on opposite
        // ones: thread 0 goes light, dark, light while thread 1 goes dark, light, dark. Both
        // recolourings can therefore be in progress at once.
        const bool want_dark = (t + round) % 2 == 1;
        const std::optional<FigureRaster> raster = compute_rasterise_figure(svg, want_dark, 2.0f);
        // A refused drawing counts as a mismatch. The match must be exact, without the one-unit
        // tolerance of the golden test.
        if (!raster || raster->rgba != (want_dark ? dark->rgba : light->rgba)) ++mismatches[static_cast<std::size_t>(t)];
      }
    });
  }
  // All threads must be joined before the counts are read, and before the vector of threads is
  // destroyed, since destroying a joinable thread ends the program.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

}  // namespace
}  // namespace raster_test
}  // namespace qv::compute
