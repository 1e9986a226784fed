#pragma once
#include <string>

namespace testkit {

// The folder holding the archives that Python's zipfile writes at build time ("tool_stored.zip",
// "tool_deflated.zip" and their "_descriptor" forms); their content is ToolBytes (ZipBuilder.h).
std::string ToolZipsDir();

// The folder holding the sounds that sox and mpcenc write at build time (tools/make_tool_sounds.py):
// "pcm16_mono.wav", "pcm16_stereo.wav", "pcm24_stereo.wav", "pcm24_mono.wav", "ima_mono.wav",
// "ima_stereo.wav", "ms_mono.wav", "ms_stereo.wav", "list_stereo.wav", "tone_stereo.mpc",
// "tone_mono.mpc" and "long_stereo.mpc" (a minute), each short one with its tool's decode
// "<name>.s16" (raw signed 16-bit little-endian PCM) and the 24-bit ones also with "<name>.s24".
std::string ToolSoundsDir();
// The path of one of those sounds.
std::string ToolSound(const std::string& name);

}  // namespace testkit
