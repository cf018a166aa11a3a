#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/vcl/Jpeg.h"
#include "platform/win32/gdi/gdi_image.h"
#include "platform/win32/user/user.h"

namespace vcl {

namespace {

const std::vector<TIdentMapEntry>& ColorIdents() {
    static const std::vector<TIdentMapEntry> map = {
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clMoneyGreen, "clMoneyGreen"},
        {clSkyBlue, "clSkyBlue"},
        {clCream, "clCream"},
        {clMedGray, "clMedGray"},
        {clActiveBorder, "clActiveBorder"},
        {clActiveCaption, "clActiveCaption"},
        {clAppWorkSpace, "clAppWorkSpace"},
        {clBackground, "clBackground"},
        {clBtnFace, "clBtnFace"},
        {clBtnHighlight, "clBtnHighlight"},
        {clBtnShadow, "clBtnShadow"},
        {clBtnText, "clBtnText"},
        {clCaptionText, "clCaptionText"},
        {clDefault, "clDefault"},
        {clGradientActiveCaption, "clGradientActiveCaption"},
        {clGradientInactiveCaption, "clGradientInactiveCaption"},
        {clGrayText, "clGrayText"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clHotLight, "clHotLight"},
        {clInactiveBorder, "clInactiveBorder"},
        {clInactiveCaption, "clInactiveCaption"},
        {clInactiveCaptionText, "clInactiveCaptionText"},
        {clInfoBk, "clInfoBk"},
        {clInfoText, "clInfoText"},
        {clMenu, "clMenu"},
        {clMenuBar, "clMenuBar"},
        {clMenuHighlight, "clMenuHighlight"},
        {clMenuText, "clMenuText"},
        {clNone, "clNone"},
        {clScrollBar, "clScrollBar"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {cl3DLight, "cl3DLight"},
        {clWindow, "clWindow"},
        {clWindowFrame, "clWindowFrame"},
        {clWindowText, "clWindowText"},
    };
    return map;
}

// Rounds half away from zero, as the system's MulDiv does.
int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    int64_t p = int64_t(a) * b;
    int64_t q = p / c;
    int64_t r = p % c;
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -int64_t(c) : int64_t(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return int(q);
}

HGDIOBJ StockPen() {
    return GetStockObject(BLACK_PEN);
}
HGDIOBJ StockBrush() {
    return GetStockObject(NULL_BRUSH);
}
HGDIOBJ StockFont() {
    return GetStockObject(SYSTEM_FONT);
}

// A memory device context holding one bitmap for the length of a scope.
class ScopedMemDC {
public:
    explicit ScopedMemDC(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_ && bitmap)
            old_ = SelectObject(dc_, bitmap);
    }
    ~ScopedMemDC() {
        if (dc_) {
            if (old_)
                SelectObject(dc_, old_);
            DeleteDC(dc_);
        }
    }
    ScopedMemDC(const ScopedMemDC&) = delete;
    ScopedMemDC& operator=(const ScopedMemDC&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Colours

const TTypeInfo* VclTypeInfo(TColor*) {
    static const TTypeInfo info = detail::MakeIntegerInfo("TColor", INT32_MIN, INT32_MAX, ColorIdents());
    return &info;
}

int32_t ColorToRGB(TColor Color) {
    if (int32_t(Color) < 0)
        return int32_t(GetSysColor(int(uint32_t(Color) & 0xFF)));
    return int32_t(Color);
}

bool ColorToIdent(int32_t Color, AnsiString& Ident) {
    return IntToIdent(Color, Ident, ColorIdents());
}

bool IdentToColor(std::string_view Ident, int32_t& Color) {
    return IdentToInt(Ident, Color, ColorIdents());
}

TColor StringToColor(std::string_view S) {
    int32_t value = 0;
    if (IdentToColor(S, value))
        return TColor(value);
    std::string_view digits = S;
    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    int base = 10;
    if (!digits.empty() && digits.front() == '$') {
        base = 16;
        digits.remove_prefix(1);
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty() || digits.size() > 10)
        throw EConvertError("'" + AnsiString(S) + "' is not a valid integer value");
    int64_t v = 0;
    for (char c : digits) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
        if (d >= base)
            throw EConvertError("'" + AnsiString(S) + "' is not a valid integer value");
        v = v * base + d;
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > int64_t(UINT32_MAX))
        throw EConvertError("'" + AnsiString(S) + "' is not a valid integer value");
    return TColor(int32_t(uint32_t(v)));
}

AnsiString ColorToString(TColor Color) {
    AnsiString ident;
    if (ColorToIdent(Color, ident))
        return ident;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", unsigned(uint32_t(Color)));
    return buf;
}

const TTypeInfo* VclTypeInfo(TFontCharset*) {
    static const TTypeInfo info = detail::MakeIntegerInfo("TFontCharset", 0, 255,
                                                          {{0, "ANSI_CHARSET"},
                                                           {1, "DEFAULT_CHARSET"},
                                                           {2, "SYMBOL_CHARSET"},
                                                           {77, "MAC_CHARSET"},
                                                           {128, "SHIFTJIS_CHARSET"},
                                                           {129, "HANGEUL_CHARSET"},
                                                           {130, "JOHAB_CHARSET"},
                                                           {134, "GB2312_CHARSET"},
                                                           {136, "CHINESEBIG5_CHARSET"},
                                                           {161, "GREEK_CHARSET"},
                                                           {162, "TURKISH_CHARSET"},
                                                           {163, "VIETNAMESE_CHARSET"},
                                                           {177, "HEBREW_CHARSET"},
                                                           {178, "ARABIC_CHARSET"},
                                                           {186, "BALTIC_CHARSET"},
                                                           {204, "RUSSIAN_CHARSET"},
                                                           {222, "THAI_CHARSET"},
                                                           {238, "EASTEUROPE_CHARSET"},
                                                           {255, "OEM_CHARSET"}});
    return &info;
}

const TTypeInfo* VclTypeInfo(TCopyMode*) {
    static const TTypeInfo info = detail::MakeIntegerInfo("TCopyMode", INT32_MIN, INT32_MAX,
                                                          {{cmBlackness, "cmBlackness"},
                                                           {cmDstInvert, "cmDstInvert"},
                                                           {cmMergeCopy, "cmMergeCopy"},
                                                           {cmMergePaint, "cmMergePaint"},
                                                           {cmNotSrcCopy, "cmNotSrcCopy"},
                                                           {cmNotSrcErase, "cmNotSrcErase"},
                                                           {cmPatCopy, "cmPatCopy"},
                                                           {cmPatInvert, "cmPatInvert"},
                                                           {cmPatPaint, "cmPatPaint"},
                                                           {cmSrcAnd, "cmSrcAnd"},
                                                           {cmSrcCopy, "cmSrcCopy"},
                                                           {cmSrcErase, "cmSrcErase"},
                                                           {cmSrcInvert, "cmSrcInvert"},
                                                           {cmSrcPaint, "cmSrcPaint"},
                                                           {cmWhiteness, "cmWhiteness"}});
    return &info;
}

// ---------------------------------------------------------------------------------------------------------
// Graphics objects

void TGraphicsObject::Changed() {
    if (OnChange)
        OnChange(this);
}

void TFont::DescribeClass(TClassBuilder<TFont>& c) {
    c.Prop("Charset", &TFont::Charset, &TFont::SetCharset)
        .Prop("Color", &TFont::Color, &TFont::SetColor)
        .Prop("Height", &TFont::Height, &TFont::SetHeight)
        .Prop("Name", &TFont::Name, &TFont::SetName)
        .Prop("Pitch", &TFont::Pitch, &TFont::SetPitch)
        .Prop("Size", &TFont::Size, &TFont::SetSize)
        .Prop("Style", &TFont::Style, &TFont::SetStyle);
}

TFont::TFont()
    : name_("MS Sans Serif"), height_(-MulDiv(8, ScreenPixelsPerInch, 72)), charset_(TFontCharset(1)) {}

TFont::~TFont() {
    FreeHandle();
}

void TFont::FreeHandle() {
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
}

void TFont::Changed() {
    FreeHandle();
    TGraphicsObject::Changed();
}

LOGFONTA TFont::LogFont() const {
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic) ? 1 : 0;
    lf.lfUnderline = style_.Contains(fsUnderline) ? 1 : 0;
    lf.lfStrikeOut = style_.Contains(fsStrikeOut) ? 1 : 0;
    lf.lfCharSet = BYTE(charset_);
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = pitch_ == fpFixed      ? FIXED_PITCH
                          : pitch_ == fpVariable ? VARIABLE_PITCH
                                                 : DEFAULT_PITCH;
    std::strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    return lf;
}

HFONT TFont::Handle() {
    if (!handle_) {
        LOGFONTA lf = LogFont();
        handle_ = CreateFontIndirectA(&lf);
    }
    return handle_;
}

void TFont::SetHandle(HFONT Value) {
    LOGFONTA lf{};
    if (Value == nullptr || GetObjectA(Value, sizeof lf, &lf) == 0)
        return;
    height_ = lf.lfHeight;
    TFontStyles s;
    if (lf.lfWeight >= FW_BOLD)
        s << fsBold;
    if (lf.lfItalic)
        s << fsItalic;
    if (lf.lfUnderline)
        s << fsUnderline;
    if (lf.lfStrikeOut)
        s << fsStrikeOut;
    style_ = s;
    charset_ = TFontCharset(lf.lfCharSet);
    name_ = AnsiString(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    int pitch = lf.lfPitchAndFamily & 3;
    pitch_ = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
    Changed();
}

void TFont::SetName(const AnsiString& Value) {
    if (Value.empty() || Value == name_)
        return;
    name_ = Value;
    Changed();
}

int TFont::Size() const {
    return -MulDiv(height_, 72, ScreenPixelsPerInch);
}

void TFont::SetSize(int Value) {
    SetHeight(-MulDiv(Value, ScreenPixelsPerInch, 72));
}

void TFont::SetHeight(int Value) {
    if (Value == height_)
        return;
    height_ = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value == style_)
        return;
    style_ = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (Value == color_)
        return;
    color_ = Value;
    // The colour is not part of the handle; the handle stays.
    TGraphicsObject::Changed();
}

void TFont::SetCharset(TFontCharset Value) {
    if (Value == charset_)
        return;
    charset_ = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value) {
    if (Value == pitch_)
        return;
    pitch_ = Value;
    Changed();
}

void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        if (f == this)
            return;
        bool same = name_ == f->name_ && height_ == f->height_ && style_ == f->style_ &&
                    color_ == f->color_ && charset_ == f->charset_ && pitch_ == f->pitch_;
        name_ = f->name_;
        height_ = f->height_;
        style_ = f->style_;
        color_ = f->color_;
        charset_ = f->charset_;
        pitch_ = f->pitch_;
        if (!same)
            Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TPen::DescribeClass(TClassBuilder<TPen>& c) {
    c.Prop("Color", &TPen::Color, &TPen::SetColor)
        .Prop("Mode", &TPen::Mode, &TPen::SetMode)
        .Prop("Style", &TPen::Style, &TPen::SetStyle)
        .Prop("Width", &TPen::Width, &TPen::SetWidth);
}

TPen::~TPen() {
    FreeHandle();
}

void TPen::FreeHandle() {
    if (handle_) {
        DeleteObject(handle_);
        handle_ = nullptr;
    }
}

void TPen::Changed() {
    FreeHandle();
    TGraphicsObject::Changed();
}

HPEN TPen::Handle() {
    if (!handle_) {
        static const int styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                     PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        handle_ = CreatePen(styles[style_], width_, COLORREF(ColorToRGB(color_)));
    }
    return handle_;
}

void TPen::SetHandle(HPEN Value) {
    LOGPEN lp{};
    if (Value == nullptr || GetObjectA(Value, sizeof lp, &lp) == 0)
        return;
    width_ = lp.lopnWidth.x;
    color_ = TColor(lp.lopnColor);
    switch (lp.lopnStyle & PS_STYLE_MASK) {
    case PS_DASH:
        style_ = psDash;
        break;
    case PS_DOT:
        style_ = psDot;
        break;
    case PS_DASHDOT:
        style_ = psDashDot;
        break;
    case PS_DASHDOTDOT:
        style_ = psDashDotDot;
        break;
    case PS_NULL:
        style_ = psClear;
        break;
    case PS_INSIDEFRAME:
        style_ = psInsideFrame;
        break;
    default:
        style_ = psSolid;
    }
    Changed();
}

void TPen::SetColor(TColor Value) {
    if (Value == color_)
        return;
    color_ = Value;
    Changed();
}

void TPen::SetWidth(int Value) {
    if (Value < 0 || Value == width_)
        return;
    width_ = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == style_)
        return;
    style_ = Value;
    Changed();
}

