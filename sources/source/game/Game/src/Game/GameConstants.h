#pragma once
// Constants of the game's frame that other parts read.

// The audio listener's orientation while no scene camera exists: the camera convention's forward
// (looking along -Y) and up (+Z).
inline constexpr float kListenerForward[3] = {0.0f, -1.0f, 0.0f};
inline constexpr float kListenerUp[3] = {0.0f, 0.0f, 1.0f};
