/*
 * Keeps one creator for each adapter kind in a fixed table that is built on first use, so units
 * may register during their own start-up in whatever order. Registering replaces the row's
 * creator, and unregistering registers an empty one.
 */
#include "skin/adapters/acAdapterRegistry.h"

#include <array>
#include <utility>

namespace skin {

namespace {

std::array<TacAdapterCreator, AdapterKindCount>& Rows() {
    static std::array<TacAdapterCreator, AdapterKindCount> rows;
    return rows;
}

bool InRange(int Kind) {
    return Kind >= 0 && Kind < AdapterKindCount;
}

} // namespace

void RegisterAdapterCreator(int Kind, TacAdapterCreator Creator) {
    if (InRange(Kind))
        Rows()[size_t(Kind)] = std::move(Creator);
}

void UnregisterAdapterCreator(int Kind) {
    RegisterAdapterCreator(Kind, nullptr);
}

const TacAdapterCreator& AdapterCreator(int Kind) {
    static const TacAdapterCreator none;
    return InRange(Kind) ? Rows()[size_t(Kind)] : none;
}

void ClearAdapterCreators() {
    for (TacAdapterCreator& row : Rows())
        row = nullptr;
}

} // namespace skin
