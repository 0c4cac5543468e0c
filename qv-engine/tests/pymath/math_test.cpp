// pymath_call: each name reaches its library function, the domain and range errors, the rounding
// functions on every numeric kind, the logarithms of integers beyond the double range, the tests
// and the refusal of names outside the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libm/libm.hpp"
#include "pymath/math.hpp"
#include "pymath_test_support.hpp"

namespace qv::pymath {
namespace math_test {
namespace {

using namespace test;

// Sends values through pymath_call by function name and matches each PyResult, value or error,
// against the wanted one. Most tests hand a table to run, which compares with same_result, so the
// kind counts as well as the number: an Int 2 does not pass for a Float 2.0. The wiring test
// instead computes its wanted values from the libm functions as it runs, so it checks which
// function a name reaches and not how accurate that function is.
struct Case {
  const char* name;
  const char* function;
  Value argument;
  PyResult want;
};

// A failed row does not stop the table, and the trace gives both the row's name and the function
// it called.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": math." + c.function);
    EXPECT_TRUE(same_result(pymath_call(c.function, c.argument), c.want));
  }
}

// The functions without a formula of their own give the library's value to the last bit; two
// arguments each, one small and one where neighbouring functions differ, so that a name wired to
// the wrong function shows.
TEST(PymathCall, EachNameIsItsLibraryFunction) {
  struct Wiring {
    const char* function;
    // A plain function pointer, so each libm entry must take one double and return one.
    double (*library)(double);
  };
  const Wiring wirings[] = {
      {"exp", libm::libm_exp},     {"expm1", libm::libm_expm1}, {"log", libm::libm_log},
      {"log2", libm::libm_log2},   {"log10", libm::libm_log10}, {"log1p", libm::libm_log1p},
      {"sqrt", libm::libm_sqrt},   {"sin", libm::libm_sin},     {"cos", libm::libm_cos},
      {"tan", libm::libm_tan},     {"asin", libm::libm_asin},   {"acos", libm::libm_acos},
      {"atan", libm::libm_atan},   {"sinh", libm::libm_sinh},   {"cosh", libm::libm_cosh},
      {"tanh", libm::libm_tanh},   {"asinh", libm::libm_asinh}, {"atanh", libm::libm_atanh},
      {"erf", libm::libm_erf},     {"erfc", libm::libm_erfc},   {"fabs", libm::libm_fabs},
  };
  for (const Wiring& w : wirings) {
    // Both arguments lie inside (-1, 1), the range where asin, acos and atanh all give finite
    // results.
    for (const double x : {0.375, -0.8125}) {
      if (x < 0 && (std::string_view(w.function).starts_with("log") || w.function == std::string_view("sqrt"))) {
        continue;  // outside the domain; tested below
      }
      SCOPED_TRACE(std::string(w.function) + "(" + show_double(x) + ")");
      EXPECT_TRUE(same_result(pymath_call(w.function, f(x)), f(w.library(x))));
    }
  }
  // acosh lives above 1 only.
  EXPECT_TRUE(same_result(pymath_call("acosh", f(2.5)), f(libm::libm_acosh(2.5))));
}

TEST(PymathCall, DomainErrors) {
  // Bounds are probed with neighbouring doubles: 1.0000000000000002 is the next one above 1 and
  // 0.9999999999999999 the next one below. A NaN argument is not treated alike everywhere: asin
  // and acos refuse it, while log, tan, acosh and atanh return NaN. In the same way -0.0 passes
  // through sqrt but is a domain error for log.
  run({
      {"sqrt of -0.0 keeps the sign", "sqrt", f(-0.0), f(-0.0)},
      {"sqrt of a tiny negative", "sqrt", f(-1e-300), domain_error()},
      {"sqrt of -inf", "sqrt", f(-kInf), domain_error()},
      {"sqrt of an Int", "sqrt", i(49), f(7.0)},
      {"log of 0.0", "log", f(0.0), domain_error()},
      {"log of -0.0", "log", f(-0.0), domain_error()},
      {"log of -inf", "log", f(-kInf), domain_error()},
      {"log of +inf", "log", f(kInf), f(kInf)},
      {"log of nan is nan without error", "log", f(kNan), f(kNan)},
      {"log2 of the Int 0", "log2", i(0), domain_error()},
      {"log10 of a negative", "log10", f(-1.0), domain_error()},
      {"log1p of -1", "log1p", f(-1.0), domain_error()},
      {"log1p just above -1", "log1p", f(-0.9999999999999999), f(libm::libm_log1p(-0.9999999999999999))},
      {"sin of inf", "sin", f(kInf), domain_error()},
      {"cos of -inf", "cos", f(-kInf), domain_error()},
      {"tan of nan is nan", "tan", f(kNan), f(kNan)},
      {"asin of nan fails", "asin", f(kNan), domain_error()},
      {"acos of nan fails", "acos", f(kNan), domain_error()},
      {"asin just above 1", "asin", f(1.0000000000000002), domain_error()},
      {"acos of -1", "acos", i(-1), f(kPi)},
      {"atan of inf", "atan", f(kInf), f(kPi / 2)},
      {"acosh of 1", "acosh", f(1.0), f(0.0)},
      {"acosh just below 1", "acosh", f(0.9999999999999999), domain_error()},
      {"acosh of nan is nan", "acosh", f(kNan), f(kNan)},
      {"atanh of 1", "atanh", f(1.0), domain_error()},
      {"atanh of -1", "atanh", i(-1), domain_error()},
      {"atanh of nan is nan", "atanh", f(kNan), f(kNan)},
      {"erfc of -inf", "erfc", f(-kInf), f(2.0)},
  });
}

// exp, expm1, sinh and cosh are judged by their results: an infinity from a finite argument is an
// overflow, but an infinite argument gives its limit.
TEST(PymathCall, RangeErrorsAndLimits) {
  // The logarithm of the largest double is about 709.783, so exp(709.78) is still finite while
  // expm1(710.0) is not. A wanted overflow() covers either direction, as the sinh row at -1000
  // shows. The gamma and lgamma rows pin how their failures surface here: a range failure as an
  // overflow error, a domain failure as "math domain error".
  run({
      {"exp overflows", "exp", f(1000.0), overflow()},
      {"exp of the largest finite argument", "exp", f(709.78), f(libm::libm_exp(709.78))},
      {"exp underflows to zero", "exp", f(-1000.0), f(0.0)},
      {"exp of -inf", "exp", f(-kInf), f(0.0)},
      {"exp of +inf", "exp", f(kInf), f(kInf)},
      {"exp of nan", "exp", f(kNan), f(kNan)},
      {"expm1 overflows", "expm1", f(710.0), overflow()},
      {"expm1 of -inf", "expm1", f(-kInf), f(-1.0)},
      {"cosh overflows", "cosh", f(1000.0), overflow()},
      {"cosh of -inf", "cosh", f(-kInf), f(kInf)},
      {"sinh overflows downwards", "sinh", f(-1000.0), overflow()},
      {"sinh of -inf", "sinh", f(-kInf), f(-kInf)},
      {"exp of a BigInt beyond the double range", "exp", power(10, 400), overflow()},
      {"gamma range failure", "gamma", f(172.0), overflow()},
      {"gamma domain failure", "gamma", i(-1), domain_error()},
      {"gamma of an Int", "gamma", i(5), f(24.0)},
      {"lgamma domain failure", "lgamma", i(0), domain_error()},
      {"lgamma range failure", "lgamma", f(1.7e308), overflow()},
      {"lgamma of -inf", "lgamma", f(-kInf), f(kInf)},
  });
}

TEST(PymathCall, RoundingGivesExactIntegers) {
  // 2^70 + 5 needs more than 64 bits, so it is a BigInt, and it is also the numerator of the
  // Fraction just above 1 below.
  const Value big_positive = power(2, 70, 5);
  // The wanted results are integers, not Floats. -7/2 = -3.5 separates the functions: floor gives
  // -4, ceil and trunc give -3. 2^63 is one more than the largest 64-bit integer and needs a
  // BigInt, while -2^63 is INT64_MIN and still fits an Int. (2^70 + 5) / 2^70 would round to 1.0
  // as a double, with ceiling 1, so the wanted 2 holds only if the Fraction is never rounded
  // first.
  run({
      {"floor of 2.5", "floor", f(2.5), i(2)},
      {"ceil of -2.5", "ceil", f(-2.5), i(-2)},
      {"trunc of -2.5", "trunc", f(-2.5), i(-2)},
      {"floor of -2.5", "floor", f(-2.5), i(-3)},
      {"ceil of 2.000001", "ceil", f(2.000001), i(3)},
      {"ceil of -0.5 is the Int 0", "ceil", f(-0.5), i(0)},
      {"floor of 1e300 is exact", "floor", f(1e300),
       big("1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043"
           "7044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689532349"
           "70799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160")},
      {"floor of 2^63 leaves 64 bits", "floor", f(0x1p63), power(2, 63)},
      {"floor of -2^63 stays an Int", "floor", f(-0x1p63), i(INT64_MIN)},
      {"floor of nan", "floor", f(kNan), fails(PyErrorKind::Value, "cannot convert float NaN to integer")},
      {"ceil of nan", "ceil", f(kNan), fails(PyErrorKind::Value, "cannot convert float NaN to integer")},
      {"floor of inf", "floor", f(kInf), overflow()},
      {"trunc of -inf", "trunc", f(-kInf), overflow()},
      {"floor of an Int is that Int", "floor", i(7), i(7)},
      {"ceil of a BigInt is that BigInt", "ceil", big_positive, big_positive},
      {"trunc of a Bool reads it as 1.0", "trunc", b(true), i(1)},
      {"floor of -7/2", "floor", fraction(-7, 2), i(-4)},
      {"ceil of -7/2", "ceil", fraction(-7, 2), i(-3)},
      {"trunc of -7/2", "trunc", fraction(-7, 2), i(-3)},
      {"ceil of 7/2", "ceil", fraction(7, 2), i(4)},
      {"floor of an integral Fraction", "floor", fraction(-6, 3), i(-2)},
      // (10^400 + 1) / 3 is beyond every double; (2^70 + 5) / 2^70 lies between two close doubles.
      {"floor of a Fraction beyond the doubles", "floor", fraction(power(10, 400, 1), i(3)),
       py::int_normalise([] {
         // Builds the wanted floor with GMP alone. 10^400 leaves remainder 1 on division by 3 and
         // 10^400 + 1 leaves 2, so both have the same floor and the + 1 can be left out here.
         Mpz q;
         mpz_ui_pow_ui(q.get(), 10, 400);
         // GMP lets the result overwrite its own operand; the remainder that the call returns is
         // not needed.
         mpz_fdiv_q_ui(q.get(), q.get(), 3);
         return q;
       }())},
      {"ceil just above 1", "ceil", fraction(big_positive, power(2, 70)), i(2)},
      {"floor just below -1", "floor", fraction(power(2, 70, 5, -1), power(2, 70)), i(-2)},
  });
}

// Integers beyond the double range are logged as m 2^b; others take the ordinary path.
TEST(PymathCall, LogarithmsOfIntegers) {
  // Since 10^400 = 0.853 * 2^1329, its natural logarithm is 1329 ln 2 + ln 0.853, about 921.1926 -
  // 0.1586 = 921.0340. With m = 0.5, 2^1100 is 0.5 * 2^1101, and log2 gives 1101 - 1 = 1100
  // exactly. A negative integer of that size must give the domain error, not an overflow, so its
  // sign has to count before its size. 2^100 is within the double range and converts without
  // rounding.
  run({
      {"log10 of 1000.0 is exact", "log10", f(1000.0), f(3.0)},
      {"log10 of the Int 1000", "log10", i(1000), f(3.0)},
      {"log of 2^100 through a double", "log", power(2, 100), f(69.31471805599453)},
      {"log of 10^400", "log", power(10, 400), f(921.0340371976182)},
      {"log10 of 10^400", "log10", power(10, 400), f(400.0)},
      {"log2 of 10^400", "log2", power(10, 400), f(1328.771237954945)},
      {"log2 of 2^1100 is exact", "log2", power(2, 1100), f(1100.0)},
      // Rounds to m = 1.0, which is taken as 0.5 of the next power of two.
      {"log2 of 2^1100 - 1", "log2", power(2, 1100, -1), f(1100.0)},
      {"log of 3^1000", "log", power(3, 1000), f(1098.6122886681096)},
      {"log10 of 7^500", "log10", power(7, 500), f(422.54902000712843)},
      {"log of -10^400", "log", power(10, 400, 0, -1), domain_error()},
      {"log2 of -10^400", "log2", power(10, 400, 0, -1), domain_error()},
      {"sqrt of 10^400 cannot convert", "sqrt", power(10, 400), overflow()},
  });
}

TEST(PymathCall, DegreesRadiansAndTests) {
  // The three tests must return a Bool, because same_result compares kinds before values. isfinite
  // does not answer for an integer too large for a double: 10^400 is an overflow error, neither
  // true nor false.
  run({
      {"radians of 180", "radians", i(180), f(kPi)},
      {"degrees of pi", "degrees", f(kPi), f(180.0)},
      {"fabs of -0.0", "fabs", f(-0.0), f(0.0)},
      {"fabs of a Fraction", "fabs", fraction(-1, 4), f(0.25)},
      {"isnan of nan", "isnan", f(kNan), b(true)},
      {"isnan of inf", "isnan", f(kInf), b(false)},
      {"isinf of -inf", "isinf", f(-kInf), b(true)},
      {"isinf of nan", "isinf", f(kNan), b(false)},
      {"isfinite of the Int 5", "isfinite", i(5), b(true)},
      {"isfinite of nan", "isfinite", f(kNan), b(false)},
      {"isfinite of a BigInt beyond the doubles", "isfinite", power(10, 400), overflow()},
  });
}

TEST(PymathCall, ArgumentAndNameErrors) {
  // A complex number is refused even when its imaginary part is zero, and a list is refused even
  // when it holds a single Float. An unknown name is reported as given, case kept, behind "math.",
  // but only once the argument has been accepted as a number.
  run({
      {"a text", "isnan", text("1.5"), not_a_number()},
      {"None", "exp", Value::none(), not_a_number()},
      {"a complex number", "sqrt", c(-1.0, 0.0), not_a_number()},
      {"a list", "floor", list({f(1.0)}), not_a_number()},
      {"a name outside the table", "cbrt", f(8.0), fails(PyErrorKind::Unsupported, "math.cbrt")},
      {"the argument is read before the name", "cbrt", text("8"), not_a_number()},
      {"names are exact", "Exp", f(1.0), fails(PyErrorKind::Unsupported, "math.Exp")},
  });
}

}  // namespace
}  // namespace math_test
}  // namespace qv::pymath
