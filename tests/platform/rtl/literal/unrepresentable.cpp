// Must not compile: the snowman has no Windows-1252 byte.
#include "platform/rtl/AnsiString.h"
const char* text = "Memória ☃"_ansi;
