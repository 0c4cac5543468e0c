// The figure document writer, the escaping of texts and the number forms of attributes.
#include "figures/svg.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "unicode/unicode.hpp"

namespace qv::figures {

namespace {

// XML 1.0 admits tab, line feed, carriage return and every scalar value from U+0020 on except
// U+FFFE and U+FFFF.
bool xml_char_allowed(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

// Builds the result in a second string and resumes each search just past the last match, so
// inserted text is not searched again, even if it contains `from`. `from` must not be empty, since
// an empty match would never move `start` on.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  // A match moves `start` past 0, so 0 here means nothing matched and the text stays as it is.
  if (start == 0) return;
  out.append(text, start);
  text = std::move(out);
}

}  // namespace

// One pass over the input: an entity goes straight to the output and is not read again, so "a<b&"
// gives "a&lt;b&amp;". Escaping a text twice does change it.
std::string figures_xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    // Plain char may be signed; without the cast, bytes from 0x80 on could be negative and take
    // the ASCII branch.
    const unsigned char byte = static_cast<unsigned char>(text.front());
    if (byte < 0x80) {
      switch (byte) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
          if (xml_char_allowed(byte))
            out += static_cast<char>(byte);
          else
            unicode::unicode_append(out, unicode::kReplacementCharacter);
      }
      text.remove_prefix(1);
      continue;
    }
    const unicode::CodePoint cp = unicode::unicode_decode(text);
    // An ill-formed byte decodes as U+FFFD over one byte, exactly what it is replaced by.
    if (cp.value == unicode::kReplacementCharacter || !xml_char_allowed(cp.value))
      unicode::unicode_append(out, unicode::kReplacementCharacter);
    else
      out.append(text.substr(0, cp.length));
    text.remove_prefix(cp.length);
  }
  return out;
}

std::string figures_set_name(std::string_view capability_key) {
  std::string name(capability_key);
  for (char& c : name)
    if (c == '_') c = '-';
  return name;
}

void figures_push_document(std::string_view inputs_note, std::string_view set_name, std::vector<Figure>& figures,
                           std::optional<FigureContent> content) {
  if (!content) return;
  std::string caption = std::move(content->caption);
  caption += inputs_note;
  if (figures.size() >= kFiguresMax) return;
  // The number comes from the list's length: with two figures present and the set name "a-b", the
  // slug is "a-b-live-3", the id "qvr-a-b-3" and the clip id "qvr-a-b-3-k".
  const std::string n = std::to_string(figures.size() + 1);
  std::string slug;
  slug.append(set_name).append("-live-").append(n);
  std::string id;
  id.append("qvr-").append(set_name).append("-").append(n);
  const std::string clip_id = id + "-k";
  // Changes the clipPath's id and the reference to it together, and has to come before the body is
  // copied into the document.
  replace_all(content->body, kClipPlaceholder, clip_id);

  std::string svg;
  svg.reserve(kFiguresStyleSheet.size() + content->body.size() + 512);
  // The attributes are only views; the strings made here, such as id + "-t", live until this call
  // ends, which is long enough for them to be written.
  svg_start(svg, "svg",
            {{"class", "qvp"},
             {"viewBox", "0 0 520 340"},
             {"role", "img"},
             {"aria-labelledby", id + "-t"},
             {"aria-describedby", id + "-d"},
             {"xmlns", "http://www.w3.org/2000/svg"},
             {"font-family", "system-ui, sans-serif"},
             {"font-size", figures_plain_number(kFigureFontSize)},
             {"width", "520"},
             {"height", "340"}});
  // Written unescaped, which works as long as the sheet holds no "<" or "&".
  svg.append("<style>").append(kFiguresStyleSheet).append("</style>");
  svg_text_element(svg, "title", {{"id", id + "-t"}}, content->title);
  svg_text_element(svg, "desc", {{"id", id + "-d"}}, caption);
  svg += content->body;
  svg_end(svg, "svg");
  // The moves come last because the title and caption are still read for the title and desc
  // elements above.
  figures.push_back(Figure{std::move(slug), std::move(content->title), std::move(svg), std::move(caption)});
}

std::string figures_plain_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // The shortest round-trip digits in fixed notation; at most 309 integer digits plus sign.
  char buf[400];
  // Tiny values need the most room: 5e-324 takes 326 characters. to_chars writes no terminating
  // zero, so the string is built from both ends.
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  if (error != std::errc()) return "NaN";
  return std::string(buf, end);
}

std::string figures_one_decimal(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // Exact rounding of the binary value to one place, ties to even, as printf does.
  char buf[400];
  // The stored value decides: 0.15 lies slightly below its decimal form and gives "0.1".
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 1);
  if (error != std::errc()) return "NaN";
  return std::string(buf, end);
}

namespace {

// Only values are escaped; names are written as given.
void write_attributes(std::string& body, std::initializer_list<SvgAttribute> attributes) {
  for (const SvgAttribute& a : attributes) {
    body += ' ';
    body.append(a.name).append("=\"").append(figures_xml_escape(a.value)).append("\"");
  }
}

}  // namespace

void svg_empty(std::string& body, std::string_view tag, std::initializer_list<SvgAttribute> attributes) {
  body.append("<").append(tag);
  write_attributes(body, attributes);
  body += "/>";
}

// Nothing records open elements, so the caller must close them with svg_end, innermost first.
void svg_start(std::string& body, std::string_view tag, std::initializer_list<SvgAttribute> attributes) {
  body.append("<").append(tag);
  write_attributes(body, attributes);
  body += '>';
}

void svg_end(std::string& body, std::string_view tag) { body.append("</").append(tag).append(">"); }

void svg_text_element(std::string& body, std::string_view tag, std::initializer_list<SvgAttribute> attributes,
                      std::string_view text) {
  svg_start(body, tag, attributes);
  body += figures_xml_escape(text);
  svg_end(body, tag);
}

void figures_write_clip_group(std::string& body) {
  svg_start(body, "clipPath", {{"id", kClipPlaceholder}});
  // The rectangle ends at x = 504 and y = 278, inside the 520 x 340 view box.
  svg_empty(body, "rect", {{"x", "96"}, {"y", "44"}, {"width", "408"}, {"height", "234"}});
  svg_end(body, "clipPath");
  // This literal must spell the same text as kClipPlaceholder, or the reference would no longer
  // match the clipPath's id after replacement.
  svg_start(body, "g", {{"clip-path", "url(#CLIPID)"}});
}

}  // namespace qv::figures
