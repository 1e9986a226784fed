#include "DemoTextures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "DemoAssets.h"
#include "DemoData.h"
#include "testkit/PngWriter.h"
#include "testkit/PvrWriter.h"

namespace demodata {

namespace {

float Smooth(float t) { return t * t * (3 - 2 * t); }

// A pseudo-random value from -1 to 1 for a lattice point.
float Lattice(int x, int y, std::uint32_t seed) {
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void Image::Paint(int x, int y, int w, int h, const std::function<Rgba(float u, float v)>& f) {
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      At(x + i, y + j) = f((static_cast<float>(i) + 0.5f) / static_cast<float>(w),
                           (static_cast<float>(j) + 0.5f) / static_cast<float>(h));
    }
  }
}

std::vector<std::uint8_t> Image::Bytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(pixels.size() * 4);
  for (const Rgba& p : pixels) out.insert(out.end(), {Byte(p.r), Byte(p.g), Byte(p.b), Byte(p.a)});
  return out;
}

float Noise(float u, float v, int period, std::uint32_t seed, int octaves) {
  float sum = 0, strength = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - static_cast<float>(x0)), fy = Smooth(y - static_cast<float>(y0));
    const auto at = [&](int i, int j) {
      return Lattice(((i % period) + period) % period, ((j % period) + period) % period,
                     seed + static_cast<std::uint32_t>(o));
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    sum += (top + (bottom - top) * fy) * strength;
    total += strength;
    strength *= 0.5f;
    period *= 2;
  }
  return sum / total;
}

std::string PvrFile(const Image& image) {
  std::vector<testkit::Bytes> levels;
  Image level = image;
  for (;;) {
    levels.push_back(level.Bytes());
    if (level.width == 1 && level.height == 1) break;
    Image next(std::max(level.width / 2, 1), std::max(level.height / 2, 1));
    for (int y = 0; y < next.height; ++y) {
      for (int x = 0; x < next.width; ++x) {
        // The average of the 2 x 2 (or 2 x 1) pixels it covers, weighted by alpha so that
        // transparent pixels lend no colour.
        Rgba sum{0, 0, 0, 0};
        float weight = 0;
        int count = 0;
        for (int j = 0; j < 2; ++j) {
          for (int i = 0; i < 2; ++i) {
            const int sx = std::min(x * 2 + i, level.width - 1), sy = std::min(y * 2 + j, level.height - 1);
            const Rgba& p = level.At(sx, sy);
            const float w = p.a + 1e-4f;
            sum.r += p.r * w;
            sum.g += p.g * w;
            sum.b += p.b * w;
            sum.a += p.a;
            weight += w;
            ++count;
          }
        }
        next.At(x, y) = {sum.r / weight, sum.g / weight, sum.b / weight, sum.a / static_cast<float>(count)};
      }
    }
    level = std::move(next);
  }
  testkit::Pvr3Spec spec;
  spec.width = static_cast<std::uint32_t>(image.width);
  spec.height = static_cast<std::uint32_t>(image.height);
  spec.mipCount = static_cast<std::uint32_t>(levels.size());
  const testkit::Bytes bytes = testkit::WritePvr3Packed(spec, levels);
  return std::string(bytes.begin(), bytes.end());
}

// ---------------------------------------------------------------------------------------------
// The demo data's textures.

