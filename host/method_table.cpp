// SPDX-License-Identifier: LGPL-3.0-or-later
#include "host/method_table.h"

#include "methods/handlers.h"

namespace arq {

// Each ARQ_METHOD line of methods.def becomes one row, so the order there is the registration
// order.
MethodDefinition MethodTable[] = {
#define ARQ_METHOD(name, family, answer, result, parameters, declaration) \
  {reinterpret_cast<void*>(&name), nullptr, declaration},
#include "methods/methods.def"
#undef ARQ_METHOD
};

// Counted here, since the header leaves the array's bound open.
const size_t MethodTableSize = sizeof(MethodTable) / sizeof(MethodTable[0]);

}  // namespace arq
