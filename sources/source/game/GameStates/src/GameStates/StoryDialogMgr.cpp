/*
 * Turns the dialog XML into line maps keyed by status and mission, and tracks which dialogs were
 * seen and which one opens next. Load clears the marks and the selection, reads the file and only
 * then takes back the profile's state, because the pending dialog is checked against the dialogs
 * held by then. SelectDialog and MarkShown change the state in memory and copy all of it to the
 * profile at once.
 */
#include "GameStates/StoryDialogMgr.h"

#include <cstdlib>

#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"
#include "text/SafeFormat.h"
#include "utils/XmlDocument.h"

namespace {

StoryDialogMgr* g_instance = nullptr;

// One shared empty map lets GetLines return a reference for an unknown key without adding an entry
// to the dialogs.
const StoryDialogMgr::Lines& NoLines() {
  static const StoryDialogMgr::Lines none;
  return none;
}

// An unsigned decimal attribute (0 when missing or not a number), kept in 32 bits as written.
std::uint32_t Unsigned(const pugi::xml_node& line, const char* name) {
  // pugixml gives an empty string, not null, for a missing attribute, so the parsing below yields
  // 0.
  const char* text = line.attribute(name).value();
  return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

// True only for the number 1.
bool ExactlyOne(const pugi::xml_node& line, const char* name) {
  return std::strtol(line.attribute(name).value(), nullptr, 10) == 1;
}

// True when the text begins with '1', 't', 'T', 'y' or 'Y'.
bool Flag(const pugi::xml_node& line, const char* name) {
  switch (line.attribute(name).value()[0]) {
    case '1':
    case 't':
    case 'T':
    case 'y':
    case 'Y':
      return true;
    default:
      return false;
  }
}

kiv::String Text(const pugi::xml_node& line, const char* name) { return kiv::String(line.attribute(name).value()); }

}  // namespace

StoryDialogMgr::StoryDialogMgr() { g_instance = this; }

StoryDialogMgr::~StoryDialogMgr() {
  // A manager made later may have taken over the pointer, so only the current holder clears it.
  if (g_instance == this) g_instance = nullptr;
}

StoryDialogMgr* StoryDialogMgr::Instance() { return g_instance; }

void StoryDialogMgr::Load() {
  shownDialogs_.clear();
  currentKey_ = kiv::String();
  const std::shared_ptr<pugi::xml_document> document = LoadXmlDocument(kiv::String(kFileName));
  if (!LoadDocument(*document))
    KIV_LOG(kiv::kLogInfo, "[StoryDialogMgr] no dialogs in '%s': no story dialog opens", kFileName);
  else
    KIV_LOG(kiv::kLogInfo, "[StoryDialogMgr] %zu dialogs read", dialogs_.size());
  ProfileManager* profiles = ProfileManager::Instance();
  if (const PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr) RestoreFromProfile(*profile);
}

bool StoryDialogMgr::LoadDocument(const pugi::xml_document& document) {
  const pugi::xml_node root = document.child("dialogs");
  if (!root) return false;
  dialogs_.clear();
  for (pugi::xml_node line = root.child("line"); line; line = line.next_sibling()) {
    // next_sibling also stops at text or comment nodes between the lines; these carry no
    // attributes and would otherwise become empty entries.
    if (line.type() != pugi::node_element) continue;
    StoryDialogLine entry;
    // A value of "-1" wraps to 4294967295 here and turns back into -1 when the key is written, so
    // the status "x" gives "x_-1".
    const std::uint32_t missionId = Unsigned(line, "mission_id");
    const kiv::String status = Text(line, "mission_status");
    entry.phraseId = static_cast<std::int32_t>(Unsigned(line, "phrase_id"));
    entry.characterPrerender1 = Text(line, "character_prerender_1");
    entry.characterPrerender2 = Text(line, "character_prerender_2");
    entry.titleId = Text(line, "title_id");
    entry.bodyId = Text(line, "body_id");
    entry.characterFlipped1 = ExactlyOne(line, "character_flipped_1");
    entry.characterFlipped2 = ExactlyOne(line, "character_flipped_2");
    entry.dialogLeft = Flag(line, "dialog_left");
    // The mission number as the signed value the key writes.
    const kiv::String key = kiv::SafeFormat("%s_%d", status.CStr(), static_cast<std::int32_t>(missionId));
    // The first line of a phrase id stays.
    dialogs_[key].emplace(entry.phraseId, entry);
  }
  return true;
}

bool StoryDialogMgr::HasDialog(const kiv::String& key) const {
  if (dialogs_.find(key) == dialogs_.end()) return false;
  // A mark stored as false counts as unseen, the same as having no mark.
  const auto shown = shownDialogs_.find(key);
  return shown == shownDialogs_.end() || !shown->second;
}

void StoryDialogMgr::SelectDialog(const kiv::String& key) {
  currentKey_ = HasDialog(key) ? key : kiv::String();
  StoreInProfile();
}

void StoryDialogMgr::MarkShown(const kiv::String& key, bool shown) {
  shownDialogs_.emplace(key, shown);
  StoreInProfile();
}

const StoryDialogMgr::Lines& StoryDialogMgr::GetLines(const kiv::String& key) const {
  const auto found = dialogs_.find(key);
  return found == dialogs_.end() ? NoLines() : found->second;
}

void StoryDialogMgr::StoreInProfile() const {
  ProfileManager* profiles = ProfileManager::Instance();
  PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  if (!profile) return;
  // The profile's former list is replaced, not merged, so marks must be restored from it before
  // the first store.
  profile->missionDialogShown.assign(shownDialogs_.begin(), shownDialogs_.end());
  profile->pendingDialog = currentKey_;
}

void StoryDialogMgr::RestoreFromProfile(const PlayerProfile& profile) {
  // The marks go in first because HasDialog consults them for the pending dialog below.
  for (const auto& [key, shown] : profile.missionDialogShown) shownDialogs_.emplace(key, shown);
  // A pending dialog that no longer exists or was seen since is dropped.
  if (!profile.pendingDialog.IsEmpty() && HasDialog(profile.pendingDialog)) currentKey_ = profile.pendingDialog;
}