void TPen::SetMode(TPenMode Value) {
    if (Value == mode_)
        return;
    mode_ = Value;
    // The mode is a property of the device context, not of the pen handle.
    TGraphicsObject::Changed();
}

void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        if (p == this)
            return;
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        mode_ = p->mode_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TBrush::DescribeClass(TClassBuilder<TBrush>& c) {
    c.Prop("Color", &TBrush::Color, &TBrush::SetColor).Prop("Style", &TBrush::Style, &TBrush::SetStyle);
}

TBrush::~TBrush() {
    FreeHandle();
}

void TBrush::FreeHandle() {
    if (handle_) {
        if (handle_ != StockBrush())
            DeleteObject(handle_);
        handle_ = nullptr;
    }
}

void TBrush::Changed() {
    FreeHandle();
    TGraphicsObject::Changed();
}

HBRUSH TBrush::Handle() {
    if (!handle_) {
        if (bitmap_ && !bitmap_->Empty()) {
            handle_ = CreatePatternBrush(bitmap_->Handle());
        } else if (style_ == bsSolid) {
            handle_ = CreateSolidBrush(COLORREF(ColorToRGB(color_)));
        } else if (style_ == bsClear) {
            handle_ = static_cast<HBRUSH>(StockBrush());
        } else {
            LOGBRUSH lb{BS_HATCHED, COLORREF(ColorToRGB(color_)), ULONG_PTR(int(style_) - int(bsHorizontal))};
            handle_ = CreateBrushIndirect(&lb);
        }
    }
    return handle_;
}

void TBrush::SetHandle(HBRUSH Value) {
    LOGBRUSH lb{};
    if (Value == nullptr || GetObjectA(Value, sizeof lb, &lb) == 0)
        return;
    color_ = TColor(lb.lbColor);
    if (lb.lbStyle == BS_NULL)
        style_ = bsClear;
    else if (lb.lbStyle == BS_HATCHED && lb.lbHatch <= 5)
        style_ = TBrushStyle(int(bsHorizontal) + int(lb.lbHatch));
    else
        style_ = bsSolid;
    Changed();
}

