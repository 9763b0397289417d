// SPDX-License-Identifier: LGPL-3.0-or-later
// The method list (methods/methods.def) as plain data, for the code that
// needs the method set without the handlers: arq's help, the fuzz harness,
// the benchmarks and the tests. Includes nothing of the plug-in's.
#ifndef ARQ_METHODS_METHOD_LIST_H
#define ARQ_METHODS_METHOD_LIST_H

#include <stddef.h>
#include <string.h>

namespace arq {
namespace method_list {

enum class Family {
#define ARQ_FAMILY(id, title) id,
#include "methods/methods.def"
#undef ARQ_FAMILY
};

enum class Answer { Decimal, IntegerText, Shown, Boolean, Setting, Random };

struct FamilyRow {
  Family id;
  const char* title;
};

struct MethodRow {
  const char* name;
  Family family;
  Answer answer;
  const char* declaration;
};

constexpr FamilyRow kFamilies[] = {
#define ARQ_FAMILY(id, title) {Family::id, title},
#include "methods/methods.def"
#undef ARQ_FAMILY
};

constexpr MethodRow kMethods[] = {
#define ARQ_METHOD(name, family, answer, result, parameters, declaration) \
  {#name, Family::family, Answer::answer, declaration},
#include "methods/methods.def"
#undef ARQ_METHOD
};

constexpr size_t kMethodCount = sizeof(kMethods) / sizeof(kMethods[0]);

// True for a method whose success stores the last value (decimal or integer
// text answers).
constexpr bool StoresLast(Answer a) { return a == Answer::Decimal || a == Answer::IntegerText; }

// The row of a method, or null.
inline const MethodRow* Find(const char* name) {
  for (const MethodRow& row : kMethods)
    if (strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

}  // namespace method_list
}  // namespace arq

#endif
