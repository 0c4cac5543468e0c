// Exactly zero eigenvector entries from the characteristic polynomials of the principal minors
// (symmetric_eigenvector_zeros.hpp).
#include "exact/symmetric_eigenvector_zeros.hpp"

#include <gmp.h>

#include <array>
#include <cstdint>
#include <utility>

#include "exact/exact_polynomial.hpp"

namespace qv::la {
namespace {

std::size_t degree(const ExactPolynomial& p) { return p.empty() ? 0 : p.size() - 1; }

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Primes below 2^64 for the coprimality screen: 2^61 - 1, 2^63 - 25 and 2^64 - 59.
constexpr std::array<u64, 3> kScreenPrimes = {0x1FFFFFFFFFFFFFFFULL, 0x7FFFFFFFFFFFFFE7ULL, 0xFFFFFFFFFFFFFFC5ULL};

// Arithmetic in the integers modulo the prime q.
struct PrimeField {
  u64 q;
  u64 add(u64 a, u64 b) const { return a >= q - b ? a - (q - b) : a + b; }
  u64 sub(u64 a, u64 b) const { return a >= b ? a - b : a + (q - b); }
  u64 mul(u64 a, u64 b) const { return static_cast<u64>(static_cast<u128>(a) * b % q); }
  u64 inverse(u64 a) const {  // a nonzero: a^(q - 2)
    u64 out = 1, base = a;
    for (u64 e = q - 2; e > 0; e >>= 1) {
      if (e & 1) out = mul(out, base);
      base = mul(base, base);
    }
    return out;
  }
};

// x modulo q, or nothing where its denominator is a multiple of q.
std::optional<u64> residue_of(const py::Rational& x, const PrimeField& f) {
  const Mpz num = x.numerator(), den = x.denominator();
  const u64 d = mpz_fdiv_ui(den.get(), f.q);
  if (d == 0) return std::nullopt;
  return f.mul(mpz_fdiv_ui(num.get(), f.q), f.inverse(d));
}

using Residues = std::vector<std::vector<u64>>;

// det(x I - M) modulo q by Berkowitz's division-free recurrence, the highest coefficient first:
// each leading block's polynomial is the previous one times the Toeplitz column 1, -a, -R C,
// -R M C, ... of the row R, column C and corner a that the block adds.
std::vector<u64> characteristic_mod(const Residues& M, const PrimeField& f) {
  const std::size_t m = M.size();
  std::vector<u64> c = {1};
  for (std::size_t r = 0; r < m; ++r) {
    std::vector<u64> t(r + 2, 0);
    t[0] = 1;
    t[1] = f.sub(0, M[r][r]);
    std::vector<u64> w(r);
    for (std::size_t i = 0; i < r; ++i) w[i] = M[i][r];
    for (std::size_t k = 0; k < r; ++k) {
      u64 dot = 0;
      for (std::size_t j = 0; j < r; ++j) dot = f.add(dot, f.mul(M[r][j], w[j]));
      t[k + 2] = f.sub(0, dot);
      std::vector<u64> next(r, 0);
      for (std::size_t i = 0; i < r; ++i)
        for (std::size_t j = 0; j < r; ++j) next[i] = f.add(next[i], f.mul(M[i][j], w[j]));
      w = std::move(next);
    }
    std::vector<u64> grown(r + 2, 0);
    for (std::size_t i = 0; i < r + 2; ++i)
      for (std::size_t j = 0; j <= r && j <= i; ++j) grown[i] = f.add(grown[i], f.mul(t[i - j], c[j]));
    c = std::move(grown);
  }
  return c;
}

// Whether a and b (highest coefficient first, leading 1) have a constant gcd modulo q.
bool coprime_mod(std::vector<u64> a, std::vector<u64> b, const PrimeField& f) {
  const auto trim = [](std::vector<u64>& p) {
    std::size_t lead = 0;
    while (lead < p.size() && p[lead] == 0) ++lead;
    p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(lead));
  };
  trim(a);
  trim(b);
  while (!b.empty()) {
    if (b.size() == 1) return true;
    // a mod b, a's leading terms cancelled one at a time.
    const u64 lead_inverse = f.inverse(b[0]);
    while (a.size() >= b.size()) {
      const u64 factor = f.mul(a[0], lead_inverse);
      for (std::size_t i = 0; i < b.size(); ++i) a[i] = f.sub(a[i], f.mul(factor, b[i]));
      a.erase(a.begin());
      trim(a);
    }
    std::swap(a, b);
  }
  return a.size() <= 1;
}

}  // namespace

SymmetricEigenvectorZeros::SymmetricEigenvectorZeros(RationalMatrix A)
    : A_(std::move(A)), coprime_(A_.size()), shared_(A_.size()) {}

