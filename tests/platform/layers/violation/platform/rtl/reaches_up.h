// A run-time library header that reaches up into the window manager: the layer check must find it.
#pragma once

#include "platform/win32/user/user.h"