void TBrush::SetColor(TColor Value) {
    if (Value == color_ && style_ != bsClear)
        return;
    color_ = Value;
    if (style_ == bsClear)
        style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == style_)
        return;
    style_ = Value;
    Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
    if (Value == bitmap_)
        return;
    bitmap_ = Value;
    Changed();
}

void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        if (b == this)
            return;
        color_ = b->color_;
        style_ = b->style_;
        bitmap_ = b->bitmap_;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// ---------------------------------------------------------------------------------------------------------
// Canvas

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    font_->OnChange = [this](TObject*) {
        if (state_ & FontValid) {
            state_ &= ~FontValid;
            if (handle_)
                SelectObject(handle_, StockFont());
        }
    };
    pen_->OnChange = [this](TObject*) {
        if (state_ & PenValid) {
            state_ &= ~PenValid;
            if (handle_)
                SelectObject(handle_, StockPen());
        }
    };
    brush_->OnChange = [this](TObject*) {
        if (state_ & BrushValid) {
            state_ &= ~BrushValid;
            if (handle_)
                SelectObject(handle_, StockBrush());
        }
    };
}

TCanvas::~TCanvas() {
    SetHandle(nullptr);
}

HDC TCanvas::Handle() {
    // The font, pen and brush are selected as well, so that a caller's own GDI calls draw with them.
    RequiredState(HandleValid | FontValid | PenValid | BrushValid);
    return handle_;
}

void TCanvas::SetHandle(HDC Value) {
    if (handle_ == Value)
        return;
    if (handle_)
        DeselectHandles();
    handle_ = Value;
    state_ = Value ? unsigned(HandleValid) : 0u;
}

void TCanvas::DeselectHandles() {
    if (handle_ && (state_ & (FontValid | PenValid | BrushValid))) {
        SelectObject(handle_, StockPen());
        SelectObject(handle_, StockBrush());
        SelectObject(handle_, StockFont());
    }
    state_ &= ~(FontValid | PenValid | BrushValid);
}

void TCanvas::Lock() {
    lock_.lock();
    ++lockCount_;
}

void TCanvas::Unlock() {
    --lockCount_;
    lock_.unlock();
}

bool TCanvas::TryLock() {
    if (!lock_.try_lock())
        return false;
    ++lockCount_;
    return true;
}

void TCanvas::CreateHandle() {}

void TCanvas::RequiredState(unsigned State) {
    unsigned needed = State & ~state_;
    if (needed == 0)
        return;
    if (needed & HandleValid) {
        CreateHandle();
        if (!handle_)
            throw EInvalidOperation("Canvas does not allow drawing");
    }
    if (needed & FontValid)
        SelectFont();
    if (needed & PenValid)
        SelectPen();
    if (needed & BrushValid)
        SelectBrush();
    state_ |= needed;
}

void TCanvas::SelectFont() {
    SelectObject(handle_, font_->Handle());
    SetTextColor(handle_, COLORREF(ColorToRGB(font_->Color())));
}

void TCanvas::SelectPen() {
    static const int modes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    SelectObject(handle_, pen_->Handle());
    SetROP2(handle_, modes[pen_->Mode()]);
}

void TCanvas::SelectBrush() {
    SelectObject(handle_, brush_->Handle());
    if (brush_->Style() == bsSolid) {
        SetBkColor(handle_, COLORREF(ColorToRGB(brush_->Color())));
        SetBkMode(handle_, OPAQUE);
    } else {
        // Hatches are drawn over a transparent background.
        SetBkColor(handle_, ~COLORREF(ColorToRGB(brush_->Color())) & 0xFFFFFF);
        SetBkMode(handle_, TRANSPARENT);
    }
}

void TCanvas::Refresh() {
    DeselectHandles();
}

void TCanvas::Changing() {
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange)
        OnChange(this);
}

TPoint TCanvas::PenPos() {
    RequiredState(HandleValid);
    POINT p{0, 0};
    GetCurrentPositionEx(handle_, &p);
    return p;
}

TColor TCanvas::Pixels(int X, int Y) {
    RequiredState(HandleValid);
    return TColor(int32_t(GetPixel(handle_, X, Y)));
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
    Changing();
    RequiredState(HandleValid | PenValid);
    ::SetPixel(handle_, X, Y, COLORREF(ColorToRGB(Value)));
    Changed();
}

TRect TCanvas::ClipRect() {
    RequiredState(HandleValid);
    RECT r{0, 0, 0, 0};
    GetClipBox(handle_, &r);
    return r;
}