std::optional<SymmetricEigenvectorZeros::Sturm> SymmetricEigenvectorZeros::square_free_sturm(const ExactPolynomial& p) {
  if (degree(p) == 0) return std::nullopt;
  ExactPolynomial square_free = la_poly_monic(p);
  const ExactPolynomial repeated = la_poly_gcd(square_free, la_poly_derivative(square_free));
  if (degree(repeated) > 0) square_free = la_poly_divide(square_free, repeated).first;
  return la_poly_sturm_sequence(square_free);
}

bool SymmetricEigenvectorZeros::coprime_with_minor(std::size_t i) {
  if (!coprime_[i]) {
    bool coprime = false;
    for (std::size_t k = 0; k < kScreenPrimes.size() && !coprime; ++k) {
      if (!screens_[k]) continue;
      const PrimeField f{kScreenPrimes[k]};
      const Residues& M = screens_[k]->matrix;
      Residues minor;
      for (std::size_t r = 0; r < M.size(); ++r) {
        if (r == i) continue;
        std::vector<u64> row;
        for (std::size_t c = 0; c < M.size(); ++c)
          if (c != i) row.push_back(M[r][c]);
        minor.push_back(std::move(row));
      }
      coprime = coprime_mod(screens_[k]->polynomial, characteristic_mod(minor, f), f);
    }
    coprime_[i] = coprime;
  }
  return *coprime_[i];
}

void SymmetricEigenvectorZeros::form_screens() {
  screened_ = true;
  screens_.resize(kScreenPrimes.size());
  for (std::size_t k = 0; k < kScreenPrimes.size(); ++k) {
    const PrimeField f{kScreenPrimes[k]};
    Screen screen;
    bool usable = true;
    for (const auto& row : A_) {
      std::vector<u64> residues;
      for (const py::Rational& x : row) {
        const auto r = residue_of(x, f);
        if (!r) {
          usable = false;
          break;
        }
        residues.push_back(*r);
      }
      if (!usable) break;
      screen.matrix.push_back(std::move(residues));
    }
    if (!usable) continue;
    screen.polynomial = characteristic_mod(screen.matrix, f);
    screens_[k] = std::move(screen);
  }
}

const std::optional<SymmetricEigenvectorZeros::Sturm>& SymmetricEigenvectorZeros::shared_with_minor(std::size_t i) {
  if (!shared_[i]) {
    const std::size_t n = A_.size();
    RationalMatrix minor;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == i) continue;
      std::vector<py::Rational> row;
      for (std::size_t c = 0; c < n; ++c)
        if (c != i) row.push_back(A_[r][c]);
      minor.push_back(std::move(row));
    }
    ExactPolynomial shared = la_poly_gcd(p_, la_characteristic_polynomial_of(minor));
    la_poly_trim(shared);
    shared_[i] = square_free_sturm(shared);
  }
  return *shared_[i];
}

std::vector<bool> SymmetricEigenvectorZeros::zero_entries(const py::Rational& lo, const py::Rational& hi,
                                                          const std::vector<bool>& candidates) {
  const std::size_t n = A_.size();
  std::vector<bool> zero(n, false);
  if (n < 2) return zero;
  // An entry whose minor's polynomial is coprime with p is nonzero in every eigenvector; only the
  // others need the exact polynomials.
  if (!screened_) form_screens();
  std::vector<bool> open(n, false);
  bool any_open = false;
  for (std::size_t i = 0; i < n && i < candidates.size(); ++i) {
    open[i] = candidates[i] && !coprime_with_minor(i);
    any_open = any_open || open[i];
  }
  if (!any_open) return zero;
  if (!formed_) {
    p_ = la_characteristic_polynomial_of(A_);
    la_poly_trim(p_);
    p_sturm_ = square_free_sturm(p_);
    ExactPolynomial repeated = la_poly_gcd(p_, la_poly_derivative(p_));
    la_poly_trim(repeated);
    repeated_sturm_ = square_free_sturm(repeated);
    formed_ = true;
  }
  // Exactly one root of p there, and a simple one: its eigenvector is determined.
  if (!p_sturm_ || la_poly_sturm_count(*p_sturm_, lo, hi) != 1) return zero;
  // A repeated root of p may lie elsewhere, not there.
  if (repeated_sturm_ && la_poly_sturm_count(*repeated_sturm_, lo, hi) != 0) return zero;
  for (std::size_t i = 0; i < n; ++i) {
    if (!open[i]) continue;
    const std::optional<Sturm>& shared = shared_with_minor(i);
    zero[i] = shared && la_poly_sturm_count(*shared, lo, hi) == 1;
  }
  return zero;
}

std::vector<bool> la_eigenvector_zero_entries(const RationalMatrix& A, const py::Rational& lo, const py::Rational& hi,
                                              const std::vector<bool>& candidates) {
  return SymmetricEigenvectorZeros(A).zero_entries(lo, hi, candidates);
}

}  // namespace qv::la
