// The capabilities that rest on the one-sided Jacobi SVD A = W S V^T: the singular values, the
// polar decomposition A = U P and the best rank-k approximation, each compute beside its check.
// A wide matrix is decomposed through its transpose, so the kernel always sees m >= n.
//
// The kernel decomposes A scaled by a power of two; each answer is formed at that scale and
// multiplied back at the end, so it is the same bits as when formed from the unscaled values, and an
// answer whose size no float holds (a singular value above 1e308 from entries near it, or a whole
// answer below the normal range) is refused with its size instead of coming out as inf or null.
// The singular values and the low-rank errors are read with each value's own exponent, so a value
// far below sigma_1 (columns 1e200 apart) is not rounded away at the shared scale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "procedures/answer_range.hpp"
#include "procedures/check.hpp"
#include "procedures/decomposition_support.hpp"
#include "procedures/decompositions.hpp"
#include "procedures/exact_reading.hpp"
#include "procedures/float_range.hpp"
#include "procedures/kernels_access.hpp"
#include "procedures/kernels_exact.hpp"
#include "procedures/kernels_float.hpp"
#include "procedures/kernels_svd.hpp"
#include "procedures/kernels_svd_exact.hpp"
#include "procedures/readers.hpp"
#include "procedures/real_rooted_spectrum.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace {

using decomposition_support::read_matrix_a;
using decomposition_support::refuse;
using kernel_access::item;
using kernel_access::length;
using py::PyResult;
using py::PyResultOf;
using py::Value;

// The SVD of A itself when it has no more columns than rows, else of its transpose; and which. S
// is the scaled one: A = 2^exponent W S V^T.
struct TallSvd {
  Value W, S, V;
  int exponent = 0;
  std::vector<ScaledDouble> sigma;
  bool column_scales = false;
  bool transposed = false;
};

PyResultOf<TallSvd> tall_svd(const Value& A, bool always_column_scales = false) {
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  Value M = A;
  const bool transposed = m < n;
  if (transposed) {
    QV_TRY(T, la_transpose_matrix(A));
    M = std::move(T);
  }
  QV_TRY(svd, la_jacobi_svd_scaled(M, false, always_column_scales));
  return TallSvd{svd.W, svd.S, svd.V, svd.exponent, std::move(svd.sigma), svd.column_scales, transposed};
}

// The largest |x| over the Float entries of a matrix.
double largest_magnitude(const Value& M) {
  double largest = 0.0;
  for (const Value& row : py::seq_record(M).items)
    for (const Value& x : py::seq_record(row).items) largest = std::fmax(largest, std::fabs(x.float_value()));
  return largest;
}

// The matrix M formed at the kernel's scale, multiplied back by 2^exponent; refused as `symbol` when
// its largest entry does not fit a float. Smaller entries round as they must.
PyResult scaled_back_matrix(const Value& M, int exponent, std::string_view symbol) {
  QV_TRY_VOID(la_scaled_size_refusal(largest_magnitude(M), exponent, symbol, BelowNormal::kRefused));
  return la_scaled_by_power_of_two(M, exponent);
}

// x 2^exponent for an answer that may be tiny beside the others (an error of a good approximation):
// refused only beyond the largest float.
PyResult scaled_back_scalar(double x, int exponent, std::string_view symbol) {
  // A nonzero value so far below the floats that it would show as 0.0 is refused with its size:
  // 0.0 is the error of an exact approximation.
  const bool vanishes = x != 0.0 && la_times_power_of_two(x, exponent) == 0.0;
  QV_TRY_VOID(la_scaled_size_refusal(x, exponent, symbol, vanishes ? BelowNormal::kRefused : BelowNormal::kKept));
  return Value::float64(la_times_power_of_two(x, exponent));
}

// fsum over t of (left(t, i) * right(t, j)) for every i < rows, j < columns: a sum of rank-one
// terms, each product formed in the order the caller's term function gives.
template <typename Term>
PyResult sum_of_rank_one_terms(std::int64_t rows, std::int64_t columns, std::int64_t terms, Term term) {
  std::vector<Value> result;
  for (std::int64_t i = 0; i < rows; ++i) {
    std::vector<Value> row;
    for (std::int64_t j = 0; j < columns; ++j) {
      std::vector<Value> products;
      for (std::int64_t t = 0; t < terms; ++t) {
        QV_TRY(product, term(t, i, j));
        products.push_back(std::move(product));
      }
      QV_TRY(sum, pymath::py_fsum(py::make_list(std::move(products))));
      row.push_back(std::move(sum));
    }
    result.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(result));
}

