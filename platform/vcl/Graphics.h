// Graphics of the forms library: colours, the GDI objects behind a canvas (font, pen, brush), the canvas,
// and the graphics a picture holds (bitmap, icon; the JPEG image is in Jpeg.h).
//
// Colours: a TColor is 0x00BBGGRR, or a system colour (0xFF000000 | the COLOR_* index), or one of the two
// special values clNone and clDefault. ColorToRGB resolves system colours.
//
// Bitmaps are device-independent sections, bottom-up as on Windows: ScanLine(0) is the top row and
// ScanLine(1) - ScanLine(0) is minus the row stride. pfDevice is a device bitmap (HandleType bmDDB);
// asking a device bitmap for a scan line turns it into a 32-bit section first. Every other format is a
// section of that depth (pf15bit and pf16bit are both 5-5-5). Changing PixelFormat converts the pixels
// (to 32 bits the alpha byte is 0; to 1, 4 and 8 bits each pixel takes the nearest colour of the
// format's colour table). Width, Height and SetSize keep the pixels that still fit and fill new area
// with white. Reading a bitmap's Handle takes it out of its canvas's device context, so the caller may
// select it elsewhere; the canvas selects it again when next used.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Types.h"
#include "platform/win32/gdi/gdi.h"

namespace vcl {

VCL_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
VCL_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

// ---------------------------------------------------------------------------------------------------------
// Colours

enum TColor : int32_t {
    clSystemColor = int32_t(0xFF000000),
    clScrollBar = clSystemColor | 0,
    clBackground = clSystemColor | 1,
    clActiveCaption = clSystemColor | 2,
    clInactiveCaption = clSystemColor | 3,
    clMenu = clSystemColor | 4,
    clWindow = clSystemColor | 5,
    clWindowFrame = clSystemColor | 6,
    clMenuText = clSystemColor | 7,
    clWindowText = clSystemColor | 8,
    clCaptionText = clSystemColor | 9,
    clActiveBorder = clSystemColor | 10,
    clInactiveBorder = clSystemColor | 11,
    clAppWorkSpace = clSystemColor | 12,
    clHighlight = clSystemColor | 13,
    clHighlightText = clSystemColor | 14,
    clBtnFace = clSystemColor | 15,
    clBtnShadow = clSystemColor | 16,
    clGrayText = clSystemColor | 17,
    clBtnText = clSystemColor | 18,
    clInactiveCaptionText = clSystemColor | 19,
    clBtnHighlight = clSystemColor | 20,
    cl3DDkShadow = clSystemColor | 21,
    cl3DLight = clSystemColor | 22,
    clInfoText = clSystemColor | 23,
    clInfoBk = clSystemColor | 24,
    clHotLight = clSystemColor | 26,
    clGradientActiveCaption = clSystemColor | 27,
    clGradientInactiveCaption = clSystemColor | 28,
    clMenuHighlight = clSystemColor | 29,
    clMenuBar = clSystemColor | 30,

    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clLtGray = 0xC0C0C0,
    clDkGray = 0x808080,
    clWhite = 0xFFFFFF,
    clMoneyGreen = 0xC0DCC0,
    clSkyBlue = 0xF0CAA6,
    clCream = 0xF0FBFF,
    clMedGray = 0xA4A0A0,

    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};

const TTypeInfo* VclTypeInfo(TColor*);

// A system colour becomes its current RGB value; anything else is returned unchanged.
int32_t ColorToRGB(TColor Color);
// "clRed" <-> clRed; false when there is no identifier for the value or no value for the identifier.
bool ColorToIdent(int32_t Color, AnsiString& Ident);
bool IdentToColor(std::string_view Ident, int32_t& Color);
// An identifier or a number ("$00FF00" hex or decimal); raises EConvertError for anything else.
TColor StringToColor(std::string_view S);
// The identifier, or "$00BBGGRR" in hex.
AnsiString ColorToString(TColor Color);

// ---------------------------------------------------------------------------------------------------------
// Font, pen and brush

VCL_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
VCL_SET(TFontStyles, TFontStyle)
VCL_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
VCL_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
VCL_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
         pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
VCL_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
         bsDiagCross)

// A character set number; form streams name the usual ones (DEFAULT_CHARSET).
enum TFontCharset : uint8_t {};
const TTypeInfo* VclTypeInfo(TFontCharset*);

// Screen resolution the font sizes are computed with.
inline constexpr int ScreenPixelsPerInch = 96;

class TBitmap;