void TCanvas::MoveTo(int X, int Y) {
    RequiredState(HandleValid);
    MoveToEx(handle_, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::LineTo(handle_, X, Y);
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState(HandleValid | BrushValid | PenValid);
    ::Rectangle(handle_, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    Changing();
    RequiredState(HandleValid | BrushValid | PenValid);
    ::RoundRect(handle_, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState(HandleValid | BrushValid | PenValid);
    ::Ellipse(handle_, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::Arc(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::Chord(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::Pie(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
    if (Points == nullptr || Count <= 0)
        return;
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::Polygon(handle_, Points, Count);
    Changed();
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
    if (Points == nullptr || Count <= 0)
        return;
    Changing();
    RequiredState(HandleValid | PenValid | BrushValid);
    ::Polyline(handle_, Points, Count);
    Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
    Changing();
    RequiredState(HandleValid | BrushValid);
    ::FillRect(handle_, &Rect, brush_->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
    Changing();
    RequiredState(HandleValid | BrushValid);
    ::FrameRect(handle_, &Rect, brush_->Handle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
    Changing();
    RequiredState(HandleValid | BrushValid);
    ::DrawFocusRect(handle_, &Rect);
    Changed();
}

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
    Changing();
    RequiredState(HandleValid | FontValid | BrushValid);
    ExtTextOutA(handle_, X, Y, UINT(textFlags_), nullptr, Text.data(), UINT(Text.size()), nullptr);
    SIZE s{0, 0};
    GetTextExtentPoint32A(handle_, Text.data(), int(Text.size()), &s);
    MoveToEx(handle_, X + s.cx, Y, nullptr);
    Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text) {
    Changing();
    RequiredState(HandleValid | FontValid | BrushValid);
    UINT options = ETO_CLIPPED | UINT(textFlags_);
    if (brush_->Style() != bsClear)
        options |= ETO_OPAQUE;
    ExtTextOutA(handle_, X, Y, options, &Rect, Text.data(), UINT(Text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
    RequiredState(HandleValid | FontValid);
    SIZE s{0, 0};
    GetTextExtentPoint32A(handle_, Text.data(), int(Text.size()), &s);
    return s;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (Graphic == nullptr || Graphic->Empty())
        return;
    StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (Graphic == nullptr || Graphic->Empty())
        return;
    Changing();
    RequiredState(HandleValid);
    SetBkColor(handle_, COLORREF(ColorToRGB(brush_->Color())));
    SetTextColor(handle_, COLORREF(ColorToRGB(font_->Color())));
    Graphic->Draw(this, Rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    if (Canvas == nullptr)
        return;
    Changing();
    RequiredState(HandleValid | FontValid | BrushValid);
    Canvas->RequiredState(HandleValid | BrushValid);
    StretchBlt(handle_, Dest.left, Dest.top, Dest.Width(), Dest.Height(), Canvas->handle_, Source.left,
               Source.top, Source.Width(), Source.Height(), DWORD(copyMode_));
    Changed();
}

// ---------------------------------------------------------------------------------------------------------
// TGraphic

void TGraphic::SetSize(int AWidth, int AHeight) {
    SetWidth(AWidth);
    SetHeight(AHeight);
}

void TGraphic::SetTransparent(bool Value) {
    if (Value == transparent_)
        return;
    transparent_ = Value;
    Changed(this);
}

void TGraphic::SetModified(bool Value) {
    if (Value)
        Changed(this);
    else
        modified_ = false;
}

void TGraphic::Changed(TObject*) {
    modified_ = true;
    if (OnChange)
        OnChange(this);
}

void TGraphic::LoadFromFile(const AnsiString& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const AnsiString& FileName) {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(stream);
}

void TGraphic::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, !Empty());
}

void TGraphic::ReadData(TStream& Stream) {
    LoadFromStream(Stream);
}

void TGraphic::WriteData(TStream& Stream) {
    SaveToStream(Stream);
}

// ---------------------------------------------------------------------------------------------------------
// TBitmap

namespace {

int BitsOf(TPixelFormat f) {
    switch (f) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
        return 16;
    case pf24bit:
        return 24;
    case pf32bit:
    case pfDevice:
    case pfCustom:
        return 32;
    }
    return 32;
}

TPixelFormat FormatOf(int bits) {
    switch (bits) {
    case 1:
        return pf1bit;
    case 4:
        return pf4bit;
    case 8:
        return pf8bit;
    case 16:
        return pf16bit;
    case 24:
        return pf24bit;
    default:
        return pf32bit;
    }
}

int StrideOf(int width, int bits) {
    return ((width * bits + 31) / 32) * 4;
}

// The colour tables new palette bitmaps get: black and white; the sixteen standard colours; those
// sixteen, a 6x6x6 colour cube and a grey ramp.
std::vector<RGBQUAD> DefaultTable(int bits) {
    static const uint8_t vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                       {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<RGBQUAD> t;
    auto add = [&](int r, int g, int b) { t.push_back(RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0}); };
    if (bits == 1) {
        add(0, 0, 0);
        add(255, 255, 255);
    } else if (bits == 4 || bits == 8) {
        for (auto& c : vga)
            add(c[0], c[1], c[2]);
        if (bits == 8) {
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b)
                        add(r * 51, g * 51, b * 51);
            for (int i = 0; t.size() < 256; ++i)
                add(8 + i * 10, 8 + i * 10, 8 + i * 10);
        }
    }
    return t;
}

// A bottom-up section; `table` gives the colours of palette formats.
HBITMAP NewSection(int width, int height, int bits, const std::vector<RGBQUAD>& table, void** pixels) {
    std::vector<uint8_t> buffer(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(buffer.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(bits);
    info->bmiHeader.biCompression = BI_RGB;
    if (bits <= 8) {
        size_t n = std::min<size_t>(table.size(), size_t(1) << bits);
        info->bmiHeader.biClrUsed = DWORD(n);
        std::memcpy(info->bmiColors, table.data(), n * sizeof(RGBQUAD));
    }
    void* dummy = nullptr;
    return CreateDIBSection(nullptr, info, DIB_RGB_COLORS, pixels ? pixels : &dummy, nullptr, 0);
}

// The colour table of a palette bitmap.
std::vector<RGBQUAD> TableOf(HBITMAP bitmap, int bits) {
    std::vector<RGBQUAD> table;
    if (bits > 8 || !bitmap)
        return table;
    table.resize(size_t(1) << bits);
    ScopedMemDC dc(bitmap);
    UINT n = GetDIBColorTable(dc.dc(), 0, UINT(table.size()), table.data());
    table.resize(n);
    return table;
}

// ---- BMP reading ----

[[noreturn]] void InvalidBitmap() {
    throw EInvalidGraphic("Bitmap image is not valid");
}

uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct DecodedBmp {
    int width = 0, height = 0, bits = 0;
    std::vector<RGBQUAD> table;
    std::vector<uint8_t> rows; // bottom-up, rows of StrideOf(width, bits) bytes
};

int MaskShift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}
int MaskBits(uint32_t mask) {
    mask >>= MaskShift(mask);
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}
uint8_t Extract(uint32_t v, uint32_t mask) {
    if (mask == 0)
        return 0;
    int n = MaskBits(mask);
    uint32_t c = (v & mask) >> MaskShift(mask);
    if (n >= 8)
        return uint8_t(c >> (n - 8));
    // Widen by repeating the top bits.
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << n) | c;
        filled += n;
    }
    return uint8_t(out >> (filled - 8));
}

// Decodes the pixel data of an RLE-compressed image into bottom-up rows; coordinates outside the image are
// ignored and a truncated stream ends the image.
void DecodeRle(const uint8_t* p, size_t n, DecodedBmp& out, bool four) {
    int stride = StrideOf(out.width, out.bits);
    int x = 0, y = 0; // y counts rows from the bottom
    auto put = [&](int value) {
        if (x < out.width && y < out.height) {
            uint8_t* row = out.rows.data() + size_t(y) * size_t(stride);
            if (four) {
                uint8_t& b = row[x / 2];
                b = x % 2 ? uint8_t((b & 0xF0) | (value & 15)) : uint8_t((b & 0x0F) | ((value & 15) << 4));
            } else {
                row[x] = uint8_t(value);
            }
        }
        ++x;
    };
    size_t i = 0;
    while (i + 1 < n) {
        int count = p[i], value = p[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(four ? (k % 2 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta
            if (i + 1 >= n)
                return;
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else { // absolute run of `value` pixels, padded to a word
            int bytes = four ? (value + 1) / 2 : value;
            if (i + size_t(bytes) > n)
                return;
            for (int k = 0; k < value; ++k)
                put(four ? (k % 2 ? p[i + k / 2] & 15 : p[i + k / 2] >> 4) : p[i + k]);
            i += size_t(bytes);
            if (bytes & 1)
                ++i;
        }
        if (y >= out.height)
            return;
    }
}

// Parses a BMP: a file (with "BM" header) or, when `packed`, a bitmap without its file header.
DecodedBmp DecodeBmp(const uint8_t* data, size_t size, bool packed) {
    size_t base = 0;
    size_t offBits = 0;
    if (!packed) {
        if (size < 14 || data[0] != 'B' || data[1] != 'M')
            InvalidBitmap();
        offBits = Get32(data + 10);
        base = 14;
    }
    if (size < base + 4)
        InvalidBitmap();
    const uint8_t* h = data + base;
    uint32_t headerSize = Get32(h);
    DecodedBmp out;
    int64_t width, height;
    int planes, bits;
    uint32_t compression = BI_RGB;
    uint32_t clrUsed = 0;
    uint32_t masks[3] = {0, 0, 0};
    bool haveMasks = false;
    size_t tableEntry = 4;
    if (headerSize == 12) {
        if (size < base + 12)
            InvalidBitmap();
        width = Get16(h + 4);
        height = int16_t(Get16(h + 6));
        planes = Get16(h + 8);
        bits = Get16(h + 10);
        tableEntry = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
               headerSize == 108 || headerSize == 124) {
        if (size < base + headerSize)
            InvalidBitmap();
        width = int32_t(Get32(h + 4));
        height = int32_t(Get32(h + 8));
        planes = Get16(h + 12);
        bits = Get16(h + 14);
        compression = Get32(h + 16);
        clrUsed = Get32(h + 32);
        if (headerSize >= 52) {
            masks[0] = Get32(h + 40);
            masks[1] = Get32(h + 44);
            masks[2] = Get32(h + 48);
            haveMasks = true;
        }
    } else {
        InvalidBitmap();
    }
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (planes != 1 || width <= 0 || height <= 0 || width > 32768 || height > 32768 ||
        width * height > (int64_t(1) << 26))
        InvalidBitmap();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        InvalidBitmap();
    bool rle = false;
    if (compression == BI_RLE8 || compression == BI_RLE4) {
        if (topDown || bits != (compression == BI_RLE8 ? 8 : 4))
            InvalidBitmap();
        rle = true;
    } else if (compression == BI_BITFIELDS) {
        if (bits != 16 && bits != 32)
            InvalidBitmap();
        if (!haveMasks) {
            if (size < base + headerSize + 12)
                InvalidBitmap();
            const uint8_t* m = h + headerSize;
            masks[0] = Get32(m);
            masks[1] = Get32(m + 4);
            masks[2] = Get32(m + 8);
            headerSize += 12;
        }
    } else if (compression != BI_RGB) {
        InvalidBitmap();
    }
    size_t pos = base + headerSize;
    if (bits <= 8) {
        size_t n = clrUsed ? std::min<uint32_t>(clrUsed, 1u << bits) : (1u << bits);
        if (headerSize == 12)
            n = size_t(1) << bits;
        if (pos + n * tableEntry > size)
            InvalidBitmap();
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* q = data + pos + i * tableEntry;
            out.table.push_back(RGBQUAD{q[0], q[1], q[2], 0});
        }
        pos += n * tableEntry;
    }
    if (!packed && offBits >= pos && offBits < size)
        pos = offBits;
    out.width = int(width);
    out.height = int(height);
    bool plainMasks = compression != BI_BITFIELDS ||
                      (bits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) ||
                      (bits == 16 && masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F);
    out.bits = plainMasks ? bits : 24;
    int outStride = StrideOf(out.width, out.bits);
    out.rows.assign(size_t(outStride) * size_t(out.height), 0);
    if (rle) {
        DecodeRle(data + pos, size - pos, out, bits == 4);
        return out;
    }
    int inStride = StrideOf(out.width, bits);
    if (pos > size || size_t(inStride) * size_t(out.height) > size - pos)
        InvalidBitmap();
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* src = data + pos + size_t(topDown ? out.height - 1 - y : y) * size_t(inStride);
        uint8_t* dst = out.rows.data() + size_t(y) * size_t(outStride);
        if (plainMasks) {
            std::memcpy(dst, src, size_t(inStride));
            continue;
        }
        for (int x = 0; x < out.width; ++x) {
            uint32_t v = bits == 16 ? Get16(src + x * 2) : Get32(src + x * 4);
            dst[x * 3] = Extract(v, masks[2]);
            dst[x * 3 + 1] = Extract(v, masks[1]);
            dst[x * 3 + 2] = Extract(v, masks[0]);
        }
    }
    return out;
}

void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

} // namespace

void TBitmap::DescribeClass(TClassBuilder<TBitmap>&) {}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    delete canvas_;
    canvas_ = nullptr;
    DestroyImage();
    FreePalette();
}

void TBitmap::FreePalette() {
    if (palette_)
        DeleteObject(palette_);
    palette_ = nullptr;
}

HPALETTE TBitmap::Palette() {
    if (palette_)
        return palette_;
    int bits = pixelFormat_ == pfDevice ? 0 : BitsOf(pixelFormat_);
    if (handle_ && bits > 0 && bits <= 8)
        DetachFromCanvas();
    std::vector<RGBQUAD> colours = handle_ && bits > 0 && bits <= 8 ? TableOf(handle_, bits) : givenColours_;
    if (colours.empty())
        return nullptr;
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY), 0);
    auto* log = reinterpret_cast<LOGPALETTE*>(buffer.data());
    log->palVersion = 0x300;
    log->palNumEntries = WORD(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
        log->palPalEntry[i] = PALETTEENTRY{colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    palette_ = CreatePalette(log);
    return palette_;
}

void TBitmap::SetPalette(HPALETTE Value) {
    FreePalette();
    givenColours_.clear();
    if (Value) {
        UINT n = GetPaletteEntries(Value, 0, 256, nullptr);
        std::vector<PALETTEENTRY> entries(std::min<UINT>(n, 256));
        n = GetPaletteEntries(Value, 0, UINT(entries.size()), entries.data());
        for (UINT i = 0; i < n; ++i)
            givenColours_.push_back(RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0});
    }
    int bits = pixelFormat_ == pfDevice ? 0 : BitsOf(pixelFormat_);
    if (handle_ && bits > 0 && bits <= 8 && !givenColours_.empty()) {
        DetachFromCanvas();
        ScopedMemDC dc(handle_);
        UINT n = std::min<UINT>(UINT(givenColours_.size()), 1u << bits);
        SetDIBColorTable(dc.dc(), 0, n, givenColours_.data());
    }
    Changed(this);
}

void TBitmap::DetachFromCanvas() {
    if (canvas_)
        canvas_->FreeContext();
}

void TBitmap::DestroyImage() {
    DetachFromCanvas();
    FreePalette();
    if (handle_)
        DeleteObject(handle_);
    handle_ = nullptr;
    bits_ = nullptr;
    stride_ = 0;
}

void TBitmap::Adopt(HBITMAP Handle) {
    handle_ = Handle;
    bits_ = nullptr;
    stride_ = 0;
    if (!Handle) {
        return;
    }
    DIBSECTION ds{};
    int n = GetObjectA(Handle, sizeof ds, &ds);
    if (n == int(sizeof ds) && ds.dsBm.bmBits != nullptr) {
        width_ = ds.dsBm.bmWidth;
        height_ = ds.dsBm.bmHeight;
        stride_ = ds.dsBm.bmWidthBytes;
        bits_ = static_cast<uint8_t*>(ds.dsBm.bmBits);
        pixelFormat_ = FormatOf(ds.dsBm.bmBitsPixel);
        // A top-down section is turned into the usual bottom-up one.
        if (ds.dsBmih.biHeight < 0) {
            HBITMAP old = handle_;
            handle_ = nullptr;
            void* pixels = nullptr;
            int bits = ds.dsBm.bmBitsPixel;
            HBITMAP copy = NewSection(width_, height_, bits, TableOf(old, bits), &pixels);
            if (copy) {
                auto* src = static_cast<uint8_t*>(ds.dsBm.bmBits);
                auto* dst = static_cast<uint8_t*>(pixels);
                for (int y = 0; y < height_; ++y)
                    std::memcpy(dst + size_t(height_ - 1 - y) * size_t(stride_),
                                src + size_t(y) * size_t(stride_), size_t(stride_));
                DeleteObject(old);
                handle_ = copy;
                bits_ = dst;
            } else {
                handle_ = old;
            }
        }
        return;
    }
    BITMAP bm{};
    if (GetObjectA(Handle, sizeof bm, &bm) != 0) {
        width_ = bm.bmWidth;
        height_ = bm.bmHeight;
    }
    pixelFormat_ = pfDevice;
}

void TBitmap::Reformat(int NewWidth, int NewHeight, TPixelFormat NewFormat) {
    if (NewFormat == pfCustom)
        NewFormat = pf32bit;
    HBITMAP fresh = nullptr;
    void* pixels = nullptr;
    if (NewWidth > 0 && NewHeight > 0) {
        if (NewFormat == pfDevice) {
            HDC screen = GetDC(nullptr);
            fresh = CreateCompatibleBitmap(screen, NewWidth, NewHeight);
            ReleaseDC(nullptr, screen);
        } else {
            int bits = BitsOf(NewFormat);
            std::vector<RGBQUAD> table;
            if (bits <= 8)
                table = (handle_ && BitsOf(pixelFormat_) == bits && pixelFormat_ != pfDevice)
                            ? TableOf(handle_, bits)
                        : givenColours_.empty() ? DefaultTable(bits)
                                                : givenColours_;
            fresh = NewSection(NewWidth, NewHeight, bits, table, &pixels);
        }
        if (!fresh)
            throw EOutOfResources("Out of system resources");
        ScopedMemDC to(fresh);
        PatBlt(to.dc(), 0, 0, NewWidth, NewHeight, WHITENESS);
        if (handle_) {
            DetachFromCanvas();
            ScopedMemDC from(handle_);
            BitBlt(to.dc(), 0, 0, std::min(NewWidth, width_), std::min(NewHeight, height_), from.dc(), 0, 0,
                   SRCCOPY);
        }
    }
    DestroyImage();
    width_ = std::max(0, NewWidth);
    height_ = std::max(0, NewHeight);
    pixelFormat_ = NewFormat;
    handle_ = fresh;
    if (fresh && NewFormat != pfDevice) {
        bits_ = static_cast<uint8_t*>(pixels);
        stride_ = StrideOf(width_, BitsOf(NewFormat));
    }
}

void TBitmap::SetWidth(int Value) {
    if (Value == width_)
        return;
    Reformat(Value, height_, pixelFormat_);
    Changed(this);
}

void TBitmap::SetHeight(int Value) {
    if (Value == height_)
        return;
    Reformat(width_, Value, pixelFormat_);
    Changed(this);
}

void TBitmap::SetSize(int AWidth, int AHeight) {
    if (AWidth == width_ && AHeight == height_)
        return;
    Reformat(AWidth, AHeight, pixelFormat_);
    Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == pfCustom)
        throw EInvalidGraphic("Invalid pixel format");
    if (Value == pixelFormat_)
        return;
    Reformat(width_, height_, Value);
    Changed(this);
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
    if (Value == HandleType())
        return;
    SetPixelFormat(Value == bmDDB ? pfDevice : pf32bit);
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value == Monochrome())
        return;
    SetPixelFormat(Value ? pf1bit : pfDevice);
}

void* TBitmap::ScanLine(int Row) {
    if (Row < 0 || Row >= height_ || width_ <= 0)
        throw EInvalidGraphicOperation("Scan line index out of range");
    if (pixelFormat_ == pfDevice)
        SetHandleType(bmDIB);
    GdiFlush();
    return bits_ + size_t(height_ - 1 - Row) * size_t(stride_);
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = new TBitmapCanvas(this);
        canvas_->OnChange = [this](TObject*) { Changed(this); };
    }
    return canvas_;
}

HBITMAP TBitmap::Handle() {
    DetachFromCanvas();
    return handle_;
}

void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == handle_)
        return;
    DestroyImage();
    width_ = height_ = 0;
    pixelFormat_ = pfDevice;
    Adopt(Value);
    Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
    DetachFromCanvas();
    HBITMAP h = handle_;
    handle_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = stride_ = 0;
    return h;
}

