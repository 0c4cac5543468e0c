// One finished SVG figure of an answer: the record the document writer appends and the entry point
// returns.
#pragma once

#include <string>

namespace qv::figures {

// One SVG figure of an answer; svg is the whole document.
struct Figure {
  std::string slug;
  std::string title;
  std::string svg;
  std::string caption;
};

}  // namespace qv::figures
