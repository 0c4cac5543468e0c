// Compiling Python-syntax patterns: the flag prefix, the syntax translation, the three programs
// and the per-thread cache keyed by (pattern text, flags).
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

#include "pyre/pattern.hpp"

namespace qv::pyre {
namespace {

using py::other_error;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// One or more digits; or digits, one comma, digits, with at least one digit in all.
bool is_repetition_count(std::string_view content) {
  std::size_t digits = 0;
  std::size_t commas = 0;
  for (char c : content) {
    if (is_ascii_digit(c)) {
      ++digits;
    } else if (c == ',') {
      ++commas;
    } else {
      return false;
    }
  }
  return digits > 0 && commas <= 1;
}

// Python's $ outside MULTILINE: the end of the text, or just before a newline that ends it.
constexpr std::string_view kEndOfText = R"((?:\z|(?=\n\z)))";

struct CacheKey {
  std::string source;
  std::int64_t flags;
};
struct CacheKeyView {
  std::string_view source;
  std::int64_t flags;
};

struct CacheKeyHash {
  using is_transparent = void;
  std::size_t operator()(const CacheKeyView& k) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(k.source);
    return h ^ (std::hash<std::int64_t>{}(k.flags) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
  std::size_t operator()(const CacheKey& k) const noexcept { return (*this)(CacheKeyView{k.source, k.flags}); }
};
struct CacheKeyEq {
  using is_transparent = void;
  static CacheKeyView view(const CacheKey& k) { return {k.source, k.flags}; }
  static CacheKeyView view(const CacheKeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    return view(a).flags == view(b).flags && view(a).source == view(b).source;
  }
};

// Each entry holds one reference to its Pattern for the life of the thread; there is no eviction.
using PatternCache = std::unordered_map<CacheKey, Value, CacheKeyHash, CacheKeyEq>;

PatternCache& pattern_cache() {
  thread_local PatternCache cache;
  return cache;
}

PyResultOf<Program> compile_program(const std::string& text) {
  CompileContext context(pcre2_compile_context_create(nullptr));
  if (!context) return std::unexpected(other_error("re.error: out of memory"));
  // An explicit convention: the build's default could also treat CR or CRLF as line ends, which
  // would change what ".", "^" and "$" mean under MULTILINE; Python knows only LF.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  Program program(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), PCRE2_UTF | PCRE2_UCP,
                                &error_code, &error_offset, context.get()));
  if (!program) return std::unexpected(other_error("re.error: " + pcre2_error_text(error_code)));
  return program;
}

std::uint32_t info_u32(const pcre2_code* code, std::uint32_t what) {
  std::uint32_t out = 0;
  pcre2_pattern_info(code, what, &out);
  return out;
}

// The named groups from the engine's name table (sorted by name there), by ascending number.
std::vector<GroupName> read_group_names(const pcre2_code* code) {
  std::uint32_t count = info_u32(code, PCRE2_INFO_NAMECOUNT);
  std::uint32_t entry_size = info_u32(code, PCRE2_INFO_NAMEENTRYSIZE);
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  std::vector<GroupName> names;
  names.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    PCRE2_SPTR entry = table + static_cast<std::size_t>(i) * entry_size;
    // Each entry: the group number in two bytes, most significant first, then the name and a NUL.
    auto number = static_cast<std::uint32_t>((entry[0] << 8) | entry[1]);
    names.push_back({std::string(reinterpret_cast<const char*>(entry + 2)), number});
  }
  std::stable_sort(names.begin(), names.end(), [](const GroupName& a, const GroupName& b) {
    return a.number < b.number;
  });
  return names;
}

}  // namespace

std::string pyre_flag_prefix(std::int64_t flags) {
  static constexpr std::pair<std::int64_t, char> kLetters[] = {
      {kReIgnoreCase, 'i'}, {kReMultiline, 'm'}, {kReDotAll, 's'}, {kReVerbose, 'x'}};
  std::string letters;
  for (auto [flag, letter] : kLetters)
    if (flags & flag) letters += letter;
  return letters.empty() ? std::string() : "(?" + letters + ")";
}

