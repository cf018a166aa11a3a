// The start-up and finalisation of the skin engine's units. Nothing in the engine relies on static
// constructors: the program starts the units in one fixed order before the application object starts,
// and finishes them in the reverse order after its last form is gone.
//     skin::InitializeSkinUnits();
//     Application->Initialize(); ... Application->Run(); vcl::DoneApplication();
//     skin::FinalizeSkinUnits();
// No step starts a hook, a timer or a thread.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace skin {

struct TSkinUnit {
    const char* Name;
    void (*Startup)();
    void (*Finalize)();
};

// Starts the engine's units once, in order; a second call does nothing.
void InitializeSkinUnits();
// Finishes the started units in reverse order; nothing when none is started.
void FinalizeSkinUnits();

// An ordered list of units started once and finished in reverse. A start-up that raises leaves the units
// already started finished again, in reverse, and passes the exception on.
class TSkinUnitList {
public:
    explicit TSkinUnitList(std::vector<TSkinUnit> Units) : units_(std::move(Units)) {}
    void Initialize();
    void Finalize();
    bool Initialized() const { return initialized_; }
    const std::vector<TSkinUnit>& Units() const { return units_; }

private:
    std::vector<TSkinUnit> units_;
    std::size_t started_ = 0;
    bool initialized_ = false;
};

// The engine's own list, in start-up order.
TSkinUnitList& SkinUnits();

} // namespace skin
