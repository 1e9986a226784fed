/* The Vorbis bitstream decoder (stb_vorbis, header-only) compiled once for the audio engine. */
#include "stb_vorbis.h"
