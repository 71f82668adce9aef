#pragma once
// Makes a car body from its numbers (CarBodyParams).
//
// The shell is one closed surface lofted along z: every station is a rounded cross-section
// (a superellipse of the station's half width, top and bottom) whose upper part, above the
// belt line, leans in by the tumblehome to make the glasshouse. The side profile's top runs
// tail → boot → rear window → roof → windscreen → bonnet → nose; the last EndRounding metres
// of each end round the corners off, and each end is closed by rings that shrink to a pole,
// so the grid has no seams a dent could open. Where a wheel turns, the side is pushed in to
// a wheel well inside the tyre. Around 5000 vertices, so a dent has a shape.
//
// Panels, windows and lenses are cut from the same grid (cells chosen by position along the
// body and angle around it) and lifted a few millimetres off the shell, with a back face so a
// loose panel is not hollow from behind; the shell under them is drawn bare.
#include "CarBodyModel.h"
#include "CarBodyParams.h"

class CarBodyGenerator {
 public:
  static CarBodyModel Generate(const CarBodyParams& params);
};
