// Windows that no skinned form owns: the providers attached to them (foreign dialogs and forms without a
// skin provider), kept in one process-wide list, and the popup-menu adapters.
#pragma once

#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/win32/win32.h"

namespace skin {

// Serves one foreign window. Created without owner for a foreign dialog, or with the form it serves as
// owner. Freeing it empties its slots in ProviderList.
class TacProvider : public vcl::TComponent {
public:
    explicit TacProvider(vcl::TComponent* AOwner);
    ~TacProvider() override;

    HWND WindowHandle = nullptr;
};

class TacMnuWnd;

// Every provider, made when the window-creation hook is installed and freed when it is removed; nullptr
// meanwhile. A slot is emptied (nullptr) rather than deleted when its provider goes, so walkers skip empty
// slots.
extern std::vector<TacProvider*>* ProviderList;
// The adapters of popup-menu windows.
extern std::vector<TacMnuWnd*> MenuAdapters;

// Makes ProviderList when it is missing.
void CreateProviderList();
// Frees every provider of ProviderList, then the list (ProviderList is nullptr afterwards).
void FreeProviderList();

} // namespace skin
