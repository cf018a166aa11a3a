// Portlift's start (see PortliftApp.h).
#include "installer/PortliftApp.h"

CPortliftApp theApp;

int main() {
    return AfxWinMain(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOWNORMAL);
}
