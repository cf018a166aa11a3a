/*
 * Paints a row of media buttons and keeps the sets that say which are visible, enabled and
 * coloured. The setters for these sets store the value and invalidate the control, and Paint then
 * works out the layout afresh from the visible set. One table of buttons supplies both the initial
 * sets and the order from left to right. The control also refers to a display window it does not
 * own, and forgets it when that window is removed.
 */
#include "platform/vcl/MPlayer.h"

namespace vcl {

namespace {
// The comma expression yields true, so the class is registered as a side effect of initializing
// this constant, during static initialization.
const bool g_registered = (RegisterClasses({TMediaPlayer::StaticClass()}), true);

constexpr TMPBtnType kButtons[] = {btPlay, btPause, btStop,   btNext, btPrev,
                                   btStep, btBack,  btRecord, btEject};

TButtonSet AllButtons() {
    TButtonSet s;
    for (TMPBtnType b : kButtons)
        s << b;
    return s;
}

// A small sign for each button, drawn in the text colour (grey when the button is disabled).
void DrawSign(TCanvas* C, TMPBtnType Button, const TRect& R, TColor Colour) {
    // Signs are drawn around the centre with fixed pixel sizes, so they do not grow with the
    // button.
    int cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2;
    C->Pen()->SetColor(Colour);
    C->Brush()->SetColor(Colour);
    C->Brush()->SetStyle(bsSolid);
    // The upright side stands at x and the tip lies 4 pixels away, to the right for dir 1 and to
    // the left for -1.
    auto triangle = [&](int x, int dir) {
        TPoint p[3] = {TPoint(x, cy - 4), TPoint(x, cy + 4), TPoint(x + 4 * dir, cy)};
        C->Polygon(p, 3);
    };
    switch (Button) {
    case btPlay:
        triangle(cx - 2, 1);
        break;
    case btPause:
        // FillRect leaves out the right and bottom edges, so each bar is 2 pixels wide and ends at
        // cy + 4, level with the triangles.
        C->FillRect(TRect(cx - 3, cy - 4, cx - 1, cy + 5));
        C->FillRect(TRect(cx + 1, cy - 4, cx + 3, cy + 5));
        break;
    case btStop:
        C->FillRect(TRect(cx - 3, cy - 3, cx + 4, cy + 4));
        break;
    case btNext:
        triangle(cx - 4, 1);
        C->FillRect(TRect(cx + 1, cy - 4, cx + 3, cy + 5));
        break;
    case btPrev:
        triangle(cx + 4, -1);
        C->FillRect(TRect(cx - 3, cy - 4, cx - 1, cy + 5));
        break;
    case btStep:
        triangle(cx - 4, 1);
        // The second triangle starts at cx, where the tip of the first ends.
        triangle(cx, 1);
        break;
    case btBack:
        triangle(cx + 4, -1);
        triangle(cx, -1);
        break;
    case btRecord:
        C->Ellipse(cx - 3, cy - 3, cx + 4, cy + 4);
        break;
    case btEject:
        C->FillRect(TRect(cx - 4, cy + 2, cx + 5, cy + 4));
        {
            TPoint p[3] = {TPoint(cx - 4, cy), TPoint(cx + 4, cy), TPoint(cx, cy - 4)};
            C->Polygon(p, 3);
        }
        break;
    }
}
} // namespace

void TMediaPlayer::DescribeClass(TClassBuilder<TMediaPlayer>& c) {
    c.Prop("AutoEnable", &TMediaPlayer::AutoEnable, &TMediaPlayer::SetAutoEnable)
        .Prop("AutoOpen", &TMediaPlayer::AutoOpen, &TMediaPlayer::SetAutoOpen)
        .Prop("AutoRewind", &TMediaPlayer::AutoRewind, &TMediaPlayer::SetAutoRewind)
        .Prop("ColoredButtons", &TMediaPlayer::ColoredButtons, &TMediaPlayer::SetColoredButtons)
        .Prop("DeviceType", &TMediaPlayer::DeviceType, &TMediaPlayer::SetDeviceType)
        .Prop("Display", &TMediaPlayer::Display, &TMediaPlayer::SetDisplay)
        .Prop("EnabledButtons", &TMediaPlayer::EnabledButtons, &TMediaPlayer::SetEnabledButtons)
        .Prop("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName)
        .Prop("Shareable", &TMediaPlayer::Shareable, &TMediaPlayer::SetShareable)
        .Prop("VisibleButtons", &TMediaPlayer::VisibleButtons, &TMediaPlayer::SetVisibleButtons)
        .Prop("OnNotify", &TMediaPlayer::OnNotify)
        .Prop("OnPostClick", &TMediaPlayer::OnPostClick);
}

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TCustomControl(AOwner) {
    // Paint must go on filling the whole client area, because csOpaque promises that nothing
    // behind the control shows through.
    controlStyle_ = TControlStyle{csOpaque};
    width_ = 253;
    height_ = 30;
    coloredButtons_ = AllButtons();
    enabledButtons_ = AllButtons();
    visibleButtons_ = AllButtons();
}

void TMediaPlayer::SetColoredButtons(TButtonSet Value) {
    coloredButtons_ = Value;
    Invalidate();
}

void TMediaPlayer::SetEnabledButtons(TButtonSet Value) {
    enabledButtons_ = Value;
    Invalidate();
}

void TMediaPlayer::SetVisibleButtons(TButtonSet Value) {
    visibleButtons_ = Value;
    Invalidate();
}

void TMediaPlayer::SetDisplay(TWinControl* Value) {
    if (Value == display_)
        return;
    display_ = Value;
    // Asks the window to report its removal, which Notification needs to clear the pointer. A
    // former display may still report, but it no longer equals display_ and is ignored.
    if (Value != nullptr)
        Value->FreeNotification(this);
}

void TMediaPlayer::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == display_)
        display_ = nullptr;
}

void TMediaPlayer::Paint() {
    TCanvas* c = Canvas();
    TRect all = ClientRect();
    c->Brush()->SetColor(clBtnFace);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(all);
    int count = 0;
    for (TMPBtnType b : kButtons)
        if (visibleButtons_.Contains(b))
            ++count;
    // Also keeps the division below from dividing by zero.
    if (count == 0)
        return;
    // Whole pixels only: the initial width of 253 with nine buttons gives 28 each, 252 in all, and
    // the last pixel keeps the background colour. Hidden buttons leave no gap, as x moves on only
    // after a drawn one.
    int w = all.Width() / count;
    int x = 0;
    for (TMPBtnType b : kButtons) {
        if (!visibleButtons_.Contains(b))
            continue;
        RECT r = {x, 0, x + w, all.bottom};
        DrawEdge(c->Handle(), &r, EDGE_RAISED, BF_RECT);
        // Disabled wins over coloured, so a button in both states is grey; among the coloured ones
        // only record is red.
        TColor sign = !enabledButtons_.Contains(b)  ? clGrayText
                      : coloredButtons_.Contains(b) ? (b == btRecord ? clRed : clGreen)
                                                    : clBtnText;
        DrawSign(c, b, TRect(r.left, r.top, r.right, r.bottom), sign);
        x += w;
    }
}

} // namespace vcl