// sqrt(fsum(sigma_t^2 for t = k .. r - 1)) as a Float and a binary exponent: the values are taken
// at the scale of sigma_k (the tail's largest), where their squares are of the order of 1, and the
// root is handed back with that exponent, so a tail far below sigma_1 keeps its digits.
PyResultOf<ScaledDouble> tail_length(const std::vector<ScaledDouble>& sigma, std::int64_t k, std::int64_t r) {
  if (k >= r) return ScaledDouble{0.0, 0};
  const int e = sigma[static_cast<std::size_t>(k)].exponent;
  std::vector<Value> squares;
  for (std::int64_t t = k; t < r; ++t) {
    const auto& value = sigma[static_cast<std::size_t>(t)];
    const Value x = Value::float64(la_times_power_of_two(value.fraction, value.exponent - e));
    QV_TRY(square, py::py_mul(x, x));
    squares.push_back(std::move(square));
  }
  QV_TRY(tail, pymath::py_fsum(py::make_list(std::move(squares))));
  QV_TRY(root, pymath::pymath_call("sqrt", tail));
  return ScaledDouble{root.float_value(), e};
}

// The matrix of the exact binary values of float(entry): the matrix the kernel decomposed.
PyResult decomposed_entries(const Value& A) {
  std::vector<Value> rows;
  for (const Value& row : py::seq_record(A).items) {
    std::vector<Value> entries;
    for (const Value& x : py::seq_record(row).items) {
      QV_TRY(f, py::py_float(x));
      QV_TRY(exact, py::float_as_ratio(f.float_value()));
      entries.push_back(py::make_fraction(std::move(exact)));
    }
    rows.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(rows));
}

// Whether the values found with each column at its own scale do not multiply to the exact
// determinant of the Gram matrix of the decomposed matrix: some value is lost. The entries are read
// by their binary values, the numbers the kernel worked on: a subnormal entry is up to half of
// 2^-1074 from its decimal (the float of 1e-320 is 1e-5 of itself below 10^-320), which the product
// would see as a lost value.
PyResultOf<bool> values_lost(const Value& A, const TallSvd& svd) {
  if (!svd.column_scales) return false;
  QV_TRY(E, decomposed_entries(A));
  QV_TRY(T, la_transpose_matrix(E));
  QV_TRY(G, svd.transposed ? la_multiply_matrices(E, T) : la_multiply_matrices(T, E));
  QV_TRY(gram_determinant, la_compute_determinant(G));
  ScaledSvd values;
  values.sigma = svd.sigma;
  values.column_scales = true;
  QV_TRY(holds, la_sigma_product_holds(values, gram_determinant));
  return !holds;
}

// The refusal kSvdBeyondScale where values_lost; nothing otherwise.
PyResultOf<void> refuse_lost_values(const Value& A, const TallSvd& svd) {
  QV_TRY(lost, values_lost(A, svd));
  if (lost) return std::unexpected(py::value_error(std::string(kSvdBeyondScale)));
  return {};
}

const Value& at(const Value& list, std::int64_t k) { return py::seq_record(list).items[static_cast<std::size_t>(k)]; }

// The refusal of a rank k that is no whole number from 1 to r, or nothing.
std::optional<py::PyError> rank_refusal(const Value& k, std::int64_t r) {
  auto refusal = [r]() -> py::PyError {
    auto digits = py::pyfmt_format_plain(Value::int64(r));
    if (!digits) return digits.error();
    return py::value_error(std::string(kLowRankOrder) + *digits);
  };
  if (k.is(py::ValueKind::Bool)) return refusal();
  auto whole = py::py_int(k);
  if (!whole) return whole.error();
  if (!py::py_eq(k, *whole)) return refusal();
  auto low = py::py_le(Value::int64(1), k);
  if (!low) return low.error();
  if (!*low) return refusal();
  auto high = py::py_le(k, Value::int64(r));
  if (!high) return high.error();
  if (!*high) return refusal();
  return std::nullopt;
}

