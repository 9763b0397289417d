// SPDX-License-Identifier: LGPL-3.0-or-later
// NTL temporaries kept from call to call: a method's or kernel's own RR and
// ZZ values live in file-scope variables, one per use site, so that their
// limbs are reused on the next call (as NTL's own RR code keeps its
// temporaries). Each file frees its kept values through the release
// registry at a precision switch and at unload.
#ifndef ARQ_METHODS_KERNELS_KEPT_H
#define ARQ_METHODS_KERNELS_KEPT_H

#include <NTL/RR.h>
#include <NTL/ZZ.h>

namespace arq {

// x := 0, its limbs freed.
inline void Release(NTL::RR& x) { NTL::RR().swap(x); }
inline void Release(NTL::ZZ& x) { x.kill(); }

}  // namespace arq

#endif
