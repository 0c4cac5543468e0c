// The SVG document of one figure (520 x 340 user units, its own style sheet and ids) and the small
// writers every figure body is built with: escaped text, the two number forms of attributes, empty
// and text elements, and the clip group of the plot area.
//
// One form throughout: an element without content is always written as <name a="v"/>, never with
// an end tag, and every attribute value and every text passes figures_xml_escape, so that a body
// built with these writers is well-formed whatever texts the model or the user gave it.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure.hpp"
#include "figures/style_sheet.hpp"

namespace qv::figures {

// What a figure kind produces: a title, a caption and a body of SVG elements written one after
// another (no root element, no white space between elements). A kind with nothing to draw
// produces none.
struct FigureContent {
  std::string title;
  std::string body;
  std::string caption;
};

// At most this many figures per answer; later contents are dropped.
inline constexpr std::size_t kFiguresMax = 4;

// The placeholder of the clip path id in a body; each document replaces it by its own clip id so
// that figures shown on one page never share an id.
inline constexpr std::string_view kClipPlaceholder = "CLIPID";

// "&" "<" ">" and the double quote as entities (in that order, so inserted entities are not
// escaped again); the apostrophe and other characters pass. Characters that no XML document may
// hold (C0 controls other than tab, line feed and carriage return, U+FFFE, U+FFFF) and ill-formed
// UTF-8 bytes become U+FFFD, so that a text typed by the user can never make a figure unparsable.
std::string figures_xml_escape(std::string_view text);

// The capability key with every "_" replaced by "-": the figure-set name of an answer.
std::string figures_set_name(std::string_view capability_key);

// Appends the figure of `content` to `figures` (nothing when there is no content or the list holds
// four already): slug "{set}-live-{n}", document id "qvr-{set}-{n}", clip id that id + "-k". The
// caption of the figure is the content's caption followed directly by the inputs note (empty, or
// " Your inputs: ... ."), and so is the document's description.
void figures_push_document(std::string_view inputs_note, std::string_view set_name, std::vector<Figure>& figures,
                           std::optional<FigureContent> content);

// ---- numbers in attributes ----------------------------------------------------------------------

// Plain form: the shortest decimal digits that read back as x, never in exponent notation and
// without a fractional part when whole (96, 12.5, 0.1, 1e21 as 22 digits); "-0", "NaN", "inf",
// "-inf".
std::string figures_plain_number(double x);

// One-decimal form: x rounded exactly to one digit after the point, ties to even, the digit always
// written (300.0, 12.2 for 12.25, -0.0). A NaN is "NaN", the infinities "inf" and "-inf".
std::string figures_one_decimal(double x);

// ---- element writers ----------------------------------------------------------------------------

// One attribute; the value is escaped when written, so it may be any text.
struct SvgAttribute {
  std::string_view name;
  std::string_view value;
};

// <tag a="v" .../>
void svg_empty(std::string& body, std::string_view tag, std::initializer_list<SvgAttribute> attributes);
// <tag a="v" ...>
void svg_start(std::string& body, std::string_view tag, std::initializer_list<SvgAttribute> attributes);
// </tag>
void svg_end(std::string& body, std::string_view tag);
// <tag a="v" ...>escaped text</tag>; the text is escaped here, so callers pass plain text.
void svg_text_element(std::string& body, std::string_view tag, std::initializer_list<SvgAttribute> attributes,
                      std::string_view text);

// The clip group of the plot area: a clipPath "CLIPID" holding the plot rectangle (96, 44,
// 408 x 234), then the start tag <g clip-path="url(#CLIPID)">. The kind closes it with
// svg_end(body, "g") before anything that must not be clipped.
void figures_write_clip_group(std::string& body);

}  // namespace qv::figures
