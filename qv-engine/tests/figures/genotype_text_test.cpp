// Genotype texts: which texts are genotypes, their gene keys, the three genotypes of a gene and a
// genotype with one gene replaced.
#include <gtest/gtest.h>

#include "figures/genotype.hpp"

namespace qv::figures {
namespace genotype_text_test {
namespace {

TEST(GenotypeText, Genes) {
  using G = std::vector<std::string>;
  struct Case {
    const char* text;
    std::optional<G> genes;
  };
  const Case cases[] = {
      {"Aa", G{"Aa"}},
      {"AaBb", G{"Aa", "Bb"}},
      {"aabb", G{"aa", "bb"}},
      {"AAbB", G{"AA", "bB"}},
      {"AaBbCcDdEeFfGgHh", G{"Aa", "Bb", "Cc", "Dd", "Ee", "Ff", "Gg", "Hh"}},
      {"Aab", std::nullopt},                 // odd
      {"A1", std::nullopt},                  // not a letter
      {"Ab", std::nullopt},                  // two different letters
      {"AaBbCcDdEeFfGgHhIi", std::nullopt},  // 18 letters
      {"A", std::nullopt},
      {"", std::nullopt},
      {"Aa Bb", std::nullopt},
      {"\xc3\xa4\xc3\x84", std::nullopt},  // non-ASCII letters
  };
  for (const Case& c : cases) EXPECT_EQ(figures_genotype_genes(c.text), c.genes) << c.text;
}

TEST(GenotypeText, KeysGenotypesAndReplacement) {
  EXPECT_EQ(figures_gene_key({"Aa", "bB"}), "ab");
  EXPECT_EQ(figures_gene_key({"AA"}), "a");
  EXPECT_NE(figures_gene_key({"Aa", "Bb"}), figures_gene_key({"Aa"}));
  using T = std::array<std::string, 3>;
  EXPECT_EQ(figures_gene_genotypes('A', 'a'), (T{"AA", "Aa", "aa"}));
  EXPECT_EQ(figures_gene_genotypes('a', 'A'), (T{"AA", "aA", "aa"}));
  EXPECT_EQ(figures_gene_genotypes('b', 'b'), (T{"BB", "Bb", "bb"}));
  EXPECT_EQ(figures_gene_genotypes('B', 'B'), (T{"BB", "Bb", "bb"}));
  EXPECT_EQ(figures_genotype_with_gene({"Aa", "Bb"}, 1, "BB"), "AaBB");
  EXPECT_EQ(figures_genotype_with_gene({"Aa", "Bb"}, 0, "aa"), "aaBb");
}

}  // namespace
}  // namespace genotype_text_test
}  // namespace qv::figures