void TBitmap::FreeImage() {
    DestroyImage();
    width_ = height_ = 0;
}

TColor TBitmap::TransparentColor() {
    if (transparentColor_ != clDefault)
        return transparentColor_;
    if (Empty())
        return TColor(int32_t(clWhite) | 0x02000000);
    TColor c = Monochrome() ? clWhite : Canvas()->Pixels(0, height_ - 1);
    return TColor(int32_t(c) | 0x02000000);
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == transparentColor_)
        return;
    transparentColor_ = Value;
    transparentMode_ = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == transparentMode_)
        return;
    if (Value == tmAuto)
        SetTransparentColor(clDefault);
    else
        SetTransparentColor(TransparentColor());
}

void TBitmap::Changed(TObject* Sender) {
    TGraphic::Changed(Sender);
}

void TBitmap::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        FreeImage();
        Changed(this);
        return;
    }
    auto* other = dynamic_cast<TBitmap*>(Source);
    if (other == nullptr) {
        TGraphic::Assign(Source);
        return;
    }
    if (other == this)
        return;
    DestroyImage();
    width_ = other->width_;
    height_ = other->height_;
    pixelFormat_ = other->pixelFormat_;
    transparentColor_ = other->transparentColor_;
    transparentMode_ = other->transparentMode_;
    givenColours_ = other->givenColours_;
    if (other->handle_) {
        HBITMAP src = other->Handle();
        if (other->pixelFormat_ == pfDevice) {
            Reformat(width_, height_, pfDevice);
            ScopedMemDC to(handle_), from(src);
            BitBlt(to.dc(), 0, 0, width_, height_, from.dc(), 0, 0, SRCCOPY);
        } else {
            int bits = BitsOf(pixelFormat_);
            void* pixels = nullptr;
            HBITMAP fresh = NewSection(width_, height_, bits, TableOf(src, bits), &pixels);
            if (!fresh)
                throw EOutOfResources("Out of system resources");
            GdiFlush();
            std::memcpy(pixels, other->bits_, size_t(other->stride_) * size_t(height_));
            handle_ = fresh;
            bits_ = static_cast<uint8_t*>(pixels);
            stride_ = other->stride_;
        }
    }
    SetTransparent(other->Transparent());
    Changed(this);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (Empty() || ACanvas == nullptr)
        return;
    HDC dst = ACanvas->Handle();
    HDC src = Canvas()->Handle();
    int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    if (Transparent()) {
        UINT key = UINT(ColorToRGB(TColor(int32_t(TransparentColor()) & 0xFFFFFF)));
        TransparentBlt(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), src, 0, 0, width_, height_,
                       key);
    } else {
        StretchBlt(dst, Rect.left, Rect.top, Rect.Width(), Rect.Height(), src, 0, 0, width_, height_,
                   DWORD(ACanvas->CopyMode()));
    }
    SetStretchBltMode(dst, oldMode);
}

