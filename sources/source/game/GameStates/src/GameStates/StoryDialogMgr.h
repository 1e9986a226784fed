#pragma once
// StoryDialogMgr: the short conversations between two characters around missions, read once from
// the XML file "story_dialog.xml" (through the stream registry, so its enciphered ".xtea" copy
// serves it like the other XML documents). A dialog is keyed "<status>_<mission>", for example
// "mission_start_1"; its lines are ordered by phrase id, and of two lines with one phrase id the
// first in the file stays. The manager answers whether a dialog exists and has not been seen,
// remembers the dialog to open next, and keeps the seen marks; the player's profile saves both
// (the shown set and the pending dialog) and the manager takes them back when it loads.
//
// One process-wide manager: the game's manager start-up creates and loads it; without it no
// dialog opens.
#include <cstdint>
#include <map>

#include <pugixml.hpp>

#include "core/KivString.h"

class PlayerProfile;

struct StoryDialogLine {
  std::int32_t phraseId = 0;
  kiv::String characterPrerender1;
  kiv::String characterPrerender2;
  kiv::String titleId;
  kiv::String bodyId;
  bool characterFlipped1 = false;
  bool characterFlipped2 = false;
  bool dialogLeft = false;
};

class StoryDialogMgr {
 public:
  using Lines = std::map<std::int32_t, StoryDialogLine>;
  static constexpr const char* kFileName = "story_dialog.xml";

  StoryDialogMgr();
  ~StoryDialogMgr();
  StoryDialogMgr(const StoryDialogMgr&) = delete;
  StoryDialogMgr& operator=(const StoryDialogMgr&) = delete;
  // The manager while it lives; null otherwise.
  static StoryDialogMgr* Instance();

  // Forgets the seen marks and the selection, then reads the file; an unreadable file keeps the
  // dialogs already read (none at start-up). The profile's saved marks and pending dialog, when a
  // profile exists, come back afterwards.
  void Load();
  // Reads the dialogs of a parsed document: its first "dialogs" element, the lines from its first
  // "line" child on (every following sibling is a line whatever its name). An empty document
  // changes nothing. Answers whether the document had dialogs to read.
  bool LoadDocument(const pugi::xml_document& document);

  // The dialog exists and is not marked seen.
  bool HasDialog(const kiv::String& key) const;
  // The dialog becomes the one to open next when HasDialog; otherwise the selection is cleared.
  void SelectDialog(const kiv::String& key);
  // Records the seen mark unless the key has one already (an existing mark is kept).
  void MarkShown(const kiv::String& key, bool shown);
  // The dialog's lines; none for an unknown key.
  const Lines& GetLines(const kiv::String& key) const;
  // The selected dialog; empty when none.
  const kiv::String& CurrentKey() const { return currentKey_; }
  bool HasSelection() const { return !currentKey_.IsEmpty(); }

  const std::map<kiv::String, Lines>& Dialogs() const { return dialogs_; }
  const std::map<kiv::String, bool>& ShownDialogs() const { return shownDialogs_; }

  // Takes back what the profile saved: its seen marks (added to the ones held) and its pending
  // dialog while that still exists unseen.
  void RestoreFromProfile(const PlayerProfile& profile);

 private:
  // Copies the marks and the selection into the profile, which saves them.
  void StoreInProfile() const;

  std::map<kiv::String, Lines> dialogs_;
  std::map<kiv::String, bool> shownDialogs_;
  kiv::String currentKey_;
};
