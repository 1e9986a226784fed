// The Kob scene reader on arbitrary bytes: it stays inside the stream, builds a finite tree whose
// parent links point back at the owners, and whatever it built can be written and read again.
#include <cstddef>
#include <cstdint>

#include "Kob/KobNode.h"
#include "Kob/KobScene.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"
#include "kob_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kiv::MemoryViewStream input(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  KobScene scene;
  scene.Parse(input);
  const std::size_t count = kob_fuzz::CheckTree(scene);
  kiv::MemoryStream output;
  if (!scene.Write(output, KobWriteOptions::GameLoader())) return 0;
  output.Seek(0);
  KobScene again;
  again.Parse(output);
  // Cameras under cameras and nodes whose parent is a camera are not kept by the file form, so
  // the second tree may be smaller, never larger.
  fuzz::Check(kob_fuzz::CheckTree(again) <= count);
  return 0;
}