// Font, pen and brush: they tell their owner (a canvas, a control) through OnChange.
class TGraphicsObject : public TPersistent {
    VCL_CLASS(TGraphicsObject, TPersistent)
public:
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

class TFont : public TGraphicsObject {
    VCL_CLASS(TFont, TGraphicsObject)
public:
    TFont();
    ~TFont() override;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    // Created on demand; freed when an attribute changes. Setting a handle takes over its attributes
    // (the handle itself stays the caller's).
    HFONT Handle();
    void SetHandle(HFONT Value);
    bool HandleAllocated() const { return handle_ != nullptr; }

    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& Value);
    // Points; Size and Height are two views of one value (Height = -Size * 96 / 72, rounded).
    int Size() const;
    void SetSize(int Value);
    int Height() const { return height_; }
    void SetHeight(int Value);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset Value);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch Value);
    int PixelsPerInch() const { return ScreenPixelsPerInch; }

    void Assign(TPersistent* Source) override;
    // The LOGFONT this font's handle is made from.
    LOGFONTA LogFont() const;

private:
    static void DescribeClass(TClassBuilder<TFont>& c);
    void Changed() override;
    void FreeHandle();

    HFONT handle_ = nullptr;
    AnsiString name_;
    int height_;
    TFontStyles style_;
    TColor color_ = clWindowText;
    TFontCharset charset_;
    TFontPitch pitch_ = fpDefault;
};

class TPen : public TGraphicsObject {
    VCL_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;
    ~TPen() override;
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;

    HPEN Handle();
    void SetHandle(HPEN Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    int Width() const { return width_; }
    void SetWidth(int Value);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle Value);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode Value);
    void Assign(TPersistent* Source) override;

private:
    static void DescribeClass(TClassBuilder<TPen>& c);
    void Changed() override;
    void FreeHandle();

    HPEN handle_ = nullptr;
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
    VCL_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;
    ~TBrush() override;
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    HBRUSH Handle();
    void SetHandle(HBRUSH Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle Value);
    // A pattern bitmap (not owned); nullptr for none.
    TBitmap* Bitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* Value);
    void Assign(TPersistent* Source) override;

private:
    static void DescribeClass(TClassBuilder<TBrush>& c);
    void Changed() override;
    void FreeHandle();

    HBRUSH handle_ = nullptr;
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------
// Canvas

class TGraphic;

// Raster operations for CopyRect and bitmap drawing (form streams name them cmSrcCopy...).
enum TCopyMode : int32_t {
    cmBlackness = BLACKNESS,
    cmDstInvert = DSTINVERT,
    cmMergeCopy = MERGECOPY,
    cmMergePaint = MERGEPAINT,
    cmNotSrcCopy = NOTSRCCOPY,
    cmNotSrcErase = NOTSRCERASE,
    cmPatCopy = PATCOPY,
    cmPatInvert = PATINVERT,
    cmPatPaint = PATPAINT,
    cmSrcAnd = SRCAND,
    cmSrcCopy = SRCCOPY,
    cmSrcErase = SRCERASE,
    cmSrcInvert = SRCINVERT,
    cmSrcPaint = SRCPAINT,
    cmWhiteness = WHITENESS,
};
const TTypeInfo* VclTypeInfo(TCopyMode*);

// Drawing on a device context with the canvas's font, pen and brush, selected into it on demand. The
// device context is the caller's (SetHandle) or made by a descendant on first use (CreateHandle).
class TCanvas : public TPersistent {
    VCL_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The device context, with the canvas's font, pen and brush selected into it.
    HDC Handle();
    // Points the canvas at another device context (0: none); the objects it selected into the previous
    // one are taken out first.
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return handle_ != nullptr; }

    // Nesting lock: while locked, the device context is not released behind the owner's back.
    void Lock();
    void Unlock();
    bool TryLock();
    int LockCount() const { return lockCount_; }

    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* Value) { pen_->Assign(Value); }
    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* Value) { brush_->Assign(Value); }
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode Value) { copyMode_ = Value; }

    TPoint PenPos();
    void SetPenPos(const TPoint& Value) { MoveTo(Value.x, Value.y); }
    TColor Pixels(int X, int Y);
    void SetPixels(int X, int Y, TColor Value);
    TRect ClipRect();

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.left, R.top, R.right, R.bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.left, R.top, R.right, R.bottom); }
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Polygon(const TPoint* Points, int Count);
    void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), int(Points.size())); }
    void Polyline(const TPoint* Points, int Count);
    void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), int(Points.size())); }
    void FillRect(const TRect& Rect);
    void FrameRect(const TRect& Rect);
    void DrawFocusRect(const TRect& Rect);

    // Text in the font, over the brush (a clear brush leaves the background); TextOut moves the pen
    // position to the end of the text.
    void TextOut(int X, int Y, const AnsiString& Text);
    void TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text);
    TSize TextExtent(const AnsiString& Text);
    int TextWidth(const AnsiString& Text) { return TextExtent(Text).cx; }
    int TextHeight(const AnsiString& Text) { return TextExtent(Text).cy; }
    // Extra ExtTextOut options (ETO_RTLREADING) every text call adds.
    int TextFlags() const { return textFlags_; }
    void SetTextFlags(int Value) { textFlags_ = Value; }

    // Graphics at their own size, or stretched into a rectangle; nullptr and empty graphics draw nothing.
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

    // Selects the font, pen and brush again (after someone changed the device context's objects).
    void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    enum StateBit : unsigned { HandleValid = 1, FontValid = 2, PenValid = 4, BrushValid = 8 };
    // Makes the device context when the canvas has none (the base class has no way to: it raises).
    virtual void CreateHandle();
    void RequiredState(unsigned State);
    virtual void Changing();
    virtual void Changed();

