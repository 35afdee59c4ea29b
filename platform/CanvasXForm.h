// The affine world transform of a device context, as EMF and the platform store it:
// x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy.
#pragma once

namespace plat {

struct TXForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
  friend bool operator==(const TXForm&, const TXForm&) = default;
  bool IsIdentity() const { return *this == TXForm{}; }
};

// The product that applies `a` first, then `b` (the platform's CombineTransform).
inline TXForm Combine(const TXForm& a, const TXForm& b) {
  return TXForm{a.eM11 * b.eM11 + a.eM12 * b.eM21,       a.eM11 * b.eM12 + a.eM12 * b.eM22,
                a.eM21 * b.eM11 + a.eM22 * b.eM21,       a.eM21 * b.eM12 + a.eM22 * b.eM22,
                a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx, a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
}

// Modes of ModifyWorldTransform.
inline constexpr int MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3, MWT_SET = 4;

}  // namespace plat