void TBitmap::LoadFromStream(TStream& Stream) {
    int64_t remaining = Stream.Size() - Stream.Position();
    if (remaining <= 0)
        InvalidBitmap();
    if (remaining > (int64_t(1) << 30))
        InvalidBitmap();
    std::vector<uint8_t> data(static_cast<size_t>(remaining));
    Stream.ReadBuffer(data.data(), int32_t(data.size()));
    DecodedBmp d = DecodeBmp(data.data(), data.size(), false);
    void* pixels = nullptr;
    HBITMAP h = NewSection(d.width, d.height, d.bits, d.table, &pixels);
    if (!h)
        throw EOutOfResources("Out of system resources");
    std::memcpy(pixels, d.rows.data(), d.rows.size());
    DestroyImage();
    handle_ = h;
    width_ = d.width;
    height_ = d.height;
    pixelFormat_ = FormatOf(d.bits);
    bits_ = static_cast<uint8_t*>(pixels);
    stride_ = StrideOf(d.width, d.bits);
    Changed(this);
}

void TBitmap::SaveToStream(TStream& Stream) {
    if (Empty())
        return;
    // A device bitmap is written as a 32-bit image.
    TBitmap* source = this;
    std::unique_ptr<TBitmap> copy;
    if (pixelFormat_ == pfDevice) {
        copy = std::make_unique<TBitmap>();
        copy->Assign(this);
        copy->SetPixelFormat(pf32bit);
        source = copy.get();
    }
    int bits = BitsOf(source->pixelFormat_);
    std::vector<RGBQUAD> table = bits <= 8 ? TableOf(source->Handle(), bits) : std::vector<RGBQUAD>();
    int stride = StrideOf(width_, bits);
    uint32_t imageSize = uint32_t(stride) * uint32_t(height_);
    uint32_t offBits = 14 + 40 + uint32_t(table.size()) * 4;
    std::vector<uint8_t> out;
    out.reserve(offBits);
    out.push_back('B');
    out.push_back('M');
    Put32(out, offBits + imageSize);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, uint32_t(width_));
    Put32(out, uint32_t(height_));
    Put16(out, 1);
    Put16(out, uint16_t(bits));
    Put32(out, BI_RGB);
    Put32(out, imageSize);
    Put32(out, 3780); // 96 dots per inch
    Put32(out, 3780);
    Put32(out, uint32_t(table.size()));
    Put32(out, 0);
    for (const RGBQUAD& q : table) {
        out.push_back(q.rgbBlue);
        out.push_back(q.rgbGreen);
        out.push_back(q.rgbRed);
        out.push_back(0);
    }
    Stream.WriteBuffer(out.data(), int32_t(out.size()));
    GdiFlush();
    Stream.WriteBuffer(source->bits_, int32_t(imageSize));
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName) {
    TResourceStream stream(Instance, ResName, "BITMAP");
    const auto* data = static_cast<const uint8_t*>(stream.Memory());
    size_t size = size_t(stream.Size());
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        LoadFromStream(stream);
        return;
    }
    DecodedBmp d = DecodeBmp(data, size, true);
    void* pixels = nullptr;
    HBITMAP h = NewSection(d.width, d.height, d.bits, d.table, &pixels);
    if (!h)
        throw EOutOfResources("Out of system resources");
    std::memcpy(pixels, d.rows.data(), d.rows.size());
    DestroyImage();
    handle_ = h;
    width_ = d.width;
    height_ = d.height;
    pixelFormat_ = FormatOf(d.bits);
    bits_ = static_cast<uint8_t*>(pixels);
    stride_ = StrideOf(d.width, d.bits);
    Changed(this);
}

