#pragma once
// The Game's side of the inbox gifts: the lobby's gift processing in the frame, with the game's
// screens (the gift pop-up, the screens that hold gifts back) and the game itself (the save reset a
// gift asks for, with the gift pop-up after it).
class Game;

// The lobby's gift processing of the frame: runs while the level select (the hub of the menus) or
// the lobby is the top screen of the bottom layer.
void ProcessLobbyGifts(Game& game);
