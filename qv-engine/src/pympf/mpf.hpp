// Big floats: the Mpf record, reading other values as big floats, the nearest double of one, the
// comparison, and the big-float path of + - * / and **, whose results are always Floats.
// Operands that are not Mpfs are read at 64 bits; every operation computes at 117 bits and
// rounds to nearest, ties to even.
#pragma once

#include <mpfr.h>

#include <optional>
#include <string_view>

#include "py/extension.hpp"
#include "py/records.hpp"

namespace qv::pympf {

inline constexpr mpfr_prec_t kOperandPrecision = 64;
inline constexpr mpfr_prec_t kOperationPrecision = 117;

// One MPFR number, owned.
class BigFloat {
 public:
  explicit BigFloat(mpfr_prec_t precision) { mpfr_init2(x_, precision); }
  BigFloat(const BigFloat& other) {
    mpfr_init2(x_, mpfr_get_prec(other.x_));
    mpfr_set(x_, other.x_, MPFR_RNDN);
  }
  // Takes the other's precision as well as its value, as the copy constructor does.
  BigFloat& operator=(const BigFloat& other) {
    if (this != &other) {
      mpfr_set_prec(x_, mpfr_get_prec(other.x_));
      mpfr_set(x_, other.x_, MPFR_RNDN);
    }
    return *this;
  }
  ~BigFloat() { mpfr_clear(x_); }
  mpfr_ptr get() { return x_; }
  mpfr_srcptr get() const { return x_; }

 private:
  mpfr_t x_;
};

// The record behind an Mpf value; its precision is a whole number of 64-bit words.
struct MpfRecord final : py::ObjectRecord {
  explicit MpfRecord(const BigFloat& value) : value(value) {}
  BigFloat value;
};

inline const BigFloat& mpf_value(const py::Value& v) {
  assert(v.is(py::ValueKind::Mpf));
  return v.record<MpfRecord>()->value;
}

py::Value make_mpf(const BigFloat& value);

// The per-thread constants the general power and decimal conversions need: made on first use,
// released when the thread ends.
void mpf_constants_ensure();

std::optional<BigFloat> to_big_float(const py::Value& v);
double mpf_to_f64(const py::Value& v);
// The nearest double of any big float, by the rounding mpf_to_f64 describes.
double big_float_to_f64(mpfr_srcptr x);
py::Ordering mpf_cmp(const py::Value& a, const py::Value& b);
std::optional<py::PyResult> mpf_binary_op(const py::Value& a, const py::Value& b, std::string_view op);

}  // namespace qv::pympf
