// The installed entries: the runtime's repr, subscript and method paths reach this module.
#include "pyre/install.hpp"

#include <gtest/gtest.h>

#include "py/extension.hpp"
#include "py/repr.hpp"
#include "pyre/match.hpp"

namespace qv::pyre {
namespace install_test {
namespace {

// Installs the module and then calls it as the runtime does, through the entries in
// py::extension_paths and through py_repr. A compiled pattern goes to its slot of object_method,
// and the Match that comes back goes to the other slot and to match_getitem. pyre_install has to
// run before any of these entries is used.
constexpr std::size_t kPatternSlot = 0;
constexpr std::size_t kMatchSlot = 1;

TEST(PyreInstallTest, RuntimePathsReachTheModule) {
  pyre_install();
  pyre_install();  // idempotent
  const py::ExtensionPaths& paths = py::extension_paths();
  auto p = pyre_compile("(?P<k>\\w)=(\\d)", 0);
  ASSERT_TRUE(p);
  EXPECT_EQ(py::py_repr(*p), R"(re.compile('(?P<k>\\w)=(\\d)'))");
  EXPECT_EQ(py::py_str(*p), py::py_repr(*p));

  Value subject = py::make_str("k=1");
  ASSERT_NE(paths.object_method[kPatternSlot], nullptr);
  // The result has two layers: the outer one says whether the method name was recognised, the
  // inner one whether the call succeeded.
  auto m = paths.object_method[kPatternSlot](*p, "fullmatch", std::span<const Value>(&subject, 1));
  ASSERT_TRUE(m && *m && (*m)->is(py::ValueKind::Match));
  EXPECT_EQ(py::py_repr(**m), "<re.Match object; span=(0, 3), match='k=1'>");
  // A name a Pattern does not have is the dispatcher's to report.
  EXPECT_FALSE(paths.object_method[kPatternSlot](*p, "sub", std::span<const Value>(&subject, 1)).has_value());

  const Value& match = **m;
  auto groups = paths.object_method[kMatchSlot](match, "groups", {});
  ASSERT_TRUE(groups && *groups);
  EXPECT_EQ(py::py_repr(**groups), "('k', '1')");
  auto start = paths.object_method[kMatchSlot](match, "start", {});
  // Unlike the Pattern above, which leaves an unknown name to the dispatcher, a Match answers for
  // it: the outer layer is filled and the inner one holds the error.
  ASSERT_TRUE(start && !*start);
  EXPECT_EQ(start->error(), py::unsupported_error("Match.start"));

  ASSERT_NE(paths.match_getitem, nullptr);
  auto named = paths.match_getitem(match, py::make_str("k"));
  ASSERT_TRUE(named);
  EXPECT_EQ(py::py_repr(*named), "'k'");
}

}  // namespace
}  // namespace install_test
}  // namespace qv::pyre
