// SPDX-License-Identifier: LGPL-3.0-or-later
// Each benchmark program keeps a table of its data for every method of the
// one list (methods/methods.def): a row a method, the method's name first.
// BENCH_COVERS_METHOD_LIST(table) makes a method without a row, a row naming
// no method and a method with two rows compile errors, so a method added to
// the list cannot be left out of a benchmark without a word.
//
// The tables are made from the PEER rows of bench/peers.def (which
// bench/cases.cpp, the library programs and the fuzz oracle include), the
// method's bare name the first argument: `bench/compare --list-methods`
// reads the names off those rows without a build.
#ifndef ARQ_BENCH_METHOD_DATA_H
#define ARQ_BENCH_METHOD_DATA_H

#include <stddef.h>

#include "methods/method_list.h"

namespace bench {

constexpr bool SameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

template <typename Row, size_t N>
constexpr size_t RowsNamed(const Row (&rows)[N], const char* name) {
  size_t n = 0;
  for (const Row& row : rows) n += SameName(row.method, name) ? 1 : 0;
  return n;
}

// The position in the list of the first method without exactly one row;
// kMethodCount when every method has one.
template <typename Row, size_t N>
constexpr size_t FirstMethodWithoutOneRow(const Row (&rows)[N]) {
  for (size_t i = 0; i < arq::method_list::kMethodCount; ++i)
    if (RowsNamed(rows, arq::method_list::kMethods[i].name) != 1) return i;
  return arq::method_list::kMethodCount;
}

// The first row naming no method of the list; N when there is none.
template <typename Row, size_t N>
constexpr size_t FirstRowOfNoMethod(const Row (&rows)[N]) {
  for (size_t i = 0; i < N; ++i) {
    bool known = false;
    for (const arq::method_list::MethodRow& m : arq::method_list::kMethods) known = known || SameName(m.name, rows[i].method);
    if (!known) return i;
  }
  return N;
}

// A compiler's message shows the positions compared: the method's in
// methods/methods.def, or the row's in the table.
#define BENCH_COVERS_METHOD_LIST(table)                                                              \
  static_assert(::bench::FirstMethodWithoutOneRow(table) == ::arq::method_list::kMethodCount,        \
                "a method of methods/methods.def has no row, or two, in " #table);                   \
  static_assert(::bench::FirstRowOfNoMethod(table) == sizeof(table) / sizeof((table)[0]),            \
                "a row of " #table " names no method of methods/methods.def")

// The row of a method, or null.
template <typename Row, size_t N>
const Row* RowOf(const Row (&rows)[N], const char* name) {
  for (const Row& row : rows)
    if (SameName(row.method, name)) return &row;
  return nullptr;
}

}  // namespace bench

#endif
