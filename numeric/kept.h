// SPDX-License-Identifier: LGPL-3.0-or-later
// Kept numbers: the temporaries a file keeps from call to call so that a warm
// call takes nothing from the heap. A file declares them as globals and
// registers them in one line:
//
//   NTL::RR gQuotient, gScale;
//   NTL::ZZ gWhole;
//   mpz_t gPower[4];
//   const KeptNumbers kKept{gQuotient, gScale, gWhole, gPower};
//
// The registration initializes the mpz ones. After a call that read a wide
// input (a long literal, a "last" from a higher precision, an integer) the
// shape trims them all (TrimAfterCall): a number left wider than the
// precision needs is freed and refilled by the next call that needs it, so
// what stays is sized by the precision. The precision
// switch and unload free them all. A kept number carries nothing from one
// call to the next: caches that must keep their value register a ReleaseHook
// instead.
#ifndef ARQ_NUMERIC_KEPT_H
#define ARQ_NUMERIC_KEPT_H

#include <stddef.h>

#include <gmp.h>

#include <NTL/RR.h>
#include <NTL/ZZ.h>

#include "numeric/release_registry.h"

namespace arq {

// The trim and the release of one number.
inline void TrimKept(NTL::ZZ& z, long limbLimit) {
  if (z.MaxAlloc() > limbLimit) z.kill();
}
inline void TrimKept(NTL::RR& x, long limbLimit) { TrimKept(x.x, limbLimit); }
inline void TrimKept(mpz_ptr m, long limbLimit) {
  if (m->_mp_alloc > limbLimit) {
    mpz_clear(m);
    mpz_init(m);  // holds no memory
  }
}

inline void FreeKept(NTL::ZZ& z) { z.kill(); }
inline void FreeKept(NTL::RR& x) {
  x.x.kill();
  x.e = 0;
}
inline void FreeKept(mpz_ptr m) {
  mpz_clear(m);
  mpz_init(m);
}

class KeptNumbers final : public KeptSet {
 public:
  template <class... Numbers>
  explicit KeptNumbers(Numbers&... numbers) {
    static_assert((SlotsOf<Numbers>::value + ... + 0) <= kCapacity,
                  "one KeptNumbers holds at most kCapacity numbers: declare a second set");
    (Add(numbers), ...);
    RegisterKeptNumbers(*this);
  }
  KeptNumbers(const KeptNumbers&) = delete;
  KeptNumbers& operator=(const KeptNumbers&) = delete;

  void Trim(long limbLimit) const override;
  void Free() const override;

 private:
  static constexpr size_t kCapacity = 24;

  template <class T>
  struct SlotsOf {
    static constexpr size_t value = 1;
  };
  template <class T, size_t N>
  struct SlotsOf<T[N]> {
    static constexpr size_t value = N;
  };
  template <size_t N>
  struct SlotsOf<__mpz_struct[N][1]> {
    static constexpr size_t value = N;
  };

  void Add(NTL::RR& x) { rr_[rrCount_++] = &x; }
  void Add(NTL::ZZ& z) { zz_[zzCount_++] = &z; }
  void Add(mpz_t m) {
    mpz_init(m);
    mpz_[mpzCount_++] = m;
  }
  template <size_t N>
  void Add(NTL::RR (&a)[N]) {
    for (NTL::RR& x : a) Add(x);
  }
  template <size_t N>
  void Add(NTL::ZZ (&a)[N]) {
    for (NTL::ZZ& z : a) Add(z);
  }
  template <size_t N>
  void Add(mpz_t (&a)[N]) {
    for (mpz_t& m : a) Add(m);
  }

  NTL::RR* rr_[kCapacity] = {};
  NTL::ZZ* zz_[kCapacity] = {};
  mpz_ptr mpz_[kCapacity] = {};
  size_t rrCount_ = 0, zzCount_ = 0, mpzCount_ = 0;
};

}  // namespace arq

#endif
