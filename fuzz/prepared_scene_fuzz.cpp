// The game model loader's preparation on arbitrary bytes: a Kob scene is read, the tags in its node
// names are resolved (copies, references, mirrors, merges) and the result is written, as the
// loader does with a prepared model. The tree stays whole (parent links point back at their
// owners) and within what a file holds, and what is written reads again.
#include <cstddef>
#include <cstdint>

#include "GameModelLoader/GameModelLoader.h"
#include "Kob/KobNode.h"
#include "Kob/KobScene.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"
#include "kob_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  kiv::MemoryViewStream input(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  KobScene scene;
  scene.Parse(input);
  GameModelLoader::ResolveNameTags(scene);
  fuzz::Check(kob_fuzz::CheckTree(scene) <= KobScene::kMaxNodes + 1);
  kiv::MemoryStream output;
  if (!scene.Write(output, KobWriteOptions::GameLoader())) return 0;
  output.Seek(0);
  KobScene again;
  again.Parse(output);
  kob_fuzz::CheckTree(again);
  return 0;
}