namespace {

constexpr float kTwoPi = 6.2831853f;

Rgba Colour(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
Rgba Shade(const Rgba& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
float Band(float x, float from, float to) { return x >= from && x < to ? 1.0f : 0.0f; }
float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// The atlas cell's picture, (u, v) across the cell.
Rgba AtlasCellColour(int cell, float u, float v) {
  const auto grain = [&](std::uint32_t seed, float strength) { return 1.0f + strength * Noise(u, v, 4, seed, 3); };
  switch (cell) {
    case kGold: {
      const float sheen = 0.5f + 0.5f * std::sin(v * kTwoPi * 2);
      return Shade(Mix(Colour(0.72f, 0.45f, 0.05f), Colour(1.0f, 0.92f, 0.45f), sheen), grain(1, 0.06f));
    }
    case kEnemyShell: {
      const float spot = Noise(u, v, 3, 7) > 0.25f ? 0.55f : 1.0f;
      return Shade(Colour(0.85f, 0.16f, 0.10f), spot * grain(2, 0.08f));
    }
    case kEnemyBelly:
      return Shade(Colour(0.96f, 0.86f, 0.62f), (std::fmod(v * 4, 1.0f) < 0.12f ? 0.75f : 1.0f) * grain(3, 0.05f));
    case kMetal:
      return Shade(Colour(0.62f, 0.65f, 0.70f), 1.0f + 0.12f * Noise(u * 0.25f, v, 16, 4, 2));
    case kPanel: {
      const float stripe = std::fmod(u * 3 + std::fabs(v - 0.5f) * 2, 1.0f);
      return stripe < 0.5f ? Colour(1.0f, 0.82f, 0.1f) : Colour(0.12f, 0.12f, 0.14f);
    }
    case kSignBoard: {
      const float border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
      const bool shaft = u > 0.2f && u < 0.62f && std::fabs(v - 0.5f) < 0.1f;
      const bool head = u >= 0.55f && u < 0.82f && std::fabs(v - 0.5f) < (0.82f - u) * 1.1f;
      if (border < 0.07f || shaft || head) return Colour(0.97f, 0.97f, 0.97f);
      return Shade(Colour(0.10f, 0.32f, 0.82f), grain(5, 0.05f));
    }
    case kSignPost:
      return std::fmod(v * 6, 1.0f) < 0.5f ? Colour(0.9f, 0.12f, 0.12f) : Colour(0.95f, 0.95f, 0.95f);
    case kSpringRed:
      return Shade(Colour(0.9f, 0.2f, 0.15f), 0.8f + 0.3f * std::sin(v * kTwoPi));
    case kSuit:
      return Shade(Colour(0.12f, 0.36f, 0.92f), grain(6, 0.05f));
    case kSkin:
      return Shade(Colour(1.0f, 0.80f, 0.64f), grain(7, 0.03f));
    case kShoe:
      return std::fabs(v - 0.5f) < 0.12f ? Colour(0.97f, 0.97f, 0.97f) : Colour(0.88f, 0.1f, 0.1f);
    case kGlove:
      return Shade(Colour(0.97f, 0.97f, 0.97f), grain(8, 0.02f));
    case kDark:
      return Colour(0.10f, 0.10f, 0.13f);
    case kEnergy:
      return Mix(Colour(0.2f, 0.65f, 1.0f), Colour(0.9f, 1.0f, 1.0f), 0.5f + 0.5f * std::sin(v * kTwoPi * 3));
    case kBark:
      return Shade(Colour(0.45f, 0.30f, 0.16f), 1.0f + 0.25f * Noise(u * 4, v * 0.5f, 8, 9, 2));
    case kLeaves:
    default: {
      const float clump = Noise(u, v, 4, 10, 3);
      return Mix(Colour(0.15f, 0.45f, 0.12f), Colour(0.45f, 0.78f, 0.22f), Clamp01(0.5f + clump));
    }
  }
}

}  // namespace

bool WriteTextures(const Context&, const std::filesystem::path& folder) {
  Image atlas(kAtlasSize, kAtlasSize);
  for (int cell = 0; cell < 16; ++cell) {
    atlas.Paint((cell % 4) * kAtlasCellSize, (cell / 4) * kAtlasCellSize, kAtlasCellSize, kAtlasCellSize,
                [cell](float u, float v) { return AtlasCellColour(cell, u, v); });
  }

  // The running surface: stone slabs a quarter of the picture wide, each a shade of its own, with
  // dark joints.
  Image top(128, 128);
  top.Paint([](float u, float v) {
    const int column = static_cast<int>(u * 4), row = static_cast<int>(v * 4);
    const float fu = u * 4 - static_cast<float>(column), fv = v * 4 - static_cast<float>(row);
    if (fu < 0.04f || fv < 0.04f) return Colour(0.35f, 0.30f, 0.24f);
    const float slab = 0.9f + 0.1f * Noise(static_cast<float>(column) / 4, static_cast<float>(row) / 4, 4, 11);
    return Shade(Colour(0.86f, 0.76f, 0.56f), slab * (1.0f + 0.08f * Noise(u, v, 8, 12, 3)));
  });
  // The earth under the track: a checker of two browns.
  Image side(128, 128);
  side.Paint([](float u, float v) {
    const bool light = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2 == 0;
    const Rgba base = light ? Colour(0.72f, 0.45f, 0.22f) : Colour(0.52f, 0.30f, 0.14f);
    return Shade(base, 1.0f + 0.1f * Noise(u, v, 8, 13, 3));
  });
  // The meadow: grass in clumps of two greens.
  Image grass(128, 128);
  grass.Paint([](float u, float v) {
    const float clump = Noise(u, v, 8, 17, 4);
    return Mix(Colour(0.22f, 0.52f, 0.14f), Colour(0.48f, 0.76f, 0.26f), Clamp01(0.5f + clump * 1.2f));
  });
  // The baked light of a chunk: the upper half lies on the surface (u along the chunk, v across
  // it; dimmer at the edges and under the dappled shade of trees), the lower half on the front
  // (darker with depth).
  Image light(64, 64);
  light.Paint([](float u, float v) {
    if (v < 0.5f) {
      const float across = v * 2;
      const float edge = Clamp01(std::min(across, 1 - across) * 6);
      const float shade = Noise(u, across, 4, 14, 2) > 0.2f ? 0.78f : 1.0f;
      const float value = (0.7f + 0.3f * edge) * shade;
      return Colour(value, value, value);
    }
    const float depth = (v - 0.5f) * 2;
    const float value = 1.0f - 0.55f * depth;
    return Colour(value, value, value);
  });
  // The sky: deep blue overhead to a pale horizon at three quarters down, hazier below it, with
  // clouds in the upper part (the dome runs from below the horizon, at the picture's bottom, to
  // the zenith at its top).
  Image sky(256, 128);
  sky.Paint([](float u, float v) {
    const Rgba zenith = Colour(0.16f, 0.40f, 0.86f), horizon = Colour(0.78f, 0.89f, 0.98f);
    const Rgba below = Colour(0.55f, 0.70f, 0.85f);
    Rgba c = v < 0.75f ? Mix(zenith, horizon, std::pow(v / 0.75f, 1.6f)) : Mix(horizon, below, (v - 0.75f) * 4);
    const float cloud = Noise(u, v * 0.5f, 8, 15, 4) * 1.6f - 0.15f;
    const float amount = Clamp01(cloud) * Band(v, 0.2f, 0.74f) * Clamp01((0.74f - v) * 8);
    return Mix(c, Colour(1, 1, 1), amount * 0.85f);
  });
  // The distant hills: a cut-out ridge, hazy green-blue.
  Image hills(256, 64);
  hills.Paint([](float u, float v) {
    const float ridge = 0.55f + 0.35f * Noise(u, 0.5f, 6, 16, 3);
    const float height = 1 - v;
    if (height > ridge) return Colour(0, 0, 0, 0);
    return Mix(Colour(0.50f, 0.66f, 0.72f), Colour(0.36f, 0.55f, 0.50f), Clamp01((ridge - height) * 3));
  });
  // A soft round spark, the dash's ribbon (bright in the middle, fading towards its end) and the
  // vignette (white in the middle, darker towards the corners).
  Image spark(32, 32);
  spark.Paint([](float u, float v) {
    const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
    const float f = Clamp01(1 - d);
    return Colour(f, f, f, f * f);
  });
  Image trail(64, 16);
  trail.Paint([](float u, float v) {
    const float f = Clamp01(1 - std::fabs(v - 0.5f) * 2) * (1 - u);
    return Colour(0.5f + 0.5f * f, 0.85f + 0.15f * f, 1.0f, f);
  });
  Image vignette(128, 128);
  vignette.Paint([](float u, float v) {
    const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 1.41421356f;
    const float f = 1.0f - 0.6f * std::pow(Clamp01(d), 2.5f);
    return Colour(f, f, f);
  });
  // The HUD's atlas: 4 x 4 cells of 32 pixels: a ring, a flag, a star, the pause button and its
  // pressed face, the counters' panel and an empty booster slot.
  Image hud(128, 128);
  hud.Paint([](float, float) { return Colour(0, 0, 0, 0); });
  const auto hudCell = [&hud](int cell, const std::function<Rgba(float, float)>& f) {
    hud.Paint((cell % 4) * 32, (cell / 4) * 32, 32, 32, f);
  };
  const auto radius = [](float u, float v) { return std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)); };
  const auto ringCell = [&](float u, float v) {
    const float r = radius(u, v);
    if (r > 0.46f || r < 0.27f) return Colour(0, 0, 0, 0);
    return Mix(Colour(1.0f, 0.95f, 0.5f), Colour(0.85f, 0.55f, 0.05f), Clamp01((r - 0.27f) / 0.19f));
  };
  hudCell(0, ringCell);
  hudCell(1, [](float u, float v) {
    if (u > 0.12f && u < 0.2f && v > 0.08f) return Colour(0.9f, 0.9f, 0.9f);
    if (u >= 0.2f && u < 0.88f && v > 0.1f && v < 0.55f) {
      const bool white = (static_cast<int>((u - 0.2f) / 0.17f) + static_cast<int>((v - 0.1f) / 0.15f)) % 2 == 0;
      return white ? Colour(0.97f, 0.97f, 0.97f) : Colour(0.1f, 0.1f, 0.12f);
    }
    return Colour(0, 0, 0, 0);
  });
  const auto starCell = [](float u, float v) {
    const float x = u - 0.5f, y = 0.5f - v, angle = std::atan2(y, x), r = std::sqrt(x * x + y * y);
    const float star = 0.22f + 0.22f * std::pow(std::fabs(std::cos(angle * 2.5f + 0.31f)), 3.0f);
    if (r > star) return Colour(0, 0, 0, 0);
    return Mix(Colour(1.0f, 0.95f, 0.55f), Colour(1.0f, 0.6f, 0.1f), Clamp01(r / star));
  };
  hudCell(2, starCell);
  const auto button = [&](bool pressed) {
    return [&, pressed](float u, float v) {
      const float r = radius(u, v);
      if (r > 0.48f) return Colour(0, 0, 0, 0);
      if (std::fabs(v - 0.5f) < 0.2f && (Band(u, 0.34f, 0.45f) + Band(u, 0.55f, 0.66f)) > 0)
        return Colour(0.98f, 0.98f, 0.98f);
      const Rgba face = pressed ? Colour(0.95f, 0.6f, 0.15f) : Colour(0.17f, 0.42f, 0.88f);
      return r > 0.42f ? Colour(0.98f, 0.98f, 0.98f) : Shade(face, 1.1f - 0.4f * v);
    };
  };
  hudCell(3, button(false));
  hudCell(4, button(true));
  const auto panelCell = [](float u, float v) {
    const float d = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    return Colour(0.05f, 0.08f, 0.2f, d < 0.06f ? 0.85f : 0.55f);
  };
  hudCell(5, panelCell);
  // An empty booster slot: a dark disc in a thin white ring.
  hudCell(6, [&](float u, float v) {
    const float r = radius(u, v);
    if (r > 0.46f) return Colour(0, 0, 0, 0);
    return r > 0.41f ? Colour(0.95f, 0.95f, 0.95f, 0.9f) : Colour(0.05f, 0.08f, 0.2f, 0.5f);
  });
  // The rewards' kinds: a cyan gem (hard currency), a yellow bolt (energy) and a speckled egg (the
  // bonus egg's fragments).
  hudCell(8, [](float u, float v) {
    const float d = std::fabs(u - 0.5f) + std::fabs(v - 0.5f);
    if (d > 0.42f) return Colour(0, 0, 0, 0);
    return Mix(Colour(0.75f, 1.0f, 1.0f), Colour(0.05f, 0.55f, 0.8f), Clamp01(d / 0.42f + (u > 0.5f ? 0.2f : 0.0f)));
  });
  hudCell(9, [](float u, float v) {
    // Two slanted bars meeting at the middle: the upper one leans right, the lower one left.
    const float upper = v < 0.55f ? std::fabs(u - (0.62f - 0.35f * v)) : 1.0f;
    const float lower = v > 0.45f ? std::fabs(u - (0.62f - 0.35f * (v - 0.45f))) : 1.0f;
    if (v < 0.08f || v > 0.92f || std::min(upper, lower) > 0.11f) return Colour(0, 0, 0, 0);
    return Mix(Colour(1.0f, 0.95f, 0.3f), Colour(0.95f, 0.55f, 0.05f), v);
  });
  hudCell(10, [&](float u, float v) {
    const float x = (u - 0.5f) / 0.32f, y = (v - 0.55f) / (v < 0.55f ? 0.42f : 0.36f);
    if (x * x + y * y > 1.0f) return Colour(0, 0, 0, 0);
    const bool spot =
        radius(u * 2.0f - 0.3f, v * 2.0f - 0.5f) < 0.09f || radius(u * 2.0f - 0.7f, v * 2.0f - 0.9f) < 0.1f;
    return spot ? Colour(0.2f, 0.65f, 0.3f) : Shade(Colour(0.98f, 0.95f, 0.85f), 1.0f - 0.25f * (x * x + y * y));
  });
  // The loading screen's atlas, small enough to load whole at once (it shows while everything else
  // loads): 2 x 2 cells of 32 pixels with the HUD's ring (the circling ring), its star (the logo), its
  // panel (the bar's track) and the bar's filled part in the HUD's gold, lighter at the top.
  Image loading(64, 64);
  const auto loadingCell = [&loading](int cell, const std::function<Rgba(float, float)>& f) {
    loading.Paint((cell % 2) * 32, (cell / 2) * 32, 32, 32, f);
  };
  loadingCell(0, ringCell);
  loadingCell(1, starCell);
  loadingCell(2, panelCell);
  loadingCell(3, [](float u, float v) {
    const float d = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    if (d < 0.06f) return Colour(1.0f, 0.93f, 0.6f);
    return Mix(Colour(1.0f, 0.85f, 0.35f), Colour(0.85f, 0.5f, 0.05f), Clamp01(v));
  });

  return WriteFile(folder / kAtlasTexture, PvrFile(atlas)) && WriteFile(folder / kTrackTopTexture, PvrFile(top)) &&
         WriteFile(folder / kTrackSideTexture, PvrFile(side)) && WriteFile(folder / kTrackLightMap, PvrFile(light)) &&
         WriteFile(folder / kSkyTexture, PvrFile(sky)) && WriteFile(folder / kHillsTexture, PvrFile(hills)) &&
         WriteFile(folder / kSparkTexture, PvrFile(spark)) && WriteFile(folder / kTrailTexture, PvrFile(trail)) &&
         WriteFile(folder / kVignetteTexture, PvrFile(vignette)) && WriteFile(folder / kHudTexture, PvrFile(hud)) &&
         WriteFile(folder / kLoadingTexture, PvrFile(loading)) && WriteFile(folder / kGrassTexture, PvrFile(grass)) &&
         // The normal (0, 0, 1) that stands in for normal maps the device does not use: red and
         // green at the middle, blue full (a PNG under that name: the loader goes by the content).
         WriteFile(folder / "fake_nm.tga", testkit::SolidPng(4, 4, 0xFF8080FFu));
}

}  // namespace demodata
