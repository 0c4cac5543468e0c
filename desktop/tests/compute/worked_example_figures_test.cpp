// Every capability's worked example, computed through the bridge, gets its figures: one to four
// well-formed SVG documents with their own ids, every text escaped, no placeholder left behind.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "compute/compute.hpp"
#include "data/example_inputs.hpp"
#include "data/model_index.hpp"
#include "json/json.hpp"
#include "lib/figures_json.hpp"

namespace qv::compute {
namespace worked_example_figures_test {
namespace {

// A strict reader of the figure documents' XML: elements properly nested, attributes quoted,
// only the five predefined entities and numeric references, no markup characters in text, no
// control characters. Returns the first fault, or empty when the document is well-formed.
std::string xml_fault(std::string_view doc) {
  // Stack of the elements still open, innermost last. The names are views into doc, so nothing is
  // copied and doc must outlive the call. For "<svg><g></svg>" it holds svg and g when the end tag
  // svg arrives, and the mismatch with g is the fault.
  std::vector<std::string_view> open;
  // The cast matters: std::isalnum is undefined for negative values, which a plain char can hold
  // for bytes above 0x7F.
  auto is_name = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; };
  // Serves both element text and attribute values, so a bare double quote is refused in text too,
  // which is stricter than XML itself.
  auto check_text = [](std::string_view text) -> std::string {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return "control character";
      if (c == '<' || c == '>' || c == '"') return "unescaped markup character";
      if (c == '&') {
        // In "a & b" no semicolon follows, so the entity is unterminated. If one came later,
        // everything up to it would be taken as the name and fail the lookup below.
        const std::size_t end = text.find(';', i);
        if (end == std::string_view::npos) return "unterminated entity";
        const std::string_view entity = text.substr(i + 1, end - i - 1);
        static const std::set<std::string_view> named{"amp", "lt", "gt", "quot", "apos"};
        if (!named.contains(entity) && !(entity.starts_with('#') && entity.size() > 1)) return "unknown entity";
      }
    }
    return {};
  };
  std::size_t i = 0;
  while (i < doc.size()) {
    if (doc[i] != '<') {
      const std::size_t next = doc.find('<', i);
      const std::string_view text = doc.substr(i, next == std::string_view::npos ? doc.size() - i : next - i);
      // Even a blank or line break before the root counts as text, so a document has to begin with
      // its root element.
      if (open.empty()) return "text outside the root";
      if (std::string fault = check_text(text); !fault.empty()) return fault;
      i += text.size();
      continue;
    }
    const bool closing = i + 1 < doc.size() && doc[i + 1] == '/';
    std::size_t j = i + (closing ? 2 : 1);
    const std::size_t name_start = j;
    while (j < doc.size() && is_name(doc[j])) ++j;
    const std::string_view name = doc.substr(name_start, j - name_start);
    // A tag starting with "<?" or "<!" has no name character there and ends here, so XML
    // declarations, comments and CDATA sections are all refused.
    if (name.empty()) return "element without a name";
    if (closing) {
      if (j >= doc.size() || doc[j] != '>') return "malformed end tag";
      if (open.empty() || open.back() != name) return "end tag " + std::string(name) + " does not match";
      open.pop_back();
      i = j + 1;
      // Once the last open element closes, the document must end at that very character; a
      // trailing line break is already a fault.
      if (open.empty() && i != doc.size()) return "content after the root";
      continue;
    }
    // Each pass reads one attribute. The loop is left only at the end of the tag, with i just
    // behind it, or by returning a fault.
    for (;;) {
      if (j >= doc.size()) return "unterminated tag";
      if (doc[j] == '>') {
        open.push_back(name);
        i = j + 1;
        break;
      }
      if (doc.substr(j, 2) == "/>") {
        i = j + 2;
        // A self-closing element is never pushed, so an empty stack here means that it is the root
        // itself, as in "<svg/>".
        if (open.empty()) return "empty root";
        break;
      }
      // Exactly one blank must be followed by a name, so a second blank, or one before "/>", is
      // reported as a malformed attribute.
      if (doc[j] != ' ') return "attributes not separated by one blank";
      ++j;
      const std::size_t attr = j;
      while (j < doc.size() && is_name(doc[j])) ++j;
      if (j == attr || doc.substr(j, 2) != "=\"") return "malformed attribute";
      const std::size_t value_start = j + 2;
      const std::size_t value_end = doc.find('"', value_start);
      if (value_end == std::string_view::npos) return "unterminated attribute";
      if (std::string fault = check_text(doc.substr(value_start, value_end - value_start)); !fault.empty())
        return fault;
      j = value_end + 1;
    }
  }
  return open.empty() ? std::string() : "unclosed " + std::string(open.back());
}

// Proves that the reader can fail at all; without it, a reader that accepts everything would let
// the figures test below pass.
TEST(WorkedExampleFigures, TheReaderFindsFaults) {
  EXPECT_EQ(xml_fault("<svg a=\"1\"><rect x=\"1\"/><text>a &amp; b</text></svg>"), "");
  EXPECT_NE(xml_fault("<svg><text>a & b</text></svg>"), "");
  EXPECT_NE(xml_fault("<svg><text>a\x01</text></svg>"), "");
  EXPECT_NE(xml_fault("<svg><g></svg>"), "");
  EXPECT_NE(xml_fault("<svg a=\"<\"></svg>"), "");
}

TEST(WorkedExampleFigures, EveryWorkedExampleGetsWellFormedFigures) {
  const data::IndexModel* row = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  std::size_t with_figures = 0;
  std::size_t capabilities = 0;
  for (const data::IndexTopic& topic : row->topics)
    for (const auto& triple : topic.caps) {
      const std::string& key = triple[0];
      SCOPED_TRACE(key);
      const auto form = data::data_example_inputs(key);
      ASSERT_TRUE(form.has_value());
      const ComputeResult result = compute_request(compute_installed_linear_algebra(), *form);
      ASSERT_TRUE(result.solved);
      // The figures are drawn from the request text the computation returned, not from the form,
      // so both steps work on the same request.
      const auto list = json::json_parse(la::engine_figures_json(la::la_get_model(), result.request_text));
      ASSERT_TRUE(list && list->is_array());
      ++capabilities;
      EXPECT_LE(list->items().size(), 4u);
      if (!list->items().empty()) ++with_figures;
      // Made anew for each capability: slugs must differ within one list of figures, but two
      // capabilities may share one.
      std::set<std::string> slugs;
      for (const json::JsonValue& figure : list->items()) {
        const std::string& svg = figure.find("svg")->as_string();
        const std::string& slug = figure.find("slug")->as_string();
        EXPECT_TRUE(slugs.insert(slug).second) << slug;
        EXPECT_EQ(xml_fault(svg), "") << slug;
        EXPECT_EQ(svg.find("CLIPID"), std::string::npos) << slug;
        EXPECT_FALSE(figure.find("title")->as_string().empty()) << slug;
        EXPECT_FALSE(figure.find("caption")->as_string().empty()) << slug;
      }
    }
  // Every worked example of this model has something to draw.
  EXPECT_EQ(with_figures, capabilities);
}

}  // namespace
}  // namespace worked_example_figures_test
}  // namespace qv::compute