// ---- the exact route ----------------------------------------------------------------------------
//
// Where the sweeps refuse a matrix (its values lost to scale, or no convergence) or their answer
// fails its check, the answer is formed again from the singular values found exactly and from
// vectors found by exact iteration: a near-rank-deficient matrix of 17-digit entries has values
// that the floats' rounding of sigma_1 swamps, and its vectors with them. Only those requests take
// it, so every answer the sweeps give and their check passes stays as it was.

py::Rational exact_sigma_value(const ScaledDouble& sigma) {
  auto fraction = py::float_as_ratio(sigma.fraction);
  return fraction ? *fraction * la_exact_power_of_two(sigma.exponent) : py::Rational(0);
}

RationalMatrix transposed(const RationalMatrix& E) {
  RationalMatrix T(E.empty() ? 0 : E[0].size(), std::vector<py::Rational>(E.size()));
  for (std::size_t i = 0; i < E.size(); ++i)
    for (std::size_t j = 0; j < E[i].size(); ++j) T[j][i] = E[i][j];
  return T;
}

// The Floats of the exact matrix, refused as `symbol` as la_float_answer refuses its largest entry
// (beyond the floats, or nonzero and below the normal range); the others round as they must.
PyResult float_matrix(const RationalMatrix& X, std::string_view symbol) {
  const py::Rational* largest = nullptr;
  for (const auto& row : X)
    for (const auto& x : row)
      if (largest == nullptr || compare(x.abs(), largest->abs()) > 0) largest = &x;
  if (largest != nullptr) QV_TRY_VOID(la_float_answer(py::make_fraction(*largest), symbol));
  std::vector<Value> rows;
  for (const auto& row : X) {
    std::vector<Value> entries;
    for (const auto& x : row) entries.push_back(Value::float64(x.to_double()));
    rows.push_back(py::make_list(std::move(entries)));
  }
  return py::make_list(std::move(rows));
}

// The A of the inputs read as the compute reads it, and made exact.
struct ExactInput {
  Value A;
  RationalMatrix E;
  std::int64_t q = 0;  // about the decimal order of A's largest entry
};

PyResultOf<ExactInput> exact_input(const Value& input, bool square) {
  QV_TRY(A, read_matrix_a(input, square));
  QV_TRY(E, la_exact_matrix_entries(A));
  const std::int64_t q = la_rough_decimal_exponent(la_largest_exponent(A));
  return ExactInput{std::move(A), std::move(E), q};
}

// Bits of each shift sigma_t^2 of the exact inverse iteration, where the root can be sharpened
// (la_sharpened_square). A step shrinks the part of an iterate along another singular vector by
// about the shift's error over the gap: 2^-53 for a float shift, so a vector whose entries span 300
// decimal orders takes some 20 exact solves; with this many bits two or three. The shift's integer
// adds these bits to the diagonal of G - s I, short beside G's own entries at such scales.
constexpr int kShiftBits = 640;
// The float shift's four least steps shrink the rest of an iterate by some 2^-200: where the
// entries of A span fewer binary orders than this, its vectors settle in those steps, and the
// sharpened shift's longer integers would only slow every solve.
constexpr std::int64_t kFloatShiftReach = 200;

// The binary orders between the largest and the smallest nonzero entry of E (0 where E is 0).
std::int64_t entry_span(const RationalMatrix& E) {
  std::optional<std::int64_t> low, high;
  for (const auto& row : E)
    for (const auto& x : row) {
      if (x.is_zero()) continue;
      const std::int64_t e = la_rough_binary_exponent(x);
      low = low ? std::min(*low, e) : e;
      high = high ? std::max(*high, e) : e;
    }
  return low ? *high - *low : 0;
}

// The answer's dict with its tail values sigma_(k+1) .. sigma_r.
LowRankAnswer low_rank_answer(Value approximation, Value error2, Value errorF, const std::vector<ScaledDouble>& sigma,
                              std::int64_t k) {
  return LowRankAnswer{py::make_dict({{py::make_str("approximation"), std::move(approximation)},
                                      {py::make_str("error2"), std::move(error2)},
                                      {py::make_str("errorF"), std::move(errorF)}}),
                       std::vector<ScaledDouble>(sigma.begin() + std::min<std::ptrdiff_t>(k, std::ssize(sigma)),
                                                 sigma.end())};
}