private:
    void DeselectHandles();
    void SelectFont();
    void SelectPen();
    void SelectBrush();

    HDC handle_ = nullptr;
    unsigned state_ = 0;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    TCopyMode copyMode_ = cmSrcCopy;
    int textFlags_ = 0;
    std::recursive_mutex lock_;
    int lockCount_ = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Graphics

// A graphic class (TBitmap, TIcon, TJPEGImage, ...): a described TGraphic descendant.
using TGraphicClass = TClass;

class TGraphic : public TPersistent {
    VCL_CLASS(TGraphic, TPersistent)
public:
    ~TGraphic() override = default;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    virtual void SetSize(int AWidth, int AHeight);
    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool Value);
    bool Modified() const { return modified_; }
    void SetModified(bool Value);

    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    virtual void LoadFromFile(const AnsiString& FileName);
    virtual void SaveToFile(const AnsiString& FileName);

    void DefineProperties(TFiler* Filer) override;
    // The bytes a form stream's "Data" property holds for this graphic.
    virtual void ReadData(TStream& Stream);
    virtual void WriteData(TStream& Stream);

    TNotifyEvent OnChange;

protected:
    TGraphic() = default;
    friend class TCanvas;
    friend class TPicture;
    // Draws into Rect of the canvas (stretched when the sizes differ); never raises.
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
    virtual void Changed(TObject* Sender);

private:
    bool transparent_ = false;
    bool modified_ = false;
};

VCL_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
VCL_ENUM(TBitmapHandleType, bmDIB, bmDDB)
VCL_ENUM(TTransparentMode, tmAuto, tmFixed)

class TBitmapCanvas;

class TBitmap : public TGraphic {
    VCL_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    bool Empty() const override { return handle_ == nullptr; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    void SetSize(int AWidth, int AHeight) override;

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat Value);
    TBitmapHandleType HandleType() const { return pixelFormat_ == pfDevice ? bmDDB : bmDIB; }
    void SetHandleType(TBitmapHandleType Value);
    bool Monochrome() const { return pixelFormat_ == pf1bit; }
    void SetMonochrome(bool Value);

    // The first byte of row `Row` (0 = top). Raises EInvalidGraphicOperation "Scan line index out of
    // range" outside 0..Height-1.
    void* ScanLine(int Row);
    // Bytes from one row to the next in memory (positive; rows run bottom-up).
    int RowStride() const { return stride_; }

    TCanvas* Canvas();
    HBITMAP Handle();
    // Takes over the bitmap; its format gives PixelFormat.
    void SetHandle(HBITMAP Value);
    bool HandleAllocated() const { return handle_ != nullptr; }
    // Gives the handle to the caller, who now owns it; the bitmap becomes empty.
    HBITMAP ReleaseHandle();
    // Frees the image but keeps nothing else either (same as an empty bitmap).
    void FreeImage();
    void Dormant() {}

    // The bitmap's colours as a palette the bitmap owns (do not delete it): the colour table of a 1, 4 or
    // 8-bit image, else the colours last given to SetPalette; 0 when there are none.
    HPALETTE Palette();
    // Takes a copy of the palette's colours (the caller keeps the handle): they become the colour table of
    // a 1, 4 or 8-bit image now and of one made later by a change of PixelFormat, so index i of a pf8bit
    // bitmap given a grey palette is exactly grey i. 0 forgets given colours; the image keeps its table.
    void SetPalette(HPALETTE Value);

