// Genotype figures: for capabilities that take genotypes as text inputs, each gene a pair of one
// letter in upper or lower case ("AaBb"), a bar chart of the followed answer for each genotype of
// each gene of the last genotype input, and a 3 x 3 cell map over the first gene of the first two.
// The text operations below are pure; the charts re-solve the capability through the budget.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/svg.hpp"

namespace qv::figures {

// The shortest and longest genotype text in characters (1 to 8 genes).
inline constexpr std::size_t kGenotypeTextMin = 2;
inline constexpr std::size_t kGenotypeTextMax = 16;

// The genes of a genotype text, each two characters exactly as written; none unless the text (already
// trimmed) has 2 to 16 ASCII letters, an even count, characters 2k and 2k + 1 one letter up to case.
std::optional<std::vector<std::string>> figures_genotype_genes(std::string_view text);

// Each gene's first character, an upper-case ASCII letter lowered: genotype inputs that may share a
// chart have equal keys (the same genes in the same order).
std::string figures_gene_key(const std::vector<std::string>& genes);

// The three genotypes of the gene (c1, c2): U U, the mixed pair, L L, with U and L c1 in upper and
// lower case; the mixed pair is c1 c2 when they differ, else U L. Exactly one equals the gene.
std::array<std::string, 3> figures_gene_genotypes(char c1, char c2);

// The genes concatenated, gene i replaced by replacement.
std::string figures_genotype_with_gene(const std::vector<std::string>& genes, std::size_t i,
                                       std::string_view replacement);

// A named input of type "text" whose trimmed text is a genotype: its name, that text and its genes.
struct GenotypeInput {
  std::string name;
  std::string text;
  std::vector<std::string> genes;
};

// The next genotype input among the named inputs from `position` on (which moves past it); none
// when none is left.
std::optional<GenotypeInput> figures_genotype_inputs(const FigureContext& context, std::size_t& position);

// The bar chart over the last genotype input (one bar per genotype of each gene) and the 3 x 3 cell
// map over the first genes of the first two, in that order; each only when the budget can pay for
// it and enough of its solves answer. Empty without a tracked quantity, with fewer than two
// genotype inputs, or when their genes differ.
std::vector<FigureContent> figures_genotype_charts(FigureBudget& budget, const FigureContext& context);

}  // namespace qv::figures