// The best rank-k approximation from the exact values and the exact right vectors of the k
// largest: A_k = A V_k V_k^T, formed exactly from the rounded vectors and rounded once.
PyResultOf<LowRankAnswer> low_rank_exact_answer(std::span<const Value> inputs) {
  QV_TRY(in, exact_input(py::py_arg(inputs, 0), false));
  const Value& k_input = py::py_arg(inputs, 1);
  const std::int64_t m = static_cast<std::int64_t>(in.E.size()), n = static_cast<std::int64_t>(in.E[0].size());
  const std::int64_t r = std::min(m, n);
  if (auto refusal = rank_refusal(k_input, r)) return std::unexpected(std::move(*refusal));
  QV_TRY(k_whole, py::py_int(k_input));
  QV_TRY(k, py::py_as_i64(k_whole));
  QV_TRY(gram_polynomial, la_gram_spectrum_polynomial(in.A));
  const std::vector<ScaledDouble> sigma = la_exact_sigma_of(gram_polynomial);
  if (k < r) {
    // The values are known to their last bit, so the tie is judged against sigma_k itself; two
    // zeros are a tie.
    const py::Rational upper = exact_sigma_value(sigma[static_cast<std::size_t>(k - 1)]);
    const py::Rational lower = exact_sigma_value(sigma[static_cast<std::size_t>(k)]);
    QV_TRY(tolerance, py::float_as_ratio(1e-9));
    if (upper.is_zero() || compare(upper - lower, tolerance * upper) <= 0)
      return std::unexpected(py::value_error(std::string(kLowRankTie)));
  }
  Value approximation = in.A;
  if (k < r) {
    const bool wide = m < n;
    const RationalMatrix M = wide ? transposed(in.E) : in.E;
    const py::Rational ten = la_exact_power_of_ten(-in.q);
    std::vector<py::Rational> shifts;
    // The polynomial's coordinates are the shifts' where its roots are divided by 10^(2q), as they
    // are but where the two read A's largest entry to different decimal orders.
    const bool sharpen = entry_span(in.E) > kFloatShiftReach && gram_polynomial.exponent == 2 * in.q;
    for (std::int64_t t = 0; t < k; ++t) {
      if (sharpen) {
        auto sharpened = la_sharpened_square(gram_polynomial, sigma[static_cast<std::size_t>(t)], kShiftBits);
        if (sharpened) {
          shifts.push_back(std::move(*sharpened));
          continue;
        }
      }
      const py::Rational s = exact_sigma_value(sigma[static_cast<std::size_t>(t)]) * ten;
      py::Rational square = s * s;
      // Rounded to a float where one holds it: the value is known to 53 bits anyway, and the
      // powers of 5 of 10^-q in its exact square would lengthen every integer of the factoring.
      const double rounded = square.to_double();
      if (std::isnormal(rounded)) {
        QV_TRY(nearest, py::float_as_ratio(rounded));
        square = std::move(nearest);
      }
      shifts.push_back(std::move(square));
    }
    // On the entries divided by 10^q: the vectors of a matrix scaled as a whole are those of the
    // unscaled one, whose integers are as short.
    QV_TRY(V, la_exact_right_singular_vectors(la_divided_by_power_of_ten(M, in.q), shifts));
    const std::size_t columns = M[0].size();
    RationalMatrix projector(columns, std::vector<py::Rational>(columns));
    std::vector<std::vector<py::Rational>> exact_V;
    for (const auto& v : V) {
      std::vector<py::Rational> entries;
      for (double x : v) {
        QV_TRY(e, py::float_as_ratio(x));
        entries.push_back(std::move(e));
      }
      exact_V.push_back(std::move(entries));
    }
    for (std::size_t i = 0; i < columns; ++i)
      for (std::size_t j = 0; j < columns; ++j) {
        py::Rational sum(0);
        for (const auto& v : exact_V) sum = sum + v[i] * v[j];
        projector[i][j] = std::move(sum);
      }
    RationalMatrix B(M.size(), std::vector<py::Rational>(columns));
    for (std::size_t i = 0; i < M.size(); ++i)
      for (std::size_t j = 0; j < columns; ++j) {
        py::Rational sum(0);
        for (std::size_t l = 0; l < columns; ++l) sum = sum + M[i][l] * projector[l][j];
        B[i][j] = std::move(sum);
      }
    QV_TRY(formed, float_matrix(wide ? transposed(B) : B, "approximation"));
    approximation = std::move(formed);
  }
  Value error2 = Value::float64(0.0);
  if (k < r) {
    const auto& next = sigma[static_cast<std::size_t>(k)];
    QV_TRY(scaled, scaled_back_scalar(next.fraction, next.exponent, "error2"));
    error2 = std::move(scaled);
  }
  QV_TRY(errorF_scaled, tail_length(sigma, k, r));
  QV_TRY(errorF, scaled_back_scalar(errorF_scaled.fraction, errorF_scaled.exponent, "errorF"));
  return low_rank_answer(std::move(approximation), std::move(error2), std::move(errorF), sigma, k);
}

