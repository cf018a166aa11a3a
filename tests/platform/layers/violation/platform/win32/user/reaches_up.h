// A window-manager header that reaches up into the display layer: the layer check must find it.
#pragma once

#include "platform/display/Display.h"
