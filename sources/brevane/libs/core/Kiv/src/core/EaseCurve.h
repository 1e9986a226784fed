#pragma once
// The easing curves shared by the GUI's sliding steps and key tracks and the scene's movie tracks.
#include <cstdint>

// Kinds of EaseCurve_Evaluate; GUI files name them by the texts in the comments.
enum EaseCurveKind : std::uint32_t {
  kEaseStep = 0,            // "step": 0 until t reaches 1
  kEaseLinear = 1,          // "linear" (and every unknown kind)
  kEaseSmooth = 2,          // "smooth": t²(3 - 2t)
  kEaseSmoother = 3,        // "smoother": t³(t(6t - 15) + 10)
  kEaseQuadraticIn = 4,     // "quadratic_i"
  kEaseQuadraticOut = 5,    // "quadratic_o"
  kEaseQuadraticInOut = 6,  // "quadratic_io"
  kEaseQuarticIn = 7,       // "quartic_i"
  kEaseQuarticOut = 8,      // "quartic_o"
  kEaseQuarticInOut = 9,    // "quartic_io"
  kEaseOcticIn = 10,        // "octic_i"
  kEaseOcticOut = 11,       // "octic_o"
  kEaseOcticInOut = 12,     // "octic_io"
};

// The eased value of t (clamped to [0, 1]; NaN counts as 0) on the curve of the given kind, in
// single precision. Pure; any thread.
float EaseCurve_Evaluate(std::uint32_t kind, float t);
