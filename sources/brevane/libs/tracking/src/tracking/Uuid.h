#pragma once
// UUID texts for events, packages, temporary tokens and devices, and the install-id source.
//
// Generate draws a random (version 4) UUID as 36 lower-case characters of the 8-4-4-4-12 form. A
// draw that does not have the form is thrown away; after five such draws the answer is
// "FAILED-TO-GENERATE", which callers store like any UUID (an event carrying it fails validation).
// The process-wide generator is seeded once from the system's random device and serialised by a
// lock, so any thread may call it.
#include <cstdint>
#include <functional>
#include <string>

namespace vtotv3 {

class Uuid {
 public:
  static constexpr char kFailedText[] = "FAILED-TO-GENERATE";
  static constexpr int kAttempts = 5;

  static std::string Generate();
  // The retry rule over another source of texts.
  static std::string Generate(const std::function<std::string()>& draw);
  // Reseeds the process-wide generator.
  static void Seed(std::uint32_t seed);

  // One install id, uniform in [1, 1000000], from the process-wide install-id source (seeded from
  // the system's random device).
  static std::uint32_t DrawInstallId();
  static void SeedInstallIds(std::uint32_t seed);
};

}  // namespace vtotv3
