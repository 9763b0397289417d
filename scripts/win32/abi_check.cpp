// SPDX-License-Identifier: LGPL-3.0-or-later
// Compiled (not run) for the 32-bit Windows target: the records shared with the
// host are made of 32-bit words there, in the order the host reads them.
#include <stddef.h>

#include "host/plugin_abi.h"

static_assert(sizeof(void*) == 4 && sizeof(ArqWord) == 4, "32-bit words");
static_assert(sizeof(HostStringRecord) == 16, "host string record: four words");
static_assert(offsetof(HostStringRecord, buffer) == 4, "buffer address: second word");
static_assert(offsetof(HostStringRecord, length) == 12, "byte length: fourth word");
static_assert(sizeof(MethodDefinition) == 12, "method row: three words");
static_assert(offsetof(MethodDefinition, handler) == 0 && offsetof(MethodDefinition, setter) == 4 &&
                  offsetof(MethodDefinition, declaration) == 8,
              "method row: handler, setter, declaration");
static_assert(sizeof(int32_t) == 4 && sizeof(double) == 8 && sizeof(bool) == 1, "parameter and result types");
