// The picture an item or a list level owns. The model only owns, copies and compares
// pictures and asks them a few questions; decoding, drawing and the concrete classes
// belong to the picture handler, which derives its graphics from this interface.
#pragma once

#include <cstdint>
#include <memory>

class TQKAbstractGraphic {
 public:
  virtual ~TQKAbstractGraphic() = default;
  // The stored class name of the picture ("TPngImage", "TMetafile", ...).
  virtual const char* ClassName() const = 0;
  virtual std::unique_ptr<TQKAbstractGraphic> Clone() const = 0;
  // Same class and same content.
  virtual bool IsEqual(const TQKAbstractGraphic& other) const = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool IsVector() const { return false; }    // a metafile
  virtual bool IsResizable() const { return true; }  // false for icons
  virtual int32_t Width() const = 0;                 // pixels at the reference resolution
  virtual int32_t Height() const = 0;
};

using TQKGraphicPtr = std::unique_ptr<TQKAbstractGraphic>;

inline TQKGraphicPtr CloneGraphic(const TQKGraphicPtr& g) { return g ? g->Clone() : nullptr; }
inline bool SameGraphic(const TQKGraphicPtr& a, const TQKGraphicPtr& b) {
  if (!a || !b) return !a && !b;
  return a->IsEqual(*b);
}
