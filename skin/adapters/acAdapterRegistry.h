// Which window adapter a control of a listed class gets. The skin manager keeps 18 lists of class names
// (its ThirdParty settings); the list a class stands in is its adapter kind, and each kind is a row of this
// registry holding the creator of that kind's adapter. Each adapter unit fills its own rows from its
// start-up and empties them at shut-down; an empty row makes no adapter, which is an ordinary outcome
// (the control simply stays unskinned).
#pragma once

#include <functional>
#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/win32/win32.h"
#include "skin/adapters/acSBUtils.h"

namespace skin {

inline constexpr int AdapterKindCount = 18;

// The rows, in the order of the manager's class-name lists.
enum TacAdapterKind : int {
    akEdit,
    akButton,
    akBitBtn,
    akCheckBox,
    akComboBox,
    akGrid,
    akGroupBox,
    akListView,
    akPanel,
    akTreeView,
    akWWEdit,
    akGridEh,
    akVirtualTree,
    akPageControl,
    akTabControl,
    akToolBar,
    akStatusBar,
    akSpeedButton,
};

// What an adapter is made from. The skin data stays its giver's: the adapter only uses it.
struct TacAdapterRequest {
    vcl::TWinControl* Control = nullptr; // the adapted control
    HWND Handle = nullptr;               // its window
    bool Repaint = true;
    vcl::AnsiString Section;
    TsSkinManager* Manager = nullptr;
    TsCommonData* SkinData = nullptr;
};

// Answers the new, attached adapter, or nullptr when it makes none.
using TacAdapterCreator = std::function<TacAdapterPtr<TacMainWnd>(const TacAdapterRequest& Request)>;

// A kind outside 0..AdapterKindCount-1 is ignored.
void RegisterAdapterCreator(int Kind, TacAdapterCreator Creator);
void UnregisterAdapterCreator(int Kind);
// The row's creator; empty for an empty row and for a kind out of range.
const TacAdapterCreator& AdapterCreator(int Kind);
// Empties every row.
void ClearAdapterCreators();

} // namespace skin
