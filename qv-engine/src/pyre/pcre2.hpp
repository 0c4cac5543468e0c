// Owning handles over the PCRE2 objects this module keeps: compiled programs, compile and match
// contexts, match data. Each frees its object with the matching PCRE2 call; none is ever shared.
#pragma once

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <memory>
#include <string>

namespace qv::pyre {

struct Pcre2CodeFree {
  void operator()(pcre2_code* p) const noexcept { pcre2_code_free(p); }
};
struct Pcre2CompileContextFree {
  void operator()(pcre2_compile_context* p) const noexcept { pcre2_compile_context_free(p); }
};
struct Pcre2MatchContextFree {
  void operator()(pcre2_match_context* p) const noexcept { pcre2_match_context_free(p); }
};
struct Pcre2MatchDataFree {
  void operator()(pcre2_match_data* p) const noexcept { pcre2_match_data_free(p); }
};

using Program = std::unique_ptr<pcre2_code, Pcre2CodeFree>;
using CompileContext = std::unique_ptr<pcre2_compile_context, Pcre2CompileContextFree>;
using MatchContext = std::unique_ptr<pcre2_match_context, Pcre2MatchContextFree>;
using MatchData = std::unique_ptr<pcre2_match_data, Pcre2MatchDataFree>;

// The engine's own description of an error code (compile or match).
inline std::string pcre2_error_text(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "unknown error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

}  // namespace qv::pyre
