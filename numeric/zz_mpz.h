// SPDX-License-Identifier: LGPL-3.0-or-later
// NTL's integers and GMP's share one limb layout: a ZZ can be read as an mpz
// without copying, and an mpz copied into a ZZ limb for limb.
#ifndef ARQ_NUMERIC_ZZ_MPZ_H
#define ARQ_NUMERIC_ZZ_MPZ_H

#include <gmp.h>

#include <NTL/ZZ.h>
#include <NTL/ZZ_limbs.h>

namespace arq {

static_assert(sizeof(NTL::ZZ_limb_t) == sizeof(mp_limb_t), "NTL's limbs are GMP's limbs");

// A read-only mpz view of z (or of |z|): valid while z is alive and unchanged.
// Never pass the view to a GMP routine that writes it, nor to mpz_clear.
inline void ViewAsMpz(mpz_t view, const NTL::ZZ& z, bool magnitude = false) {
  const mp_size_t n = z.size();
  mpz_roinit_n(view, reinterpret_cast<const mp_limb_t*>(NTL::ZZ_limbs_get(z)),
               (!magnitude && NTL::sign(z) < 0) ? -n : n);
}

// z := m exactly.
inline void SetFromMpz(NTL::ZZ& z, const mpz_t m) {
  NTL::ZZ_limbs_set(z, reinterpret_cast<const NTL::ZZ_limb_t*>(m->_mp_d),
                    static_cast<long>(mpz_size(m)));
  if (mpz_sgn(m) < 0) NTL::negate(z, z);
}

}  // namespace arq

#endif
