/*
 * Builds the table of file functions by value; it takes effect only once it is installed in the
 * engine, which SoundMgr::Init does through PellSetFileOps.
 */
#include "Sound/SoundFileHooks.h"

#include "ios/GameBridge.h"

namespace SoundFileHooks {

pell::PellFileOps Table() {
  pell::PellFileOps ops;
  ops.PellFileRead = &GameBridge::PellFileRead;
  ops.PellFileWrite = &GameBridge::PellFileWrite;
  ops.PellFileSeek = &GameBridge::PellFileSeek;
  ops.PellFileTell = &GameBridge::PellFileTell;
  ops.PellFileOpen = &GameBridge::PellFileOpen;
  ops.PellFileClose = &GameBridge::PellFileClose;
  ops.PellFileIsDirectory = nullptr;
  return ops;
}

}  // namespace SoundFileHooks