PyResult low_rank_exact_compute(std::span<const Value> inputs) {
  QV_TRY(answer, low_rank_exact_answer(inputs));
  return std::move(answer.outputs);
}

// Bits kept below the largest entry of each Newton iterate, beyond the 53 of the answer and the
// twice log2(sigma_1 / sigma_n) that the inverse of a nearly singular iterate loses.
constexpr int kPolarGuardBits = 64;
// The most bits an iterate keeps: sigma_1 / sigma_n up to about 2^3900, which entries from 1e-300 to
// 1e300 reach (2^1990 for [[1e-300, 1e300], [2e-300, 3]], beyond 2^3000 for some 10 x 10s); a matrix
// beyond it is refused as the sweeps refuse entries too far apart in scale.
constexpr int kPolarMostBits = 8000;
// The accuracy of U beyond which no float of the answer moves: P = U^T A rounds each entry to half
// a unit of 2^-1074 or finer, and A's entries stay below 2^1024, ten to a column, so U known to
// 2^-2300 moves an entry of P by 2^-1272 at most. The iterates of a matrix with sigma_1 / sigma_n
// near 2^3700 (entries from 1e-300 to 1e300), which kept 7,500 bits each, then keep the 2,300 and
// the binary orders of their own condition: some 4,200 in the first step, 2,300 near orthogonal.
constexpr long kPolarFloatsAccuracy = 2300;

