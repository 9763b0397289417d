// SPDX-License-Identifier: LGPL-3.0-or-later
// Which allocation test holds each method of the list (methods/methods.def),
// by its family: the steady-state test (a warm call takes nothing from the
// heap) or the function test (a warm call makes exactly its table's count).
// Each test fails, naming them, for the methods it holds but has no row for.
#ifndef ARQ_TESTS_ALLOC_ALLOC_METHODS_H
#define ARQ_TESTS_ALLOC_ALLOC_METHODS_H

#include <string>

#include "methods/method_list.h"

namespace alloc_methods {

enum class Table { SteadyState, FunctionCounts };

// Every family is named here: a new one is a -Wswitch warning (an error in
// CI builds), and until it is named its methods fall to the steady-state
// test, which fails for each of them without a row.
constexpr Table TableOf(arq::method_list::Family family) {
  using arq::method_list::Family;
  switch (family) {
    case Family::Settings:
    case Family::Arithmetic:
    case Family::Rounding:
    case Family::Comparison:
      return Table::SteadyState;
    case Family::Exponential:
    case Family::Circular:
    case Family::Hyperbolic:
    case Family::Special:
      return Table::FunctionCounts;
  }
  return Table::SteadyState;
}

// The methods of the list that `table` holds and `hasRow` says no row
// calls, space-separated; empty when there are none.
template <class HasRow>
std::string MissingRows(Table table, HasRow hasRow) {
  std::string missing;
  for (const arq::method_list::MethodRow& m : arq::method_list::kMethods)
    if (TableOf(m.family) == table && !hasRow(m.name)) missing += (missing.empty() ? "" : " ") + std::string(m.name);
  return missing;
}

}  // namespace alloc_methods

#endif
