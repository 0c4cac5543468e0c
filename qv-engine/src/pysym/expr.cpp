// Expression nodes and handles, the canonical order, structural equality and the small queries.
#include "pysym/expr.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qv::pysym {
namespace {

ExprNode* new_node(ExprKind kind) {
  auto* node = new ExprNode;
  node->kind = kind;
  return node;
}

void set_depth(ExprNode* node) {
  std::uint32_t deepest = 0;
  for (const Expr& child : node->children) deepest = std::max(deepest, child.depth());
  node->depth = deepest + 1;
}

int compare_lists(std::span<const Expr> a, std::span<const Expr> b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (int c = pysym_cmp(a[i], b[i]); c != 0) return c;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void collect_symbols(const Expr& e, std::vector<std::string>& names) {
  switch (e.kind()) {
    case ExprKind::Symbol:
      if (std::find(names.begin(), names.end(), e.name()) == names.end()) names.emplace_back(e.name());
      return;
    case ExprKind::Add:
    case ExprKind::Mul:
      for (const Expr& item : e.items()) collect_symbols(item, names);
      return;
    case ExprKind::Pow:
      collect_symbols(e.base(), names);
      collect_symbols(e.exponent(), names);
      return;
    case ExprKind::Func: collect_symbols(e.arg(), names); return;
    default: return;
  }
}

bool contains_symbol(const Expr& e, std::string_view name) {
  switch (e.kind()) {
    case ExprKind::Symbol: return e.name() == name;
    case ExprKind::Add:
    case ExprKind::Mul:
      return std::any_of(e.items().begin(), e.items().end(),
                         [&](const Expr& item) { return contains_symbol(item, name); });
    case ExprKind::Pow: return contains_symbol(e.base(), name) || contains_symbol(e.exponent(), name);
    case ExprKind::Func: return contains_symbol(e.arg(), name);
    default: return false;
  }
}

bool contains_any_symbol(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Symbol: return true;
    case ExprKind::Add:
    case ExprKind::Mul:
      return std::any_of(e.items().begin(), e.items().end(), [](const Expr& item) { return contains_any_symbol(item); });
    case ExprKind::Pow: return contains_any_symbol(e.base()) || contains_any_symbol(e.exponent());
    case ExprKind::Func: return contains_any_symbol(e.arg());
    default: return false;
  }
}

}  // namespace

Expr Expr::number(Rational value) {
  ExprNode* node = new_node(ExprKind::Number);
  node->number = std::move(value);
  return Expr(node);
}


Expr Expr::pi() { return Expr(new_node(ExprKind::Pi)); }
Expr Expr::e() { return Expr(new_node(ExprKind::E)); }
Expr Expr::complex_infinity() { return Expr(new_node(ExprKind::ComplexInfinity)); }
Expr Expr::nan() { return Expr(new_node(ExprKind::NaN)); }

Expr Expr::symbol(std::string_view name) {
  ExprNode* node = new_node(ExprKind::Symbol);
  node->name = std::string(name);
  return Expr(node);
}

Expr Expr::add_node(std::vector<Expr> terms) {
  ExprNode* node = new_node(ExprKind::Add);
  node->children = std::move(terms);
  set_depth(node);
  return Expr(node);
}

Expr Expr::mul_node(std::vector<Expr> factors) {
  ExprNode* node = new_node(ExprKind::Mul);
  node->children = std::move(factors);
  set_depth(node);
  return Expr(node);
}

Expr Expr::pow_node(Expr base, Expr exponent) {
  ExprNode* node = new_node(ExprKind::Pow);
  node->children.reserve(2);
  node->children.push_back(std::move(base));
  node->children.push_back(std::move(exponent));
  set_depth(node);
  return Expr(node);
}

Expr Expr::func_node(FuncKind kind, Expr argument) {
  ExprNode* node = new_node(ExprKind::Func);
  node->func = kind;
  node->children.push_back(std::move(argument));
  set_depth(node);
  return Expr(node);
}

Expr::Expr(const Expr& other) noexcept : node_(other.node_) {
  // A count this large is never reached; wrapping would free a live node.
  if (node_->refs == UINT64_MAX) std::abort();
  ++node_->refs;
}

Expr& Expr::operator=(const Expr& other) noexcept {
  Expr copy(other);
  std::swap(node_, copy.node_);
  return *this;
}

Expr& Expr::operator=(Expr&& other) noexcept {
  Expr taken(std::move(other));
  std::swap(node_, taken.node_);
  return *this;
}

