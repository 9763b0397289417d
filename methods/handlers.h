// SPDX-License-Identifier: LGPL-3.0-or-later
// Every handler the method table registers, declared from the one list
// (methods/methods.def). Handlers are plain functions with C-compatible
// parameter and result types, called by the host through the addresses in
// the table.
#ifndef ARQ_METHODS_HANDLERS_H
#define ARQ_METHODS_HANDLERS_H

#include <stdint.h>

#include "host/plugin_abi.h"

namespace arq {

#define ARQ_METHOD(name, family, answer, result, parameters, declaration) result name parameters;
#include "methods/methods.def"
#undef ARQ_METHOD

}  // namespace arq

#endif