// Every character the rules look at is ASCII, and no byte of a multi-byte UTF-8 sequence is, so
// reading byte by byte writes exactly what reading code point by code point would.
PyResultOf<std::string> pyre_translate(std::string_view pattern, std::int64_t flags) {
  const bool multiline = (flags & kReMultiline) != 0;
  std::string out;
  out.reserve(pattern.size() + 8);
  bool in_class = false;
  std::size_t i = 0;
  const std::size_t n = pattern.size();
  while (i < n) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 == n) return std::unexpected(other_error("re.error: bad escape (end of pattern)"));
      if (!in_class && pattern[i + 1] == 'Z') {
        out += "\\z";  // Python's \Z is the very end of the text, the engine's \z
      } else {
        out.append(pattern, i, 2);
      }
      i += 2;
      continue;
    }
    if (in_class) {
      if (c == '[') {
        out += "\\[";  // literal for Python; the engine would read [: as a POSIX class
      } else {
        out += c;
        if (c == ']') in_class = false;
      }
      ++i;
      continue;
    }
    switch (c) {
      case '$':
        if (multiline) {
          out += '$';
        } else {
          out += kEndOfText;
        }
        ++i;
        break;
      case '[':
        out += '[';
        in_class = true;
        ++i;
        if (i < n && pattern[i] == '^') {
          out += '^';
          ++i;
        }
        if (i < n && pattern[i] == ']') {  // a "]" first in a class is a literal in Python
          out += "\\]";
          ++i;
        }
        break;
      case '{': {
        std::size_t close = pattern.find('}', i + 1);
        std::string_view content =
            close == std::string_view::npos ? std::string_view() : pattern.substr(i + 1, close - i - 1);
        if (close != std::string_view::npos && is_repetition_count(content)) {
          out += '{';
          if (content.front() == ',') out += '0';
          out += content;
          out += '}';
          i = close + 1;
        } else {
          // A literal brace; what follows is read by these same rules. Unlike Python, {,} is
          // literal here rather than zero or more repetitions.
          out += "\\{";
          ++i;
        }
        break;
      }
      case '}':
        out += "\\}";
        ++i;
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
  return out;
}

PyResult pyre_compile(std::string_view pattern, std::int64_t flags) {
  PatternCache& cache = pattern_cache();
  if (auto hit = cache.find(CacheKeyView{pattern, flags}); hit != cache.end()) return hit->second;

  if ((flags & ~kReAcceptedFlags) != 0) return std::unexpected(py::unsupported_error("re flags " + std::to_string(flags)));
  const std::string prefix = pyre_flag_prefix(flags);
  auto translated = pyre_translate(pattern, flags);
  if (!translated) return std::unexpected(std::move(translated.error()));

  // Under VERBOSE a trailing "# comment" would swallow the wrapper's closing parenthesis; the
  // newline ends such a comment and is otherwise ignored whitespace in that mode.
  const std::string body = "\\A(?:" + *translated + ((flags & kReVerbose) ? "\n)" : ")");
  auto search = compile_program(prefix + *translated);
  if (!search) return std::unexpected(std::move(search.error()));
  auto match = compile_program(prefix + body);
  if (!match) return std::unexpected(std::move(match.error()));
  auto fullmatch = compile_program(prefix + body + "\\z");
  if (!fullmatch) return std::unexpected(std::move(fullmatch.error()));

  auto record = std::make_unique<PatternRecord>();
  record->group_count = info_u32(search->get(), PCRE2_INFO_CAPTURECOUNT);
  record->group_names = read_group_names(search->get());
  record->search_program = std::move(*search);
  record->match_program = std::move(*match);
  record->fullmatch_program = std::move(*fullmatch);
  record->source = std::string(pattern);
  record->flags = flags;
  Value value = py::adopt_object(py::ValueKind::Pattern, std::move(record));
  cache.insert_or_assign(CacheKey{std::string(pattern), flags}, value);
  return value;
}

std::size_t pyre_cache_size() { return pattern_cache().size(); }

}  // namespace qv::pyre
