// Arithmetic modulo the screening primes and the screen of two polynomials (prime_screen.hpp).
#include "exact/prime_screen.hpp"

#include <gmp.h>

#include <cstddef>
#include <utility>

namespace qv::la {

std::uint64_t PrimeField::inverse(std::uint64_t a) const {
  // a^(q - 2), q prime.
  std::uint64_t out = 1, base = a;
  for (std::uint64_t e = q - 2; e > 0; e >>= 1) {
    if (e & 1) out = mul(out, base);
    base = mul(base, base);
  }
  return out;
}

const std::vector<PrimeField>& la_screen_fields() {
  static const std::vector<PrimeField> fields = {
      {0x1FFFFFFFFFFFFFFFULL}, {0x7FFFFFFFFFFFFFE7ULL}, {0xFFFFFFFFFFFFFFC5ULL}};
  return fields;
}

std::optional<std::uint64_t> la_residue(const py::Rational& x, const PrimeField& f) {
  const py::Mpz num = x.numerator(), den = x.denominator();
  const std::uint64_t d = mpz_fdiv_ui(den.get(), f.q);
  if (d == 0) return std::nullopt;
  return f.mul(mpz_fdiv_ui(num.get(), f.q), f.inverse(d));
}

// Berkowitz's division-free recurrence: each leading block's polynomial is the previous one times
// the Toeplitz column 1, -a, -R C, -R M C, ... of the row R, column C and corner a that the block
// adds.
ResiduePolynomial la_characteristic_residues(const ResidueMatrix& M, const PrimeField& f) {
  const std::size_t m = M.size();
  ResiduePolynomial c = {1};
  for (std::size_t r = 0; r < m; ++r) {
    std::vector<std::uint64_t> t(r + 2, 0);
    t[0] = 1;
    t[1] = f.sub(0, M[r][r]);
    std::vector<std::uint64_t> w(r);
    for (std::size_t i = 0; i < r; ++i) w[i] = M[i][r];
    for (std::size_t k = 0; k < r; ++k) {
      std::uint64_t dot = 0;
      for (std::size_t j = 0; j < r; ++j) dot = f.add(dot, f.mul(M[r][j], w[j]));
      t[k + 2] = f.sub(0, dot);
      std::vector<std::uint64_t> next(r, 0);
      for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < r; ++j) next[i] = f.add(next[i], f.mul(M[i][j], w[j]));
      w = std::move(next);
    }
    ResiduePolynomial grown(r + 2, 0);
    for (std::size_t i = 0; i < r + 2; ++i)
      for (std::size_t j = 0; j <= r && j <= i; ++j) grown[i] = f.add(grown[i], f.mul(t[i - j], c[j]));
    c = std::move(grown);
  }
  return c;
}

bool la_coprime_residues(ResiduePolynomial a, ResiduePolynomial b, const PrimeField& f) {
  const auto trim = [](ResiduePolynomial& p) {
    std::size_t lead = 0;
    while (lead < p.size() && p[lead] == 0) ++lead;
    p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(lead));
  };
  trim(a);
  trim(b);
  while (!b.empty()) {
    if (b.size() == 1) return true;
    // a mod b, a's leading terms cancelled one at a time.
    const std::uint64_t lead_inverse = f.inverse(b[0]);
    while (a.size() >= b.size()) {
      const std::uint64_t factor = f.mul(a[0], lead_inverse);
      for (std::size_t i = 0; i < b.size(); ++i) a[i] = f.sub(a[i], f.mul(factor, b[i]));
      a.erase(a.begin());
      trim(a);
    }
    std::swap(a, b);
  }
  return a.size() <= 1;
}

bool la_poly_coprime_screened(const ExactPolynomial& a, const ExactPolynomial& b) {
  if (a.size() < 2 || b.size() < 2 || a.back().is_zero() || b.back().is_zero()) return false;
  for (const PrimeField& f : la_screen_fields()) {
    const auto residues = [&](const ExactPolynomial& p) -> std::optional<ResiduePolynomial> {
      ResiduePolynomial out;
      for (std::size_t k = p.size(); k-- > 0;) {
        const auto r = la_residue(p[k], f);
        if (!r) return std::nullopt;
        out.push_back(*r);
      }
      // The degree kept modulo q.
      if (out.front() == 0) return std::nullopt;
      return out;
    };
    const auto ra = residues(a), rb = residues(b);
    if (ra && rb && la_coprime_residues(*ra, *rb, f)) return true;
  }
  return false;
}

}  // namespace qv::la