Expr::~Expr() {
  if (node_ != nullptr && --node_->refs == 0) release(node_);
}

void Expr::release(ExprNode* node) noexcept {
  // A node none of whose children goes with it is deleted at once: their handles only count down.
  const bool holds_last = std::any_of(node->children.begin(), node->children.end(),
                                      [](const Expr& child) { return child.node_->refs == 1; });
  if (!holds_last) {
    delete node;
    return;
  }
  std::vector<ExprNode*> pending{node};
  while (!pending.empty()) {
    ExprNode* next = pending.back();
    pending.pop_back();
    // The children's handles give up their nodes here, so deleting this node frees nothing
    // below it; the children whose count reaches zero wait on the list.
    for (Expr& child : next->children) {
      ExprNode* held = std::exchange(child.node_, nullptr);
      if (--held->refs == 0) pending.push_back(held);
    }
    delete next;
  }
}

std::uint32_t Expr::depth() const noexcept { return node_->depth; }

ExprKind Expr::kind() const noexcept { return node_->kind; }

const Rational& Expr::value() const noexcept {
  assert(kind() == ExprKind::Number);
  return node_->number;
}

bool Expr::is_number(std::int64_t n) const { return kind() == ExprKind::Number && node_->number == Rational(n); }

std::string_view Expr::name() const noexcept {
  assert(kind() == ExprKind::Symbol);
  return node_->name;
}

std::span<const Expr> Expr::items() const noexcept {
  assert(kind() == ExprKind::Add || kind() == ExprKind::Mul);
  return node_->children;
}

const Expr& Expr::base() const noexcept {
  assert(kind() == ExprKind::Pow);
  return node_->children[0];
}

const Expr& Expr::exponent() const noexcept {
  assert(kind() == ExprKind::Pow);
  return node_->children[1];
}

FuncKind Expr::func() const noexcept {
  assert(kind() == ExprKind::Func);
  return node_->func;
}

const Expr& Expr::arg() const noexcept {
  assert(kind() == ExprKind::Func);
  return node_->children[0];
}

int pysym_cmp(const Expr& a, const Expr& b) {
  if (a.same_node(b)) return 0;
  const auto ra = static_cast<int>(a.kind()), rb = static_cast<int>(b.kind());
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (a.kind()) {
    case ExprKind::Number: return compare(a.value(), b.value());
    case ExprKind::Symbol: {
      // Unsigned bytes, a prefix first: string_view's compare is exactly that.
      const int c = a.name().compare(b.name());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case ExprKind::Add:
    case ExprKind::Mul: return compare_lists(a.items(), b.items());
    case ExprKind::Pow: {
      if (int c = pysym_cmp(a.base(), b.base()); c != 0) return c;
      return pysym_cmp(a.exponent(), b.exponent());
    }
    case ExprKind::Func: {
      if (a.func() != b.func()) return a.func() < b.func() ? -1 : 1;
      return pysym_cmp(a.arg(), b.arg());
    }
    default: return 0;  // Pi, E, ComplexInfinity, NaN
  }
}

bool pysym_eq(const Expr& a, const Expr& b) { return pysym_cmp(a, b) == 0; }

std::pair<Rational, Expr> pysym_split_coeff(const Expr& e) {
  if (e.is(ExprKind::Number)) return {e.value(), Expr::integer(1)};
  if (e.is(ExprKind::Mul) && e.items().front().is(ExprKind::Number)) {
    std::span<const Expr> rest = e.items().subspan(1);
    if (rest.size() == 1) return {e.items().front().value(), rest.front()};
    return {e.items().front().value(), Expr::mul_node(std::vector<Expr>(rest.begin(), rest.end()))};
  }
  return {Rational(1), e};
}

void pysym_free_symbols(const Expr& e, std::vector<std::string>& names) { collect_symbols(e, names); }

bool pysym_is_constant(const Expr& e) { return !contains_any_symbol(e); }

bool pysym_has_symbol(const Expr& e, std::string_view name) { return contains_symbol(e, name); }

bool is_integer_number(const Expr& e) { return e.is(ExprKind::Number) && e.value().is_integer(); }

bool is_even_integer_number(const Expr& e) {
  if (!is_integer_number(e)) return false;
  const py::Mpz n = e.value().numerator();
  return mpz_even_p(n.get()) != 0;
}

}  // namespace qv::pysym
