// The story dialog file ("story_dialog.xml") from arbitrary bytes, read as the game reads it. Every
// dialog read has at least one line under unique phrase ids, is offered until it is marked seen (a
// later mark never changes the first), and an unknown key has no lines and is never selected.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

#include "GameStates/StoryDialogMgr.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pugi::xml_document document;
  if (!document.load_buffer(data, size)) return 0;
  StoryDialogMgr dialogs;
  const bool read = dialogs.LoadDocument(document);
  fuzz::Check(read || dialogs.Dialogs().empty());
  for (const auto& [key, lines] : dialogs.Dialogs()) {
    fuzz::Check(!lines.empty());
    for (const auto& [phraseId, line] : lines) fuzz::Check(phraseId == line.phraseId);
    fuzz::Check(dialogs.HasDialog(key));
    fuzz::Check(&dialogs.GetLines(key) == &lines);
    dialogs.SelectDialog(key);
    fuzz::Check(dialogs.CurrentKey() == key);
    dialogs.MarkShown(key, false);
    dialogs.MarkShown(key, true);
    fuzz::Check(dialogs.HasDialog(key));
  }
  const kiv::String unknown("no dialog has this key");
  if (dialogs.Dialogs().find(unknown) == dialogs.Dialogs().end()) {
    fuzz::Check(dialogs.GetLines(unknown).empty());
    dialogs.SelectDialog(unknown);
    fuzz::Check(!dialogs.HasSelection());
  }
  return 0;
}
