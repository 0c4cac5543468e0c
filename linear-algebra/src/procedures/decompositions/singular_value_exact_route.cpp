// The exact route of the low-rank approximation and the polar decomposition: the answer formed again
// from the exact singular values and exact vectors (or polar factor), on the matrix read exactly
// once with its power of ten, where the sweeps refuse a matrix or their answer fails its check.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "exact/exact_matrix.hpp"
#include "exact/exact_definiteness.hpp"
#include "exact/float_range.hpp"
#include "exact/kernels_svd_exact.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "procedures/common/check.hpp"
#include "procedures/common/decomposition_support.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/decompositions/kernels_svd.hpp"
#include "procedures/decompositions/singular_value_answers.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/error.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "reading/readers.hpp"

// The sweeps refuse a matrix whose values are lost to scale or that does not converge; a
// near-rank-deficient matrix of 17-digit entries has values that the floats' rounding of sigma_1
// swamps, and its vectors with them. Only those requests take this route, so every answer the
// sweeps give and their check passes stays as it was.
namespace qv::la {
namespace {

using decomposition_support::read_matrix_a;
using decomposition_support::refuse;
using py::PyResult;
using py::PyResultOf;
using py::Value;

py::Rational exact_sigma_value(const ScaledDouble& sigma) {
  auto fraction = py::float_as_ratio(sigma.fraction);
  return fraction ? *fraction * la_exact_power_of_two(sigma.exponent) : py::Rational(0);
}

// The A of the inputs read as the compute reads it, and read exactly once.
struct ExactInput {
  Value A;
  ScaledExactMatrix E;
};

PyResultOf<ExactInput> exact_input(const Value& input, bool square) {
  QV_TRY(A, read_matrix_a(input, square));
  QV_TRY(E, la_scaled_exact_matrix(A));
  return ExactInput{std::move(A), std::move(E)};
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

// The exact route's answer, or nothing where it has none (the vectors or the factor were not
// found): its refusals are Value errors, as the sweeps' are.
using ExactAnswer = PyResultOf<std::optional<Value>>;
using ExactLowRankAnswer = PyResultOf<std::optional<LowRankAnswer>>;

std::unexpected<py::PyError> refused(std::string_view text) { return std::unexpected(refuse(text).error()); }

// The best rank-k approximation from the exact values and the exact right vectors of the k
// largest: A_k = A V_k V_k^T, formed exactly from the rounded vectors and rounded once.
ExactLowRankAnswer low_rank_exact_answer(std::span<const Value> inputs) {
  QV_TRY(in, exact_input(py::py_arg(inputs, 0), false));
  const ExactMatrix& E = in.E.entries();
  const Value& k_input = py::py_arg(inputs, 1);
  const auto m = static_cast<std::int64_t>(E.rows()), n = static_cast<std::int64_t>(E.cols());
  const std::int64_t r = std::min(m, n);
  if (auto refusal = singular_value_answers::rank_refusal(k_input, r)) return std::unexpected(std::move(*refusal));
  QV_TRY(k_whole, py::py_int(k_input));
  QV_TRY(k, py::py_as_i64(k_whole));
  QV_TRY(gram_polynomial, la_gram_spectrum_polynomial(in.E));
  QV_TRY(sigma, la_exact_sigma_of(gram_polynomial));
  if (k < r) {
    // The values are known to their last bit, so the tie is judged against sigma_k itself; two
    // zeros are a tie.
    const py::Rational upper = exact_sigma_value(sigma[static_cast<std::size_t>(k - 1)]);
    const py::Rational lower = exact_sigma_value(sigma[static_cast<std::size_t>(k)]);
    QV_TRY(tolerance, py::float_as_ratio(1e-9));
    if (upper.is_zero() || compare(upper - lower, tolerance * upper) <= 0) return refused(kLowRankTie);
  }
  Value approximation = in.A;
  if (k < r) {
    const bool wide = m < n;
    const ExactMatrix M = wide ? E.transposed() : E;
    const py::Rational ten = la_exact_power_of_ten(-in.E.q());
    std::vector<py::Rational> shifts;
    // The polynomial is formed from the same reading, so its coordinates are the shifts' where its
    // roots are divided by 10^(2q).
    const bool sharpen = E.binary_span() > kFloatShiftReach;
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
    const ExactMatrix divided = wide ? in.E.divided().transposed() : in.E.divided();
    QV_TRY(V, la_exact_right_singular_vectors(divided.entries(), shifts));
    if (!V) return std::optional<LowRankAnswer>();
    QV_TRY(exact_V, ExactMatrix::of_floats(*V));
    // V_k V_k^T is the Gram matrix of the columns of the k rows v_t.
    const ExactMatrix B = M.times(exact_V.gram(true));
    QV_TRY(formed, (wide ? B.transposed() : B).to_floats("approximation"));
    approximation = std::move(formed);
  }
  Value error2 = Value::float64(0.0);
  if (k < r) {
    const auto& next = sigma[static_cast<std::size_t>(k)];
    QV_TRY(scaled, singular_value_answers::scaled_back_scalar(next.fraction, next.exponent, "error2"));
    error2 = std::move(scaled);
  }
  QV_TRY(errorF_scaled, singular_value_answers::tail_length(sigma, k, r));
  QV_TRY(errorF, singular_value_answers::scaled_back_scalar(errorF_scaled.fraction, errorF_scaled.exponent, "errorF"));
  return std::optional<LowRankAnswer>(singular_value_answers::low_rank_answer(
      std::move(approximation), std::move(error2), std::move(errorF), sigma, k));
}

// The route's answer as the dispatcher takes it, and as the check's reference on the reversed
// matrix (where the route has none, an error that no check passes).
ExactAnswer low_rank_exact_outputs(std::span<const Value> inputs) {
  QV_TRY(answer, low_rank_exact_answer(inputs));
  if (!answer) return std::optional<Value>();
  return std::optional<Value>(std::move(answer->outputs));
}

PyResultOf<LowRankAnswer> low_rank_exact_reference(std::span<const Value> inputs) {
  QV_TRY(answer, low_rank_exact_answer(inputs));
  if (!answer) return std::unexpected(py::other_error("the exact route found no answer"));
  return std::move(*answer);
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
// near 2^3700 (entries from 1e-300 to 1e300) keep these 2,300 bits and the binary orders of their
// own condition, some 4,200 in the first step and 2,300 near orthogonal, where `wanted` is 7,500.
constexpr std::int64_t kPolarFloatsAccuracy = 2300;
// Bits of U below 1 beyond the half spacing of the least subnormal, 2^-1075, and, for P = U^T A,
// beyond the binary orders of A's largest entry and of n: an iterate that close to the factor rounds
// every entry of U and P as the exact factors round (a tie aside), however far below the largest it
// lies, so that each entry is its own exact value rounded once (an entry of 1e-58 beside 1 too,
// which an iterate known to 2^-150 of |U| gave in none of its digits).
constexpr std::int64_t kPolarEntryGuardBits = 40;
std::int64_t every_entry_accuracy(const Value& A, std::size_t n) {
  const std::int64_t spacing_bits = 1 - float_range::kLowestSubnormal;
  const std::int64_t largest = std::max(0, la_largest_exponent(A));
  return spacing_bits + kPolarEntryGuardBits + largest + std::bit_width(n);
}

// The polar factors from the exact orthogonal factor: U = X rounded, P = X^T A made symmetric
// exactly and rounded; refused with kPolarSingularInFloats where that P fails the check's Cholesky
// test: its smallest eigenvalue lies below its own rounding, and a float P made to pass the test
// would move that eigenvalue by orders of magnitude.
ExactAnswer polar_exact_answer(std::span<const Value> inputs) {
  QV_TRY(in, exact_input(py::py_arg(inputs, 0), true));
  // A reaches this route only past the compute's refusal of a singular A (by its remembered sign).
  QV_TRY(sign, decomposition_support::determinant_sign(in.A));
  if (sign == 0) return refused(kPolarSingular);
  // Only sigma_1 and sigma_n set the bits: found alone, each is the number la_exact_sigma finds.
  QV_TRY(gram, la_gram_spectrum_polynomial(in.E));
  std::vector<bool> ends(gram.coefficients.size() - 1, false);
  ends.front() = ends.back() = true;
  const NearestRoots sigma = la_nearest_roots(gram, true, std::nullopt, ends);
  const std::int64_t spread =
      static_cast<std::int64_t>(sigma.values.back().exponent) - sigma.values.front().exponent + 1;
  const std::int64_t wanted = 53 + 2 * spread + kPolarGuardBits;
  if (wanted > kPolarMostBits) return refused(kSvdBeyondScale);
  // Below kPolarFloatsAccuracy every iterate keeps `wanted` bits: a P whose entries lie far apart
  // needs them (an entry of 8e-36 beside entries of 7e294 is -8e-14 from 1,008 bits, where 1,305
  // are wanted). Beyond it only the first iterates keep more than the floats can show. Never fewer
  // than every entry of the answer needs to be rounded from its exact value.
  const std::int64_t accuracy =
      std::max(std::min(wanted, kPolarFloatsAccuracy), every_entry_accuracy(in.A, in.E.entries().rows()));
  QV_TRY(factor, la_exact_polar_factor(in.E.divided().entries(), static_cast<int>(accuracy),
                                       static_cast<int>(std::max(wanted, accuracy))));
  if (!factor) return std::optional<Value>();
  const ExactMatrix X(std::move(*factor));
  const ExactMatrix P = X.transposed().times(in.E.entries()).symmetric_part();
  QV_TRY(U, X.to_floats("U"));
  QV_TRY(P_floats, P.to_floats("P"));
  const int e = la_largest_exponent(in.A);
  QV_TRY(positive, decomposition_support::polar_factor_passes_cholesky(P_floats, static_cast<std::int64_t>(X.rows()), e));
  // The floats nearest P may pass the test in floating point and still have an eigenvalue below 0,
  // which the check's exact test withholds: the same reason, given.
  auto exact_P = la_exact_rows(P_floats, FloatReading::kBinary);
  if (!positive || !exact_P || !la_exactly_semidefinite(std::move(*exact_P))) return refused(kPolarSingularInFloats);
  return std::optional<Value>(py::make_dict({{py::make_str("U"), U}, {py::make_str("P"), P_floats}}));
}

// The exact answer as a compute's result: where the route has none, an error that no check passes.
PyResult as_computed(ExactAnswer answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (!*answer) return std::unexpected(py::other_error("the exact route found no answer"));
  return std::move(**answer);
}

// Why the sweeps refused, for the refusals that send a request to the exact route: a refusal carries
// only its text, so the texts are read into these reasons here, once.
enum class SweepsRefusal { kBeyondScale, kNotConverged };
struct SweepsRefusalText {
  std::string_view text;
  SweepsRefusal reason;
};
constexpr SweepsRefusalText kSweepsRefusals[] = {
    {kSvdBeyondScale, SweepsRefusal::kBeyondScale},
    {kSvdNotConverged, SweepsRefusal::kNotConverged},
};

std::optional<SweepsRefusal> sweeps_refusal(const pack::NativeResult& first) {
  const auto* refused = std::get_if<pack::Refused>(&first);
  if (refused == nullptr) return std::nullopt;
  for (const SweepsRefusalText& known : kSweepsRefusals)
    if (refused->message == known.text) return known.reason;
  return std::nullopt;
}

// The exact route's answer, judged by `verify_exact`, where the sweeps' answer `first` is withheld
// by its check or is the sweeps' own refusal of scale or convergence: the answer where it passes, the
// route's refusal where it has one (the entries give the reason), nothing otherwise (`first` stands).
std::optional<pack::NativeResult> exact_route_answer(const pack::NativeResult& first, const pack::InputMap& inputs,
                                                     ExactAnswer (*exact_answer)(std::span<const Value>),
                                                     const Verification& verify_exact,
                                                     std::span<const char* const> keys) {
  if (!sweeps_refusal(first) && !la_check_withheld(first)) return std::nullopt;
  const Value in = la_inputs_dict(inputs);
  std::vector<Value> args;
  for (const char* key : keys) {
    auto value = decomposition_support::lookup(in, key);
    if (!value) return std::nullopt;
    args.push_back(std::move(*value));
  }
  ExactAnswer answer = exact_answer(std::span<const Value>(args));
  // Only a refusal of the entries speaks for them; the work limit or no answer leaves `first`.
  if (!answer && answer.error().kind != py::PyErrorKind::Value) return std::nullopt;
  if (answer && !*answer) return std::nullopt;
  pack::NativeResult second = la_run_check(as_computed(std::move(answer)), inputs, verify_exact);
  if (std::holds_alternative<pack::Refused>(second)) return second;
  if (std::holds_alternative<pack::Solved>(second) && !la_check_withheld(second)) return second;
  return std::nullopt;
}

}  // namespace

PyResultOf<std::optional<Value>> la_polar_exact_factors(const Value& A) {
  const Value args[] = {A};
  return polar_exact_answer(args);
}

std::optional<pack::NativeResult> la_polar_decomposition_exact_route(const pack::NativeResult& first,
                                                                     const pack::InputMap& inputs) {
  static constexpr const char* kKeys[] = {"A"};
  return exact_route_answer(first, inputs, polar_exact_answer, la_check_polar_factors, kKeys);
}

namespace {

// Judged by the same reversal, against the exact route's answer on the reversed matrix.
PyResult verify_low_rank_exactly(const Value& in, const Value& out) {
  return la_check_low_rank_against(in, out, low_rank_exact_reference);
}

}  // namespace

std::optional<pack::NativeResult> la_low_rank_approximation_exact_route(const pack::NativeResult& first,
                                                                        const pack::InputMap& inputs) {
  static constexpr const char* kKeys[] = {"A", "k"};
  return exact_route_answer(first, inputs, low_rank_exact_outputs, verify_low_rank_exactly, kKeys);
}

pack::NativeResult la_low_rank_approximation_exact_check(PyResult computed, const pack::InputMap& inputs) {
  return la_run_check(std::move(computed), inputs, verify_low_rank_exactly);
}

}  // namespace qv::la
