// Everyday names of results, each written as the result's own name.
#include "ask/everyday_names.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace qv::ask {

namespace {

struct EverydayName {
  std::string_view said, named;
};

// The question asks for a measure by the adjective of its size ("how long", "how far apart") or
// by a participle of the capability's own noun ("how well conditioned"), for the fitted line by
// its shape, and for the products of two vectors by their other names.
constexpr std::array<EverydayName, 14> kEverydayNames = {{
    {"how long is", "what is the length of"},
    {"how far apart are", "what is the distance between"},
    {"how well conditioned is", "what is the condition number of"},
    {"how well-conditioned is", "what is the condition number of"},
    {"how ill conditioned is", "what is the condition number of"},
    {"straight line", "line"},
    {"straight-line", "line"},
    {"line of best fit", "least squares line"},
    {"best fit line", "least squares line"},
    {"best-fit line", "least squares line"},
    {"inner product", "dot product"},
    // The scalar product of two vectors is their dot product; that of three stays as written.
    {"triple scalar product", "triple scalar product"},
    {"scalar product", "dot product"},
    {"vector product", "cross product"},
}};

// The length in tokens of the words at `at` when they are `said`, else 0.
std::size_t said_at(const Tokens& tokens, std::size_t at, const Tokens& said) {
  if (at + said.size() > tokens.size()) return 0;
  for (std::size_t k = 0; k < said.size(); ++k)
    if (!tokens[at + k].is_word() || tokens[at + k].lower != said[k].lower) return 0;
  return said.size();
}

}  // namespace

std::optional<Tokens> with_results_named(const Tokens& tokens) {
  static const auto names = [] {
    std::array<std::pair<Tokens, Tokens>, kEverydayNames.size()> out;
    for (std::size_t i = 0; i < kEverydayNames.size(); ++i)
      out[i] = {tokenize(kEverydayNames[i].said), tokenize(kEverydayNames[i].named)};
    return out;
  }();
  Tokens read;
  bool renamed = false;
  for (std::size_t at = 0; at < tokens.size();) {
    const auto name = std::ranges::find_if(names, [&](const auto& n) { return said_at(tokens, at, n.first) > 0; });
    if (name == names.end()) {
      read.push_back(tokens[at++]);
      continue;
    }
    const bool capital = !tokens[at].text.empty() && tokens[at].text.front() >= 'A' && tokens[at].text.front() <= 'Z';
    for (std::size_t k = 0; k < name->second.size(); ++k) {
      Token word = name->second[k];
      word.after_space = k == 0 ? tokens[at].after_space : true;
      if (k == 0 && capital) word.text.front() = static_cast<char>(word.text.front() - 'a' + 'A');
      read.push_back(std::move(word));
    }
    at += name->first.size();
    renamed = renamed || name->first.size() != name->second.size() ||
              !std::ranges::equal(name->first, name->second, {}, &Token::lower, &Token::lower);
  }
  if (!renamed) return std::nullopt;
  return read;
}

}  // namespace qv::ask