    TColor TransparentColor();
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode Value);

    void Assign(TPersistent* Source) override;
    // BMP files: 1, 4, 8, 16, 24 and 32 bits, uncompressed, bit fields or run-length encoded, with an
    // OS/2 or a Windows header; anything else raises EInvalidGraphic "Bitmap image is not valid".
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    // A bitmap resource: a BMP file, or a bitmap without its file header as the resource table stores it.
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
    void LoadFromResourceID(HINSTANCE Instance, int ResID);
    void ReadData(TStream& Stream) override;
    void WriteData(TStream& Stream) override;

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void Changed(TObject* Sender) override;

private:
    friend class TBitmapCanvas;
    static void DescribeClass(TClassBuilder<TBitmap>& c);
    // Replaces the image by one of the given size and format, copying what fits of the old one.
    void Reformat(int NewWidth, int NewHeight, TPixelFormat NewFormat);
    void Adopt(HBITMAP Handle);
    void DestroyImage();
    void DetachFromCanvas();
    void FreePalette();

    HBITMAP handle_ = nullptr;
    HPALETTE palette_ = nullptr;        // made from the colours on demand
    std::vector<RGBQUAD> givenColours_; // from SetPalette
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    uint8_t* bits_ = nullptr; // bottom row first
    TPixelFormat pixelFormat_ = pfDevice;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
    TBitmapCanvas* canvas_ = nullptr;
};

// The canvas of a bitmap: a memory device context with the bitmap selected while it is used.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* Bitmap) : bitmap_(Bitmap) {}
    ~TBitmapCanvas() override;
    // Takes the bitmap out of the device context and drops the context.
    void FreeContext();

protected:
    void CreateHandle() override;

private:
    TBitmap* bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
};

class TIcon : public TGraphic {
    VCL_CLASS(TIcon, TGraphic)
public:
    TIcon();
    ~TIcon() override;
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;

    bool Empty() const override { return handle_ == nullptr && data_.empty(); }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // An icon's size comes from its image; setting it raises EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;

    HICON Handle();
    // Takes over the icon.
    void SetHandle(HICON Value);
    bool HandleAllocated() const { return handle_ != nullptr; }
    HICON ReleaseHandle();

    void Assign(TPersistent* Source) override;
    // ICO files (images as bitmaps or PNG): the image nearest the system icon size with the most colours is
    // used at its own size; the file is kept as it was read and written back unchanged. Bad data raises
    // EInvalidGraphic "Icon image is not valid".
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void ReadData(TStream& Stream) override { LoadFromStream(Stream); }
    void WriteData(TStream& Stream) override { SaveToStream(Stream); }

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    void Clear();
    HICON handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> data_; // the ICO file the icon was read from
};

// ---------------------------------------------------------------------------------------------------------
// Picture

// Holds one graphic of any registered class and loads files by their extension.
class TPicture : public TPersistent {
    VCL_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TGraphic* Graphic() const { return graphic_; }
    // Keeps a copy of Value (nullptr empties the picture).
    void SetGraphic(TGraphic* Value);
    // The graphic as a bitmap; when it is something else it is replaced by an empty bitmap.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    TIcon* Icon();
    void SetIcon(TIcon* Value) { SetGraphic(Value); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

    // The class registered for the file's extension reads it; an unknown extension raises
    // EInvalidGraphic "Unknown picture file extension (.xyz)".
    void LoadFromFile(const AnsiString& FileName);
    void SaveToFile(const AnsiString& FileName);
    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override;

    // The extension registry, shared by every picture. The last registration of an extension wins.
    static void RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                   TGraphicClass GraphicClass);
    static void UnregisterGraphicClass(TGraphicClass GraphicClass);
    // nullptr when no class is registered for the extension (with or without the dot).
    static TGraphicClass FileFormatClass(const AnsiString& Extension);

    TNotifyEvent OnChange;

protected:
    void Changed(TObject* Sender);
    void AssignTo(TPersistent* Dest) override;

private:
    void ForceType(TGraphicClass GraphicClass);
    void ReadData(TStream& Stream);
    void TakeGraphic(TGraphic* NewGraphic);

    TGraphic* graphic_ = nullptr;
};

// Creates an empty graphic of a registered graphic class.
TGraphic* NewGraphicOf(TGraphicClass GraphicClass);

} // namespace vcl