// The polar factors from the exact orthogonal factor: U = X rounded, P = X^T A made symmetric
// exactly and rounded; refused with kPolarSingularInFloats where that P fails the check's Cholesky
// test: its smallest eigenvalue lies below its own rounding, and a float P made to pass the test
// would move that eigenvalue by orders of magnitude.
PyResult polar_exact_compute(std::span<const Value> inputs) {
  QV_TRY(in, exact_input(py::py_arg(inputs, 0), true));
  QV_TRY(exact, la_make_exact_matrix(in.A));
  QV_TRY(det, la_compute_determinant(exact));
  if (py::py_eq(det, Value::int64(0))) return refuse(kPolarSingular);
  // Only sigma_1 and sigma_n set the bits: found alone, each is the number la_exact_sigma finds.
  QV_TRY(gram, la_gram_spectrum_polynomial(in.A));
  std::vector<bool> ends(gram.coefficients.size() - 1, false);
  ends.front() = ends.back() = true;
  const NearestRoots sigma = la_nearest_roots(gram, true, std::nullopt, ends);
  const long spread = static_cast<long>(sigma.values.back().exponent) - sigma.values.front().exponent + 1;
  const long wanted = 53 + 2 * spread + kPolarGuardBits;
  if (wanted > kPolarMostBits) return refuse(kSvdBeyondScale);
  const RationalMatrix E = la_divided_by_power_of_ten(in.E, in.q);
  // Below kPolarFloatsAccuracy every iterate keeps `wanted` bits: a P whose entries lie far apart
  // needs them (one of 8e-36 beside entries of 7e294 came out as -8e-14 with 1,008 bits where 1,305
  // were wanted). Beyond it only the first iterates keep more than the floats can show.
  const long accuracy = std::min(wanted, kPolarFloatsAccuracy);
  QV_TRY(factor, la_exact_polar_factor(E, static_cast<int>(accuracy), static_cast<int>(wanted)));
  if (!factor) return std::unexpected(py::other_error("the polar iteration did not settle"));
  const RationalMatrix& X = *factor;
  const std::size_t n = X.size();
  RationalMatrix P(n, std::vector<py::Rational>(n));
  const py::Rational ten = la_exact_power_of_ten(in.q);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      py::Rational sum(0);
      for (std::size_t l = 0; l < n; ++l) sum = sum + X[l][i] * in.E[l][j];
      P[i][j] = std::move(sum);
    }
  const py::Rational half = py::Rational::from_small_canonical(1, 2);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      py::Rational mean = (P[i][j] + P[j][i]) * half;
      P[i][j] = mean;
      P[j][i] = std::move(mean);
    }
  QV_TRY(U, float_matrix(X, "U"));
  QV_TRY(P_floats, float_matrix(P, "P"));
  const int e = la_largest_exponent(in.A);
  QV_TRY(positive, decomposition_support::polar_factor_passes_cholesky(P_floats, static_cast<std::int64_t>(n), e));
  // The floats nearest P may pass the test in floating point and still have an eigenvalue below 0,
  // which the check's exact test withholds: the same reason, given.
  auto exact_P = la_exact_rows(P_floats, FloatReading::kBinary);
  if (!positive || !exact_P || !la_exactly_semidefinite(std::move(*exact_P))) return refuse(kPolarSingularInFloats);
  return py::make_dict({{py::make_str("U"), U}, {py::make_str("P"), P_floats}});
}

// The exact route's answer, judged by `verify_exact`, where the sweeps' answer `first` is withheld
// by its check or is the sweeps' own refusal: the answer where it passes, the route's refusal where
// it has one (the entries give the reason), nothing otherwise (`first` stands).
std::optional<pack::NativeResult> exact_route_answer(const pack::NativeResult& first, const pack::InputMap& inputs,
                                                     PyResult (*exact_compute)(std::span<const Value>),
                                                     const Verification& verify_exact,
                                                     std::span<const char* const> keys) {
  const auto* refused = std::get_if<pack::Refused>(&first);
  const bool sweeps_refused =
      refused != nullptr && (refused->message == kSvdBeyondScale || refused->message == kSvdNotConverged);
  if (!sweeps_refused && !la_check_withheld(first)) return std::nullopt;
  const Value in = la_inputs_dict(inputs);
  std::vector<Value> args;
  for (const char* key : keys) {
    auto value = decomposition_support::lookup(in, key);
    if (!value) return std::nullopt;
    args.push_back(std::move(*value));
  }
  PyResult answer = exact_compute(std::span<const Value>(args));
  if (!answer && answer.error().kind != py::PyErrorKind::Value) return std::nullopt;
  pack::NativeResult second = la_run_check(std::move(answer), inputs, verify_exact);
  if (std::holds_alternative<pack::Refused>(second)) return second;
  if (std::holds_alternative<pack::Solved>(second) && !la_check_withheld(second)) return second;
  return std::nullopt;
}
}  // namespace

// ---- singular_values ----------------------------------------------------------------------------

PyResult la_singular_values_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), false));
  QV_TRY(svd, tall_svd(A));
  QV_TRY(lost, values_lost(A, svd));
  // The largest value decides whether the answer fits; a smaller one rounds like any component.
  QV_TRY_VOID(la_scaled_size_refusal(svd.sigma[0].fraction, svd.sigma[0].exponent, "singular_values",
                                     BelowNormal::kRefused));
  // Values the per-column sweeps lost are found exactly instead.
  QV_TRY(sigma, lost ? la_exact_sigma(A) : la_refined_sigma(A, std::move(svd.sigma)));
  std::vector<Value> values;
  for (const auto& value : sigma) {
    // A nonzero value that would show as 0.0 is refused with its size, as the exact answers are:
    // 0.0 says that A is singular.
    if (value.fraction != 0.0 && la_sigma_value(value) == 0.0)
      QV_TRY_VOID(la_scaled_size_refusal(value.fraction, value.exponent, "singular_values", BelowNormal::kRefused));
    values.push_back(Value::float64(la_sigma_value(value)));
  }
  return py::make_dict({{py::make_str("singular_values"), py::make_list(std::move(values))}});
}

