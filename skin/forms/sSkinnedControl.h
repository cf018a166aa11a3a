// What every skinned control composes: its skin state (owned) and the route its window messages take.
//
// The route: a skin command goes to the control's command rows (by command code), whose handler may hand it
// on to the state's skin-command handling and then the inherited procedure; while skinned, every other
// message goes to the control's skinned rows, whose handler may hand it on to the state's common handling
// and then the inherited procedure; unskinned, to the unskinned rows, which hand it on to the inherited
// procedure only. A message without a row takes the hand-on path straight away. A row's handler decides
// what runs before and after the hand-on, and whether it runs at all, so a control's file holds only what
// differs from the common handling, as a table.
//
// Besides the route, the conventions the skinned controls share when painting: the print target, the
// "visible or designed" answer to WM_ERASEBKGND, the redraw switched off around inherited work, and the
// writers that store a changed value and invalidate the look.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/vcl/Controls.h"
#include "skin/core/sCommonData.h"

namespace skin {

// The rest of a message's route after a row: the common (or skin-command) handling, then the inherited
// window procedure, the latter only when the former did not handle the message.
using TsHandOn = std::function<void(vcl::TMessage& Message)>;

// One row of a control's message table: the message (or, in a command table, the skin command code) and
// the owner's handler.
template <class Owner> struct TsMessageRow {
    UINT Msg;
    void (Owner::*Handle)(vcl::TMessage& Message, const TsHandOn& HandOn);
};

class TsSkinnedControl {
public:
    // Owner: the control; Data: its skin state, made for it (kind code given).
    TsSkinnedControl(vcl::TControl* Owner, std::unique_ptr<TsCommonData> Data);
    ~TsSkinnedControl();
    TsSkinnedControl(const TsSkinnedControl&) = delete;
    TsSkinnedControl& operator=(const TsSkinnedControl&) = delete;

    TsCommonData& Data() const { return *data_; }
    vcl::TControl* Owner() const { return owner_; }
    bool Skinned() const { return data_->Skinned(); }

    // After construction and after loading: the cache's canvas takes Font, then the state's Loaded.
    void Loaded(vcl::TFont* Font);
    // The cache's canvas takes Font (when there is a cache).
    void TakeFont(vcl::TFont* Font);

    // ---- Routing ----

    // Routes Message as described above; Inherited is the owner's inherited window procedure.
    template <class C>
    void Route(C& Self, vcl::TMessage& Message, std::span<const TsMessageRow<C>> Commands,
               std::span<const TsMessageRow<C>> SkinnedRows, std::span<const TsMessageRow<C>> UnskinnedRows,
               const TsHandOn& Inherited);

    // ---- Paint conventions ----

    // DC is the one SCMD_SETPRINTDC named: painting goes there while printing.
    bool IsPrintTarget(HDC DC) const;
    bool Designing() const;
    bool VisibleOrDesigning() const;
    // The look is stale (the background changed); Repaint: then the window is painted at once.
    void MarkBgChanged() { data_->LookStale = true; }
    void Repaint();
    // The owner's window redrawn at once without erasing (nothing without a window).
    void RedrawNow();
    // Runs Work with the owner's window redraw switched off (WM_SETREDRAW) when the window exists and is
    // visible; redraw is switched on again afterwards.
    void WithRedrawOff(const std::function<void()>& Work);

    // Stores Value into Field when it differs and invalidates the look; true when it changed.
    template <class T> bool Store(T& Field, const T& Value) {
        if (Field == Value)
            return false;
        Field = Value;
        data_->Invalidate();
        return true;
    }

private:
    vcl::TControl* owner_;
    std::unique_ptr<TsCommonData> data_;
};

// ---- Routing (template part) ----

namespace detail {
template <class Owner>
const TsMessageRow<Owner>* FindRow(std::span<const TsMessageRow<Owner>> Rows, UINT Msg) {
    for (const TsMessageRow<Owner>& row : Rows)
        if (row.Msg == Msg)
            return &row;
    return nullptr;
}
bool IsSkinCommand(const vcl::TMessage& Message);
uint16_t CommandCodeOf(const vcl::TMessage& Message);
} // namespace detail

template <class C>
void TsSkinnedControl::Route(C& Self, vcl::TMessage& Message, std::span<const TsMessageRow<C>> Commands,
                             std::span<const TsMessageRow<C>> SkinnedRows,
                             std::span<const TsMessageRow<C>> UnskinnedRows, const TsHandOn& Inherited) {
    TsCommonData* data = data_.get();
    const TsMessageRow<C>* row = nullptr;
    TsHandOn handOn = Inherited;
    if (detail::IsSkinCommand(Message)) {
        row = detail::FindRow(Commands, detail::CommandCodeOf(Message));
        handOn = [data, &Inherited](vcl::TMessage& M) {
            if (!HandleSkinCommand(M, data))
                Inherited(M);
        };
    } else if (Skinned()) {
        row = detail::FindRow(SkinnedRows, Message.Msg);
        handOn = [data, &Inherited](vcl::TMessage& M) {
            if (!HandleCommonMessage(M, data))
                Inherited(M);
        };
    } else {
        row = detail::FindRow(UnskinnedRows, Message.Msg);
    }
    if (row)
        (Self.*(row->Handle))(Message, handOn);
    else
        handOn(Message);
}

} // namespace skin