void TBitmap::LoadFromResourceID(HINSTANCE Instance, int ResID) {
    LoadFromResourceName(Instance, "#" + std::to_string(ResID));
}

void TBitmap::ReadData(TStream& Stream) {
    uint32_t size = 0;
    Stream.ReadBuffer(&size, 4);
    if (size == 0) {
        FreeImage();
        Changed(this);
        return;
    }
    if (int64_t(size) > Stream.Size() - Stream.Position())
        InvalidBitmap();
    TMemoryStream part;
    part.CopyFrom(Stream, size);
    part.SetPosition(0);
    LoadFromStream(part);
}

void TBitmap::WriteData(TStream& Stream) {
    TMemoryStream part;
    SaveToStream(part);
    uint32_t size = uint32_t(part.Size());
    Stream.WriteBuffer(&size, 4);
    if (size)
        Stream.WriteBuffer(part.Memory(), int32_t(size));
}

TBitmapCanvas::~TBitmapCanvas() {
    FreeContext();
}

void TBitmapCanvas::CreateHandle() {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    HBITMAP bitmap = bitmap_ ? bitmap_->handle_ : nullptr;
    oldBitmap_ = bitmap ? SelectObject(dc, bitmap) : nullptr;
    SetHandle(dc);
}

void TBitmapCanvas::FreeContext() {
    if (!HandleAllocated())
        return;
    HDC dc = Handle();
    SetHandle(nullptr);
    if (oldBitmap_)
        SelectObject(dc, oldBitmap_);
    oldBitmap_ = nullptr;
    DeleteDC(dc);
}

// ---------------------------------------------------------------------------------------------------------
// TIcon

namespace {

[[noreturn]] void InvalidIcon() {
    throw EInvalidGraphic("Icon image is not valid");
}

// The width and height of an icon's image.
SIZE IconImageSize(HICON icon) {
    SIZE size{0, 0};
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return size;
    BITMAP bm{};
    HBITMAP measure = info.hbmColor ? info.hbmColor : info.hbmMask;
    if (measure && GetObjectA(measure, sizeof bm, &bm)) {
        size.cx = bm.bmWidth;
        size.cy = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

} // namespace

TIcon::TIcon() = default;

TIcon::~TIcon() {
    Clear();
}

void TIcon::Clear() {
    if (handle_)
        DestroyIcon(handle_);
    handle_ = nullptr;
    data_.clear();
    width_ = height_ = 0;
}

void TIcon::SetWidth(int) {
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::SetHeight(int) {
    throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

HICON TIcon::Handle() {
    return handle_;
}

void TIcon::SetHandle(HICON Value) {
    if (Value == handle_)
        return;
    Clear();
    handle_ = Value;
    SIZE size = IconImageSize(Value);
    width_ = size.cx;
    height_ = size.cy;
    Changed(this);
}

HICON TIcon::ReleaseHandle() {
    HICON h = handle_;
    handle_ = nullptr;
    data_.clear();
    width_ = height_ = 0;
    return h;
}

void TIcon::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        Clear();
        Changed(this);
        return;
    }
    auto* other = dynamic_cast<TIcon*>(Source);
    if (other == nullptr) {
        TGraphic::Assign(Source);
        return;
    }
    if (other == this)
        return;
    if (!other->data_.empty()) {
        TMemoryStream s;
        s.WriteBuffer(other->data_.data(), int32_t(other->data_.size()));
        s.SetPosition(0);
        LoadFromStream(s);
        return;
    }
    SetHandle(other->handle_ ? CopyIcon(other->handle_) : nullptr);
}

void TIcon::LoadFromStream(TStream& Stream) {
    int64_t remaining = Stream.Size() - Stream.Position();
    if (remaining < 6 || remaining > (int64_t(1) << 28))
        InvalidIcon();
    std::vector<uint8_t> data(static_cast<size_t>(remaining));
    Stream.ReadBuffer(data.data(), int32_t(data.size()));
    // The image nearest the system icon size, at its own size (the platform's reader breaks ties
    // towards more colours); when that image is damaged, the next nearest.
    std::vector<SIZE> sizes = platform::gdi::IconSizes(data.data(), data.size());
    int want = GetSystemMetrics(SM_CXICON);
    std::stable_sort(sizes.begin(), sizes.end(), [want](const SIZE& a, const SIZE& b) {
        return std::abs(a.cx - want) < std::abs(b.cx - want);
    });
    HICON icon = nullptr;
    for (const SIZE& s : sizes)
        if ((icon = platform::gdi::ReadIconFile(data.data(), data.size(), s.cx, s.cy)) != nullptr)
            break;
    if (!icon)
        InvalidIcon();
    SIZE size = IconImageSize(icon);
    Clear();
    handle_ = icon;
    width_ = size.cx;
    height_ = size.cy;
    data_ = std::move(data);
    Changed(this);
}

void TIcon::SaveToStream(TStream& Stream) {
    if (!data_.empty()) {
        Stream.WriteBuffer(data_.data(), int32_t(data_.size()));
        return;
    }
    if (!handle_)
        return;
    // An icon made from a handle is written as one 32-bit image with its mask.
    ICONINFO info{};
    if (!GetIconInfo(handle_, &info))
        return;
    int w = width_, h = height_;
    std::vector<uint8_t> colour(size_t(w) * size_t(h) * 4, 0), mask(size_t(StrideOf(w, 1)) * size_t(h), 0);
    {
        std::vector<uint8_t> buffer(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD), 0);
        auto* bi = reinterpret_cast<BITMAPINFO*>(buffer.data());
        bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi->bmiHeader.biWidth = w;
        bi->bmiHeader.biHeight = h;
        bi->bmiHeader.biPlanes = 1;
        bi->bmiHeader.biBitCount = 32;
        HDC dc = CreateCompatibleDC(nullptr);
        if (info.hbmColor)
            GetDIBits(dc, info.hbmColor, 0, UINT(h), colour.data(), bi, DIB_RGB_COLORS);
        bi->bmiHeader.biBitCount = 1;
        if (info.hbmMask)
            GetDIBits(dc, info.hbmMask, 0, UINT(h), mask.data(), bi, DIB_RGB_COLORS);
        DeleteDC(dc);
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    uint32_t imageSize = 40 + uint32_t(colour.size() + mask.size());
    out.push_back(uint8_t(w >= 256 ? 0 : w));
    out.push_back(uint8_t(h >= 256 ? 0 : h));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, imageSize);
    Put32(out, 22);
    Put32(out, 40);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h * 2));
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), mask.begin(), mask.end());
    Stream.WriteBuffer(out.data(), int32_t(out.size()));
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (!handle_ || ACanvas == nullptr)
        return;
    DrawIconEx(ACanvas->Handle(), Rect.left, Rect.top, handle_, Rect.Width(), Rect.Height(), 0, nullptr,
               DI_NORMAL);
}

