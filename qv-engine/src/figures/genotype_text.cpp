// The genotype texts of the genotype figures: reading the genes, their key and the three genotypes
// of one gene, and writing a genotype with one gene replaced.
#include "figures/genotype.hpp"

namespace qv::figures {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<std::vector<std::string>> figures_genotype_genes(std::string_view text) {
  // Every accepted character is one ASCII byte, so bytes and characters count alike here.
  if (text.size() < kGenotypeTextMin || text.size() > kGenotypeTextMax || text.size() % 2 != 0) return std::nullopt;
  std::vector<std::string> genes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const char a = text[i];
    const char b = text[i + 1];
    if (!is_ascii_letter(a) || !is_ascii_letter(b) || ascii_lower(a) != ascii_lower(b)) return std::nullopt;
    genes.push_back(std::string{a, b});
  }
  return genes;
}

std::string figures_gene_key(const std::vector<std::string>& genes) {
  std::string key;
  for (const std::string& gene : genes) key.push_back(ascii_lower(gene[0]));
  return key;
}

std::array<std::string, 3> figures_gene_genotypes(char c1, char c2) {
  const char upper = ascii_upper(c1);
  const char lower = ascii_lower(c1);
  const std::string mixed = c1 != c2 ? std::string{c1, c2} : std::string{upper, lower};
  return {std::string{upper, upper}, mixed, std::string{lower, lower}};
}

std::string figures_genotype_with_gene(const std::vector<std::string>& genes, std::size_t i,
                                       std::string_view replacement) {
  std::string text;
  for (std::size_t k = 0; k < genes.size(); ++k) text += k == i ? std::string(replacement) : genes[k];
  return text;
}

}  // namespace qv::figures
