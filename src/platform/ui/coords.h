#pragma once
// Positions and sizes of controls, and font heights, hold far more than any screen needs and
// little enough that their sums stay inside an int: component texts and scripts that give
// more are refused (the properties' types hold only these ranges).
#include "platform/classes/typinfo.h"

constexpr int kMaxCoord = 1 << 20;
constexpr int kMaxFontHeight = 1 << 14;
const TTypeInfo* TCoordType();
const TTypeInfo* TFontHeightType();
