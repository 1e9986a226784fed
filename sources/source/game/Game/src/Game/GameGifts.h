#pragma once
// The Game's side of the inbox gifts: the hooks the gift code calls (the save reset a gift asks
// for, with the gift pop-up after it; the gift pop-up; the screens that hold gifts back) and the
// lobby's gift processing in the frame.
class Game;

// Installs the gift hooks over the game; ClearGiftHooks takes them away again (the shutdown).
void InstallGiftHooks(Game& game);
void ClearGiftHooks();
// The lobby's gift processing of the frame: runs while the level select (the hub of the menus) or
// the lobby is the top screen of the bottom layer.
void ProcessLobbyGifts(Game& game);