// ---------------------------------------------------------------------------------------------------------
// TPicture

namespace {

struct FileFormat {
    AnsiString extension; // lower case, no dot
    AnsiString description;
    TGraphicClass cls;
};

std::vector<FileFormat>& FileFormats() {
    static std::vector<FileFormat>* formats = new std::vector<FileFormat>{
        {"bmp", "Bitmaps", TBitmap::StaticClass()},
        {"ico", "Icons", TIcon::StaticClass()},
        {"jpg", "JPEG Image File", TJPEGImage::StaticClass()},
        {"jpeg", "JPEG Image File", TJPEGImage::StaticClass()},
        {"jpe", "JPEG Image File", TJPEGImage::StaticClass()},
        {"jfif", "JPEG Image File", TJPEGImage::StaticClass()},
    };
    return *formats;
}

AnsiString NormalExtension(const AnsiString& ext) {
    AnsiString e = ext;
    if (!e.empty() && e[0] == '.')
        e.erase(0, 1);
    return LowerCase(e);
}

} // namespace

TGraphic* NewGraphicOf(TGraphicClass GraphicClass) {
    if (GraphicClass == nullptr || !GraphicClass->InheritsFrom(TGraphic::StaticClass()) ||
        GraphicClass->CreateInstance == nullptr)
        throw EInvalidGraphic("Invalid graphic class");
    TPersistent* object = GraphicClass->CreateInstance();
    auto* graphic = dynamic_cast<TGraphic*>(object);
    if (graphic == nullptr) {
        delete object;
        throw EInvalidGraphic("Invalid graphic class");
    }
    return graphic;
}

TPicture::TPicture() = default;

TPicture::~TPicture() {
    delete graphic_;
}

void TPicture::RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                  TGraphicClass GraphicClass) {
    if (GraphicClass == nullptr || !GraphicClass->InheritsFrom(TGraphic::StaticClass()))
        throw EInvalidGraphic("Invalid graphic class");
    FileFormats().push_back(FileFormat{NormalExtension(Extension), Description, GraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass GraphicClass) {
    auto& formats = FileFormats();
    formats.erase(std::remove_if(formats.begin(), formats.end(),
                                 [&](const FileFormat& f) { return f.cls == GraphicClass; }),
                  formats.end());
}

TGraphicClass TPicture::FileFormatClass(const AnsiString& Extension) {
    AnsiString ext = NormalExtension(Extension);
    const auto& formats = FileFormats();
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (it->extension == ext)
            return it->cls;
    return nullptr;
}

void TPicture::Changed(TObject*) {
    if (OnChange)
        OnChange(this);
}

void TPicture::TakeGraphic(TGraphic* NewGraphic) {
    delete graphic_;
    graphic_ = NewGraphic;
    if (graphic_)
        graphic_->OnChange = [this](TObject* sender) { Changed(sender); };
    Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
    if (Value == graphic_)
        return;
    TGraphic* fresh = nullptr;
    if (Value != nullptr) {
        fresh = NewGraphicOf(Value->ClassType());
        try {
            fresh->Assign(Value);
        } catch (...) {
            delete fresh;
            throw;
        }
    }
    TakeGraphic(fresh);
}

void TPicture::ForceType(TGraphicClass GraphicClass) {
    if (graphic_ == nullptr || !graphic_->InheritsFrom(GraphicClass))
        TakeGraphic(NewGraphicOf(GraphicClass));
}

TBitmap* TPicture::Bitmap() {
    ForceType(TBitmap::StaticClass());
    return static_cast<TBitmap*>(graphic_);
}

TIcon* TPicture::Icon() {
    ForceType(TIcon::StaticClass());
    return static_cast<TIcon*>(graphic_);
}

void TPicture::LoadFromFile(const AnsiString& FileName) {
    AnsiString ext = NormalExtension(ExtractFileExt(FileName));
    TGraphicClass cls = FileFormatClass(ext);
    if (cls == nullptr)
        throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    std::unique_ptr<TGraphic> fresh(NewGraphicOf(cls));
    fresh->LoadFromFile(FileName);
    TakeGraphic(fresh.release());
}

void TPicture::SaveToFile(const AnsiString& FileName) {
    if (graphic_)
        graphic_->SaveToFile(FileName);
}

void TPicture::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        SetGraphic(nullptr);
    } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(p->graphic_);
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(Source);
    }
}

void TPicture::AssignTo(TPersistent* Dest) {
    if (graphic_ != nullptr && Dest != nullptr && graphic_->InheritsFrom(Dest->ClassType())) {
        Dest->Assign(graphic_);
        return;
    }
    TPersistent::AssignTo(Dest);
}

void TPicture::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        "Data", [this](TStream& s) { ReadData(s); },
        [this](TStream& s) {
            if (!graphic_)
                return;
            AnsiString name = graphic_->ClassName();
            uint8_t len = uint8_t(std::min<size_t>(name.size(), 255));
            s.WriteBuffer(&len, 1);
            s.WriteBuffer(name.data(), len);
            graphic_->WriteData(s);
        },
        graphic_ != nullptr);
}

void TPicture::ReadData(TStream& Stream) {
    uint8_t len = 0;
    Stream.ReadBuffer(&len, 1);
    AnsiString name(len, '\0');
    if (len)
        Stream.ReadBuffer(name.data(), len);
    TGraphicClass cls = nullptr;
    for (const auto& f : FileFormats())
        if (SameText(f.cls->ClassName, name))
            cls = f.cls;
    if (cls == nullptr) {
        TClass registered = GetClass(name);
        if (registered && registered->InheritsFrom(TGraphic::StaticClass()))
            cls = registered;
    }
    // A graphic of a class nobody registered leaves the picture empty, as the original reader does.
    TGraphic* fresh = nullptr;
    if (cls != nullptr) {
        fresh = NewGraphicOf(cls);
        try {
            fresh->ReadData(Stream);
        } catch (...) {
            delete fresh;
            throw;
        }
    }
    TakeGraphic(fresh);
}

} // namespace vcl
