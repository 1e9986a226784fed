#pragma once
// The game's file hooks for the audio engine, the platform bridge's (GameBridge::PellFile…): every
// sound file is read through a kiv::FileStream. The game hands the table to SoundMgr::Init. A path
// that does not open still gives a stream (the engine then sees an empty file); writing is refused.
#include "pell_filesystem.h"

namespace SoundFileHooks {

// Read, write, seek, tell, open and close; no is-directory hook.
pell::PellFileOps Table();

}  // namespace SoundFileHooks
