// SPDX-License-Identifier: LGPL-3.0-or-later
#ifndef ARQ_HOST_METHOD_TABLE_H
#define ARQ_HOST_METHOD_TABLE_H

#include <stddef.h>

#include "host/plugin_abi.h"

namespace arq {

// The rows registered with the host, in registration order. The table lives
// as long as the library, so every address handed to the host stays valid.
extern MethodDefinition MethodTable[];
extern const size_t MethodTableSize;

}  // namespace arq

#endif
