// The window the animations draw into, and the painting of a window tree into an animation image.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"
#include "skin/core/sVclUtils.h"

namespace vcl {
class TBitmap;
}

namespace skin {

// Made invisible, with the key colour and Tag -98; without a parent a pop-up owned by the application
// window, topmost when its owner is. It erases nothing and has no frame to paint: whoever shows it draws
// all of it.
class TOutputWindow : public vcl::TCustomControl {
    VCL_CLASS(TOutputWindow, vcl::TCustomControl)
public:
    explicit TOutputWindow(vcl::TComponent* AOwner);

protected:
    void CreateParams(vcl::TCreateParams& Params) override;

private:
    static void DescribeClass(vcl::TClassBuilder<TOutputWindow>& c);
    void WMEraseBkgnd(vcl::TMessage& Message);
    void WMNCPaint(vcl::TMessage& Message);
};

// Paints Control as it looks, with its visible windowed children, into Image with the control's window
// origin at (X, Y). Skinned windows print themselves (WM_PRINT inside SCMD_SETPRINTDC), others paint
// through PaintTo. Provider is the form's provider, or nullptr: then a hidden form embedded in a parent
// shows the parent's background instead. Only a provider with an extended-border window lets the painting
// leave the control's rectangle; its client area then gets alpha 255.
void PaintChildFormsTo(vcl::TBitmap* Image, vcl::TWinControl* Control, int32_t X, int32_t Y,
                       vcl::TComponent* Provider);

} // namespace skin
