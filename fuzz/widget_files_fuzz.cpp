// Widget files on arbitrary bytes: the widget file's roots, and a file loaded under a path whose
// indexed roots are each built (twice, as two separate trees) with references resolved. Nothing
// may read outside the data, recurse without end or nest past the loader's depth limit.
//
// Input: byte 0 picks the reading (even: LoadWidgets; odd: LoadFile under "f" and FindWidget of
// every indexed root); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/GUILoader.h"
#include "WickLoader/Widgets/Widget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

namespace {

int Depth(const Widget& w) {
  const auto* c = kiv::Cast<WidgetContainer>(&w);
  int deepest = 0;
  for (std::uint32_t i = 0; c && i < c->GetChildCount(); ++i) deepest = std::max(deepest, Depth(*c->GetChildAt(i)));
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto rest = static_cast<std::uint32_t>(size - 1);
  GUILoader loader;
  if (!(data[0] & 1)) {
    loader.LoadWidgets(std::make_shared<kiv::MemoryStream>(data + 1, rest));
    for (const std::shared_ptr<Widget>& root : loader.RootWidgets()) {
      if (root) fuzz::Check(Depth(*root) <= GUILoader::kMaxNodeDepth);
    }
    return 0;
  }
  mirel::Path file;
  file.components.Append(kiv::String("f"));
  loader.LoadFile(file, std::make_shared<kiv::MemoryStream>(data + 1, rest));
  fuzz::Check(loader.LoadedFiles().size() == 1);
  const std::vector<GUILoader::LoadedFile::Root> roots = loader.LoadedFiles()[0].roots;
  for (const GUILoader::LoadedFile::Root& root : roots) {
    mirel::Path path = file;
    path.components.Append(root.name);
    const std::shared_ptr<Widget> a = loader.FindWidget(path);
    const std::shared_ptr<Widget> b = loader.FindWidget(path);
    fuzz::Check(a && b && a != b);
    // References may nest trees in trees, each within the depth limit of its own reading.
    fuzz::Check(Depth(*a) == Depth(*b));
  }
  return 0;
}
