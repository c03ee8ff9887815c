/* The system's stb_vorbis, compiled once for the music decoder (vorbis_stream.cpp). Memory
   streams only: the program opens no file. */
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
