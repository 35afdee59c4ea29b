// Closeness scores used to map styles of one sheet onto another: higher is closer.
// All arithmetic is 64-bit, so no pair of 32-bit inputs can overflow.
#pragma once

#include <cstdint>

#include "platform/Color.h"
#include "suite/model/QKUnits.h"

// With a + b = 0: w when a = b, else 0. Otherwise Round((1 - 2|a - b| / |a + b|) * w),
// which can be negative.
int64_t Near(int32_t a, int32_t b, int32_t w);

// Colours: when either is clNone, 0 if only one is, else bonus + 3w. Otherwise the
// sum over the three channels of -|difference| * w / 255, plus `bonus` when both
// colours agree on having a channel above 64.
int64_t ColorNear(TColor c1, TColor c2, int32_t w, int32_t bonus);

class TFontInfo;
class TParaInfo;
class TQKListInfo;

// How close style b is to style a: higher is closer; the map merge mode of loaders
// picks the existing style with the highest score. `units` are the sheet's (lengths
// weigh 15 times less in twips).
int64_t SimilarityValue(const TFontInfo& a, const TFontInfo& b, TQKStyleUnits units);
int64_t SimilarityValue(const TParaInfo& a, const TParaInfo& b, TQKStyleUnits units);
int64_t SimilarityValue(const TQKListInfo& a, const TQKListInfo& b);
