// Compiles: every character has a Windows-1252 byte.
#include "platform/rtl/AnsiString.h"
const char* text = "Memória € “ok”"_ansi;