pack::NativeResult la_singular_values_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_singular_value_power_sums);
}

// ---- polar_decomposition ------------------------------------------------------------------------

PyResult la_polar_decomposition_compute(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), true));
  QV_TRY(exact, la_make_exact_matrix(A));
  QV_TRY(det, la_compute_determinant(exact));
  if (py::py_eq(det, Value::int64(0))) return refuse(kPolarSingular);
  QV_TRY(svd, la_jacobi_svd_scaled(A, true));
  const Value &W = svd.W, &S = svd.S, &V = svd.V;
  QV_TRY(n, length(A));
  QV_TRY(U, sum_of_rank_one_terms(n, n, n, [&](std::int64_t k, std::int64_t i, std::int64_t j) {
           return py::py_mul(at(at(W, k), i), at(at(V, k), j));
         }));
  QV_TRY(P0, sum_of_rank_one_terms(n, n, n, [&](std::int64_t k, std::int64_t i, std::int64_t j) -> PyResult {
           QV_TRY(scaled, py::py_mul(at(at(V, k), i), at(S, k)));
           return py::py_mul(scaled, at(at(V, k), j));
         }));
  QV_TRY(P_scaled, decomposition_support::symmetrized(P0));
  QV_TRY(P, scaled_back_matrix(P_scaled, svd.exponent, "P"));
  return py::make_dict({{py::make_str("U"), U}, {py::make_str("P"), P}});
}

pack::NativeResult la_polar_decomposition_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_polar_factors);
}

std::optional<pack::NativeResult> la_polar_decomposition_exact_route(const pack::NativeResult& first,
                                                                     const pack::InputMap& inputs) {
  static constexpr const char* kKeys[] = {"A"};
  return exact_route_answer(first, inputs, polar_exact_compute, la_check_polar_factors, kKeys);
}

// ---- low_rank_approximation ---------------------------------------------------------------------

// Whether sigma_k and sigma_(k+1) count as equal (within 1e-9), for 1 <= k < r. Relative to sigma_1
// for the plain sweeps at every size: the scaled values keep the gap's ratio to sigma_1 exactly. (An
// absolute floor of 1e-9 called every gap of a matrix of entries near 1e-60 a tie.) Values found
// with each column at its own scale are known relative to themselves, so there the gap is measured
// against sigma_k: against sigma_1, every sigma_k below 1e-9 sigma_1 was a tie, which for columns
// scaled 1e-100 apart is nearly every k.
PyResultOf<bool> values_tie(const TallSvd& svd, std::int64_t k) {
  const auto& upper = svd.sigma[static_cast<std::size_t>(k - 1)];
  const auto& lower = svd.sigma[static_cast<std::size_t>(k)];
  const Value scale = svd.column_scales ? Value::float64(upper.fraction) : at(svd.S, 0);
  const int apart = lower.exponent - upper.exponent;
  QV_TRY(gap, svd.column_scales ? py::py_sub(scale, Value::float64(la_times_power_of_two(lower.fraction, apart)))
                                : py::py_sub(at(svd.S, k - 1), at(svd.S, k)));
  QV_TRY(tolerance, py::py_mul(Value::float64(1e-9), scale));
  return py::py_le(gap, tolerance);
}

PyResult la_low_rank_approximation_compute(std::span<const Value> inputs) {
  QV_TRY(answer, la_low_rank_approximation_answer(inputs));
  return std::move(answer.outputs);
}

