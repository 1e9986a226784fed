/*
 * Evaluates a track by locating the two keys around the asked time and blending their values by
 * the track's kind. Times outside the keys are answered first, so the rest can count on a key on
 * each side. For the Catmull-Rom kind, tracks of four floats go through Squad, which builds two
 * inner points from logarithms and exponentials and then blends three arcs with SlerpDirect.
 */
#include "Paths/KeyTrack.h"

#include <algorithm>
#include <cmath>

#include "core/Quaternion.h"

namespace {

float Dot4(const float a[4], const float b[4]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// Spherical interpolation on plain linear weights for nearly parallel ends (|dot| > 0.999), taking
// the arc as it comes (no turn to the short way).
void SlerpDirect(const float a[4], const float b[4], float t, float out[4]) {
  const float d = Dot4(a, b);
  float wa = 1 - t, wb = t;
  // Close to 1 or -1 the sine below nears zero and the division would blow up. At dot 0 and t 0.5
  // both weights are sin 45 / sin 90 degrees, about 0.707.
  if (std::fabs(d) <= 0.999f) {
    const float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    const float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  for (int i = 0; i < 4; ++i) out[i] = a[i] * wa + b[i] * wb;
}

// log of the unit quaternion q: its axis times its half angle, from acos(w) with w in [0, 1].
void Log(const float q[4], float out[3]) {
  const float theta = std::acos(std::clamp(q[3], 0.0f, 1.0f));
  const float s = std::sin(theta);
  const float k = s > 0 ? theta / s : 1.0f;
  for (int i = 0; i < 3; ++i) out[i] = q[i] * k;
}

// Undoes Log: a vector of length theta gives the sine and cosine of theta, and the zero vector
// gives the identity (0, 0, 0, 1).
void Exp(const float v[3], float out[4]) {
  const float theta = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const float s = std::sin(theta);
  const float k = theta > 0 ? s / theta : 1.0f;
  for (int i = 0; i < 3; ++i) out[i] = v[i] * k;
  out[3] = std::cos(theta);
}

// The inner control point of a spherical quadrangle at q between its neighbours before and after:
// q exp(-(log(q^-1 before) + log(q^-1 after)) / 4).
void InnerPoint(const float before[4], const float q[4], const float after[4], float out[4]) {
  float inverse[4], toBefore[4], toAfter[4], logBefore[3], logAfter[3];
  // The conjugate is the inverse only for unit quaternions, so the keys must be normalised.
  kiv::Quaternion::Conjugate(q, inverse);
  kiv::Quaternion::Multiply(inverse, before, toBefore);
  kiv::Quaternion::Multiply(inverse, after, toAfter);
  Log(toBefore, logBefore);
  Log(toAfter, logAfter);
  float v[3], e[4];
  for (int i = 0; i < 3; ++i) v[i] = -(logBefore[i] + logAfter[i]) / 4;
  Exp(v, e);
  kiv::Quaternion::Multiply(q, e, out);
}

// Spherical quadrangle interpolation between p1 and p2 with neighbours p0 and p3.
void Squad(const float* p0, const float* p1in, const float* p2in, const float* p3in, float t, float out[4]) {
  float p1[4], p2[4], p3[4];
  std::copy(p1in, p1in + 4, p1);
  std::copy(p2in, p2in + 4, p2);
  std::copy(p3in, p3in + 4, p3);
  // Each point on the side of its predecessor.
  if (Dot4(p0, p1) < 0)
    for (float& x : p1) x = -x;
  // q and -q are the same rotation and SlerpDirect does not choose the short arc, so the signs are
  // settled here, in order, each against a point already settled.
  if (Dot4(p1, p2) < 0)
    for (float& x : p2) x = -x;
  if (Dot4(p2, p3) < 0)
    for (float& x : p3) x = -x;
  float s1[4], s2[4], outer[4], inner[4];
  InnerPoint(p0, p1, p2, s1);
  InnerPoint(p1, p2, p3, s2);
  SlerpDirect(p1, p2, t, outer);
  SlerpDirect(s1, s2, t, inner);
  // The weight is 0 at t 0 and t 1, so the curve passes through p1 and p2; it peaks at 0.5
  // halfway.
  SlerpDirect(outer, inner, 2 * t * (1 - t), out);
}

}  // namespace

template <int N>
void KeyTrack<N>::Evaluate(std::int32_t a, float out[N]) const {
  constexpr bool kRotation = N == 4;
  if (keys.empty()) {
    for (int i = 0; i < N; ++i) out[i] = 0.0f;
    if constexpr (kRotation) out[3] = 1.0f;
    return;
  }
  if (keys.size() == 1 || a <= keys.front().time) {
    std::copy(keys.front().value.begin(), keys.front().value.end(), out);
    return;
  }
  if (a >= keys.back().time) {
    std::copy(keys.back().value.begin(), keys.back().value.end(), out);
    return;
  }
  // r: the first key at or after a (not the first key, since a is past it); s the one before.
  const auto found =
      std::lower_bound(keys.begin(), keys.end(), a, [](const Key& key, std::int32_t time) { return key.time < time; });
  // The exits above keep r at 1 or more and inside the vector. With keys at 0, 100 and 200, time
  // 150 gives r 2, s 1, k0 0, k3 2 and t 0.5; time 100 gives r 1 and t 1.
  const std::size_t r = static_cast<std::size_t>(found - keys.begin());
  const std::size_t s = r - 1;
  const std::size_t k0 = s == 0 ? s : s - 1;
  const std::size_t k3 = r + 1 < keys.size() ? r + 1 : r;
  const Key& ks = keys[s];
  const Key& kr = keys[r];
  const float* p0 = keys[k0].value.data();
  const float* p1 = ks.value.data();
  const float* p2 = kr.value.data();
  const float* p3 = keys[k3].value.data();
  const float t = static_cast<float>(a - ks.time) / static_cast<float>(kr.time - ks.time);

  switch (kind) {
    case kInterpStep: {
      // The key nearer in time wins and a tie goes to the later one: time 50 between 0 and 100
      // picks p2.
      const float* pick = a - ks.time < kr.time - a ? p1 : p2;
      std::copy(pick, pick + N, out);
      return;
    }
    case kInterpLinear:
      if constexpr (kRotation) {
        kiv::Quaternion::Slerp(p1, p2, t, out);
      } else {
        for (int i = 0; i < N; ++i) out[i] = p1[i] + (p2[i] - p1[i]) * t;
      }
      return;
    case kInterpCubic: {
      const float t2 = t * t, t3 = t2 * t;
      for (int i = 0; i < N; ++i) {
        const float c = p3[i] - p2[i] - p0[i] + p1[i];
        out[i] = c * t3 + (p0[i] - p1[i] - c) * t2 + (p2[i] - p0[i]) * t + p1[i];
      }
      return;
    }
    case kInterpCatmullRom:
      if constexpr (kRotation) {
        Squad(p0, p1, p2, p3, t, out);
      } else {
        const float t2 = t * t, t3 = t2 * t;
        for (int i = 0; i < N; ++i) {
          out[i] = 0.5f * (2 * p1[i] + (p2[i] - p0[i]) * t + (2 * p0[i] - 5 * p1[i] + 4 * p2[i] - p3[i]) * t2 +
                           (-p0[i] + 3 * p1[i] - 3 * p2[i] + p3[i]) * t3);
        }
      }
      return;
    case kInterpSpline:
    default: {
      const float tension = ks.tension + (kr.tension - ks.tension) * t;
      const float bias = ks.bias + (kr.bias - ks.bias) * t;
      const float d01 = static_cast<float>(ks.time - keys[k0].time);
      const float d12 = static_cast<float>(kr.time - ks.time);
      const float d23 = static_cast<float>(keys[k3].time - kr.time);
      const float incoming = (1 + bias) * (1 - tension);
      const float outgoing = (1 - bias) * (1 - tension);
      const float t2 = t * t, t3 = t2 * t;
      const float h1 = 2 * t3 - 3 * t2 + 1, h2 = t3 - 2 * t2 + t, h3 = -2 * t3 + 3 * t2, h4 = t3 - t2;
      for (int i = 0; i < N; ++i) {
        // With keys evenly 100 apart the factor is 200 / 400, so zero tension and bias give (p2 -
        // p0) / 2. On the first segment d01 and p1 - p0 are both 0, which leaves a quarter of p2 -
        // p1.
        const float m1 = ((p1[i] - p0[i]) * incoming + (p2[i] - p1[i]) * outgoing) * (d01 + d12) / (4 * d12);
        const float m2 = ((p2[i] - p1[i]) * incoming + (p3[i] - p2[i]) * outgoing) * (d12 + d23) / (4 * d12);
        out[i] = h1 * p1[i] + h2 * m1 + h3 * p2[i] + h4 * m2;
      }
      return;
    }
  }
}

// Evaluate is defined only in this source, so a track of another size needs its own instantiation
// here to link.
template class KeyTrack<1>;
template class KeyTrack<3>;
template class KeyTrack<4>;
