#include "skin/adapters/acDials.h"

#include <algorithm>
#include <utility>

namespace skin {

std::vector<TacProvider*>* ProviderList = nullptr;
std::vector<TacMnuWnd*> MenuAdapters;

TacProvider::TacProvider(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}

TacProvider::~TacProvider() {
    if (ProviderList)
        std::replace(ProviderList->begin(), ProviderList->end(), this, static_cast<TacProvider*>(nullptr));
}

void CreateProviderList() {
    if (!ProviderList)
        ProviderList = new std::vector<TacProvider*>;
}

void FreeProviderList() {
    // Each destructor empties the provider's slots, also those of providers freed on the way by another.
    for (size_t i = 0; ProviderList && i < ProviderList->size(); ++i)
        if (TacProvider* doomed = std::exchange((*ProviderList)[i], nullptr))
            doomed->Free();
    delete std::exchange(ProviderList, nullptr);
}

} // namespace skin
