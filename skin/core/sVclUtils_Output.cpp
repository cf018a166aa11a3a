// The animation flag and seam of sVclUtils, the output window and the painting of a window tree into an
// image.
#include "skin/core/sVclUtils_Output.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "skin/core/sMessages.h"
#include "skin/render/acBackground.h"
#include "skin/render/acMaskPaint.h"

namespace skin {

bool AnimationRunning = false;

// Nested animations (a form shown inside a skin change) leave the flag as the outer one had it.
TAnimationRunningGuard::TAnimationRunningGuard() : previous_(AnimationRunning) {
    AnimationRunning = true;
}

TAnimationRunningGuard::~TAnimationRunningGuard() {
    AnimationRunning = previous_;
}

TFormAnimations& FormAnimations() {
    static TFormAnimations animations;
    return animations;
}

// ---------------------------------------------------------------------------------------------------------
// TOutputWindow

void TOutputWindow::DescribeClass(vcl::TClassBuilder<TOutputWindow>& c) {
    c.Message(WM_ERASEBKGND, &TOutputWindow::WMEraseBkgnd).Message(WM_NCPAINT, &TOutputWindow::WMNCPaint);
}

TOutputWindow::TOutputWindow(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {
    SetVisible(false);
    SetCaption("acOutputWindow");
    SetColor(vcl::TColor(0xFF00FF));
    SetTag(-98);
}

void TOutputWindow::CreateParams(vcl::TCreateParams& Params) {
    vcl::TCustomControl::CreateParams(Params);
    if (Parent() != nullptr)
        return;
    Params.Style = WS_POPUP;
    Params.WndParent = vcl::Application->Handle();
    auto* owner = dynamic_cast<vcl::TWinControl*>(Owner());
    if (owner != nullptr && owner->HandleAllocated() &&
        (GetWindowLongA(owner->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
        Params.ExStyle |= WS_EX_TOPMOST;
}

void TOutputWindow::WMEraseBkgnd(vcl::TMessage& Message) {
    Message.Result = 1;
}

void TOutputWindow::WMNCPaint(vcl::TMessage&) {}

// ---------------------------------------------------------------------------------------------------------
// PaintChildFormsTo

namespace {

// The device context's state as it was before one window's painting.
class TSavedDC {
public:
    explicit TSavedDC(HDC DC) : dc_(DC), saved_(SaveDC(DC)) {}
    ~TSavedDC() { RestoreDC(dc_, saved_); }
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;

private:
    HDC dc_;
    int saved_;
};

void MoveOrigin(HDC DC, int32_t DX, int32_t DY) {
    POINT origin{0, 0};
    GetWindowOrgEx(DC, &origin);
    SetWindowOrgEx(DC, origin.x - DX, origin.y - DY, nullptr);
}

bool HasBorderWindow(vcl::TComponent* Provider) {
    const auto& hasBorder = FormAnimations().HasBorderWindow;
    return Provider != nullptr && hasBorder && hasBorder(Provider);
}

vcl::TPoint BorderClientOffset(vcl::TComponent* Provider) {
    const auto& offset = FormAnimations().BorderClientOffset;
    return offset ? offset(Provider) : vcl::TPoint(0, 0);
}

// A form placed in a parent and hidden has no look of its own yet.
bool IsHiddenEmbeddedForm(vcl::TWinControl* Control, vcl::TComponent* Provider) {
    return Provider == nullptr && dynamic_cast<vcl::TCustomForm*>(Control) != nullptr &&
           Control->Parent() != nullptr && !Control->Visible();
}

void PaintParentBackground(vcl::TBitmap* Image, vcl::TWinControl* Form, int32_t X, int32_t Y) {
    TParentBgRequest request;
    request.OffsetX = Form->Left();
    request.OffsetY = Form->Top();
    request.ClipRect = vcl::TRect(0, 0, Form->Width(), Form->Height());
    RequestCtrlBackground(request, Form->Parent(), false);
    HDC dc = Image->Canvas()->Handle();
    if (request.AnswerKind == 2 && request.Bitmap != nullptr) {
        BitBlt(dc, X, Y, Form->Width(), Form->Height(), request.Bitmap->Canvas()->Handle(), request.OffsetX,
               request.OffsetY, SRCCOPY);
        return;
    }
    HBRUSH brush = CreateSolidBrush(vcl::ColorToRGB(vcl::TColor(request.Color)));
    RECT r{X, Y, X + Form->Width(), Y + Form->Height()};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The window alone, its frame included; a skinned one paints from its own cache.
void PaintWindowItself(HDC DC, vcl::TWinControl* Control, int32_t X, int32_t Y) {
    HWND wnd = Control->Handle();
    if (SendSkinCommand(wnd, SCMD_ISSKINNED) != 1) {
        Control->PaintTo(DC, X, Y);
        return;
    }
    TSavedDC saved(DC);
    MoveOrigin(DC, X, Y);
    SendSkinCommand(wnd, SCMD_SETPRINTDC, reinterpret_cast<LPARAM>(DC));
    SendMessageA(wnd, WM_PRINT, reinterpret_cast<WPARAM>(DC), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    SendSkinCommand(wnd, SCMD_SETPRINTDC, 0);
}

// Children sit in the parent's client area, which the frame, caption and border band move inside its
// window.
void PaintChildren(vcl::TBitmap* Image, vcl::TWinControl* Control, int32_t X, int32_t Y) {
    const vcl::TRect client = ClientRectInWindow(Control->Handle());
    for (int i = 0; i < Control->ControlCount(); ++i) {
        auto* child = dynamic_cast<vcl::TWinControl*>(Control->Controls(i));
        if (child != nullptr && child->Visible())
            PaintChildFormsTo(Image, child, X + client.left + child->Left(), Y + client.top + child->Top(),
                              nullptr);
    }
}

} // namespace

void PaintChildFormsTo(vcl::TBitmap* Image, vcl::TWinControl* Control, int32_t X, int32_t Y,
                       vcl::TComponent* Provider) {
    if (Image == nullptr || Control == nullptr)
        return;
    if (IsHiddenEmbeddedForm(Control, Provider)) {
        PaintParentBackground(Image, Control, X, Y);
        return;
    }
    const bool borderWindow = HasBorderWindow(Provider);
    {
        HDC dc = Image->Canvas()->Handle();
        TSavedDC saved(dc);
        if (!borderWindow)
            IntersectClipRect(dc, X, Y, X + Control->Width(), Y + Control->Height());
        PaintWindowItself(dc, Control, X, Y);
        PaintChildren(Image, Control, X, Y);
    }
    if (borderWindow) {
        // The border window shows the image as it is: the form's own pixels must be opaque.
        vcl::TRect client = Control->ClientRect();
        const vcl::TPoint offset = BorderClientOffset(Provider);
        client.Offset(offset.x, offset.y);
        SetRectAlpha(Image, client, 255, false);
    }
}

} // namespace skin