PyResultOf<LowRankAnswer> la_low_rank_approximation_answer(std::span<const Value> inputs) {
  QV_TRY(A, read_matrix_a(py::py_arg(inputs, 0), false));
  const Value& k_input = py::py_arg(inputs, 1);
  QV_TRY(m, length(A));
  QV_TRY(first_row, item(A, 0));
  QV_TRY(n, length(first_row));
  const std::int64_t r = std::min(m, n);
  if (auto refusal = rank_refusal(k_input, r)) return std::unexpected(std::move(*refusal));
  QV_TRY(k_whole, py::py_int(k_input));
  QV_TRY(k, py::py_as_i64(k_whole));
  QV_TRY(first_svd, tall_svd(A));
  TallSvd svd = std::move(first_svd);
  QV_TRY_VOID(refuse_lost_values(A, svd));
  if (k < r) {
    QV_TRY(tie, values_tie(svd, k));
    // The plain sweeps know a value only to within about 1e-16 sigma_1, so below 1e-9 sigma_1 every
    // pair of values looks tied there, although columns a few powers of ten apart in scale (1e-19,
    // 1e-6, 1e5) have sigma_k and sigma_(k+1) as far apart as any. The exact rank tells the zero
    // values; when both are nonzero the per-column sweeps find them relative to themselves (their
    // product held against the exact determinant where A has full rank) and judge the tie again.
    // A real tie (equal values, or two zeros) stays one; only a matrix that the shared scale finds
    // a tie in is decomposed again, so every other answer is the shared scale's.
    if (tie && !svd.column_scales) {
      QV_TRY(exact, la_make_exact_matrix(A));
      QV_TRY(rank_value, la_compute_rank(exact));
      QV_TRY(rank, py::py_as_i64(rank_value));
      if (rank >= k) {
        QV_TRY(rescaled, tall_svd(A, true));
        QV_TRY_VOID(refuse_lost_values(A, rescaled));
        svd = std::move(rescaled);
        if (rank == k) {
          // sigma_(k+1) is exactly 0 and sigma_k is not: no tie, whatever residue the sweeps left.
          tie = false;
        } else {
          QV_TRY(again, values_tie(svd, k));
          tie = again;
        }
      }
    }
    if (tie) return std::unexpected(py::value_error(std::string(kLowRankTie)));
  }
  const Value &W = svd.W, &S = svd.S, &V = svd.V;
  QV_TRY(rows, length(at(W, 0)));
  QV_TRY(columns, length(at(V, 0)));
  QV_TRY(B, sum_of_rank_one_terms(rows, columns, k, [&](std::int64_t t, std::int64_t i, std::int64_t j) -> PyResult {
           QV_TRY(scaled, py::py_mul(at(S, t), at(at(W, t), i)));
           return py::py_mul(scaled, at(at(V, t), j));
         }));
  QV_TRY(approximation, scaled_back_matrix(B, svd.exponent, "approximation"));
  if (svd.transposed) {
    QV_TRY(back, la_transpose_matrix(approximation));
    approximation = std::move(back);
  }
  // The errors are the tail values, each made right relative to itself.
  if (k < r) {
    QV_TRY(refined, la_refined_sigma(A, std::move(svd.sigma)));
    svd.sigma = std::move(refined);
  }
  Value error2 = Value::float64(0.0);
  if (k < r) {
    const auto& next = svd.sigma[static_cast<std::size_t>(k)];
    QV_TRY(scaled, scaled_back_scalar(next.fraction, next.exponent, "error2"));
    error2 = std::move(scaled);
  }
  QV_TRY(errorF_scaled, tail_length(svd.sigma, k, r));
  QV_TRY(errorF, scaled_back_scalar(errorF_scaled.fraction, errorF_scaled.exponent, "errorF"));
  return low_rank_answer(std::move(approximation), std::move(error2), std::move(errorF), svd.sigma, k);
}

pack::NativeResult la_low_rank_approximation_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, la_check_low_rank_by_reversal);
}

namespace {

PyResult verify_low_rank_exactly(const Value& in, const Value& out) {
  return la_check_low_rank_against(in, out, low_rank_exact_answer);
}

}  // namespace

std::optional<pack::NativeResult> la_low_rank_approximation_exact_route(const pack::NativeResult& first,
                                                                        const pack::InputMap& inputs) {
  static constexpr const char* kKeys[] = {"A", "k"};
  return exact_route_answer(first, inputs, low_rank_exact_compute, verify_low_rank_exactly, kKeys);
}

pack::NativeResult la_low_rank_approximation_exact_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, verify_low_rank_exactly);
}

}  // namespace qv::la
