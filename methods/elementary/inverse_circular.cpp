// Arcsine, arccosine, arctangent and the two-argument arctangent. NTL has no
// inverse circular functions: ArcTangent halves the angle 16 times and then
// refines it by Newton's method with NTL's sin; ArcSine and ArcCosine reduce
// to it.
#include "methods/elementary/inverse_circular.h"

#include "methods/handlers.h"
#include "methods/method_shape.h"
#include "numtext/errors.h"
#include "numtext/magnitude.h"
#include "settings/state.h"

namespace arq {

bool TooSmallToSquare(const RR& x) {
  return !IsZero(x) && BinaryMagnitude(x) < kSquareMagnitudeFloor;
}

namespace {

constexpr int kHalvings = 16;              // half-angle steps
constexpr double kHalvingScale = 65536.0;  // 2^kHalvings
constexpr int kNewtonSteps = 100;

// Largest argument of Arqatan, and largest ratio |y|/|x| of Arqatan2. At this
// bound the square formed in the first half-angle step is about 10^20000000.
const char* const kArcTangentLimit = "1e10000000";

// For 0 < q <= 1, not tiny: the angle y in (0, pi/4] with tan y = q.
void ArcTangentOfReduced(RR& y, RR q) {
  RR r, t;
  for (int i = 0; i < kHalvings; ++i) {  // tan(a/2) = 1 / (sqrt(1 + cot^2 a) + cot a)
    NTL::div(r, 1.0, q);
    NTL::mul(t, r, r);
    NTL::add(t, t, 1.0);
    NTL::SqrRoot(t, t);
    NTL::add(t, t, r);
    NTL::div(q, 1.0, t);
  }
  // Newton's method on tan y = q; y is small and positive, so the root below
  // is its cosine.
  RR prev, s, c, u;
  y = q;
  prev = y;
  for (int i = 0; i < kNewtonSteps; ++i) {
    NTL::sin(s, y);
    NTL::mul(u, s, s);
    NTL::sub(u, 1.0, u);
    NTL::SqrRoot(c, u);
    NTL::mul(u, q, c);
    NTL::sub(u, u, s);
    NTL::mul(u, c, u);
    NTL::add(y, y, u);
    if (y == prev) break;
    prev = y;
  }
  NTL::mul(y, y, kHalvingScale);
}

// t := 1 - q*q for 0 < q <= 1; false (t = 0) when that is not positive.
// A q that carries more bits than the working precision (a LastValue kept
// from a higher one) can lie so close to 1 that q*q rounds to 1 or beyond:
// then the factored form (1 - q)(1 + q) keeps the digits of the difference,
// and a q not below 1 counts as one.
bool OneMinusSquare(RR& t, const RR& q) {
  NTL::mul(t, q, q);
  NTL::sub(t, 1.0, t);
  if (t > 0.0) return true;
  RR a, b;
  NTL::sub(a, 1.0, q);
  NTL::add(b, q, 1.0);
  NTL::mul(t, a, b);
  if (t > 0.0) return true;
  NTL::clear(t);
  return false;
}

void HalfPi(RR& r) { NTL::div(r, ValidPi(), 2.0); }

// Converts an angle to degrees when the angle mode asks for it.
void ToAngleUnit(RR& r) {
  if (AngleInRadians) return;
  NTL::mul(r, r, 180.0);
  NTL::div(r, r, ValidPi());
}

bool AboveArcTangentLimit(const RR& t) {
  RR limit;
  NTL::conv(limit, kArcTangentLimit);
  return t > limit;
}

ErrorOrNull Asin(RR& r, const RR& x) {
  if (NTL::abs(x) > 1.0) return ErrSineAboveOne;
  ArcSine(r, x);
  ToAngleUnit(r);
  return nullptr;
}

ErrorOrNull Acos(RR& r, const RR& x) {
  if (NTL::abs(x) > 1.0) return ErrCosineAboveOne;
  ArcCosine(r, x);
  ToAngleUnit(r);
  return nullptr;
}

ErrorOrNull Atan(RR& r, const RR& x) {
  if (AboveArcTangentLimit(NTL::abs(x))) return ErrOverflow;
  ArcTangent(r, x);
  ToAngleUnit(r);
  return nullptr;
}

// The angle of the point (x, y) in (-pi, pi].
ErrorOrNull Atan2(RR& r, const RR& x, const RR& y) {
  if (x == 0.0 && y == 0.0) return ErrUndefined;
  const RR& pi = ValidPi();
  if (x == 0.0) {
    HalfPi(r);
    if (!(y > 0.0)) NTL::negate(r, r);
  } else if (y == 0.0) {
    if (x > 0.0) NTL::clear(r);
    else r = pi;
  } else {
    long apart = BinaryMagnitude(y) - BinaryMagnitude(x);
    if (apart > MagnitudeLimit || apart < -MagnitudeLimit) return ErrOverflow;
    RR t;
    NTL::div(t, NTL::abs(y), NTL::abs(x));
    if (AboveArcTangentLimit(t)) return ErrOverflow;
    ArcTangent(r, t);
    if (x > 0.0 && y < 0.0) NTL::negate(r, r);
    else if (x < 0.0 && y > 0.0) NTL::sub(r, pi, r);
    else if (x < 0.0 && y < 0.0) NTL::sub(r, r, pi);
  }
  ToAngleUnit(r);
  return nullptr;
}

}  // namespace

void ArcTangent(RR& y, const RR& x) {
  if (x == 0.0) {
    NTL::clear(y);
    return;
  }
  RR q = x;
  bool neg = q < 0.0;
  if (neg) NTL::negate(q, q);
  if (q == 1.0) {
    NTL::div(y, ValidPi(), 4.0);
    if (neg) NTL::negate(y, y);
    return;
  }
  bool inv = q > 1.0;
  if (inv) NTL::div(q, 1.0, q);
  if (TooSmallToSquare(q)) NTL::conv(y, q);  // atan q = q - q^3/3 + ...
  else ArcTangentOfReduced(y, q);
  if (inv) {
    RR h;
    HalfPi(h);
    NTL::sub(y, h, y);
  }
  if (neg) NTL::negate(y, y);
}

void ArcSine(RR& r, const RR& x) {
  if (x == 0.0) {
    NTL::clear(r);
    return;
  }
  RR q = x;
  bool neg = q < 0.0;
  if (neg) NTL::negate(q, q);
  RR t;
  if (q == 1.0) {
    HalfPi(r);
  } else if (TooSmallToSquare(q)) {
    NTL::conv(r, q);  // asin q = q + q^3/6 + ...
  } else if (!OneMinusSquare(t, q)) {
    HalfPi(r);
  } else {
    NTL::SqrRoot(t, t);
    NTL::div(t, q, t);
    ArcTangent(r, t);
  }
  if (neg) NTL::negate(r, r);
}

void ArcCosine(RR& r, const RR& x) {
  if (x == 0.0 || TooSmallToSquare(x)) {  // acos q = pi/2 - q - ...
    HalfPi(r);
    return;
  }
  RR q = x;
  bool neg = q < 0.0;
  if (neg) NTL::negate(q, q);
  RR t;
  if (OneMinusSquare(t, q)) {
    NTL::SqrRoot(t, t);
    NTL::div(t, t, q);
  }
  ArcTangent(r, t);
  if (neg) NTL::sub(r, ValidPi(), r);
}

HostString Arqasin(HostString xRStr) { return ValueMethod(xRStr, Asin); }
HostString Arqacos(HostString xRStr) { return ValueMethod(xRStr, Acos); }
HostString Arqatan(HostString xRStr) { return ValueMethod(xRStr, Atan); }
HostString Arqatan2(HostString yRStr, HostString xRStr) { return ValueMethod(xRStr, yRStr, Atan2); }

}  // namespace arq
