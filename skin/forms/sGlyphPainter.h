// The glyph painter the skinned buttons share: a button's glyph bitmap or image-list image, with its
// blend, grey, disabled and reflection options, into the button's cached look or onto any canvas; the
// image of a standard button drawn for its window adapter; and the window classes the window-creation
// hook leaves alone.
//
// Nothing here raises: a missing list, an index out of range or an empty glyph draws nothing.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "skin/core/sConst.h"

namespace skin {

class TsCommonData;

// What a button gives the painter.
struct TButtonGlyphContent {
    // The button: its size bounds the temporary copy made when painting onto another canvas.
    vcl::TControl* Control = nullptr;
    vcl::TCustomImageList* Images = nullptr;
    // The glyph strip (a bit button's Glyph); used when not empty, before the image list.
    vcl::TBitmap* Glyph = nullptr;
    int32_t ImageIndex = -1;
    // Where the glyph goes, in the button's coordinates.
    vcl::TRect GlyphRect;
    // Frames side by side in Glyph.
    int32_t FrameCount = 1;
    bool Enabled = true;
    // Percent of see-through in the normal state.
    int32_t Blend = 0;
    bool Down = false;
    bool Grayed = false;
    // 0 normal, 1 hot, 2 pressed.
    int32_t State = 0;
    TsDisabledGlyphKind DisabledKind{dgBlended};
    bool Reflected = false;
    // The button's skin state: its LookCache is the cache painted into, its section gives the grey colour.
    TsCommonData* SkinData = nullptr;
};

// The buttons the painter serves describe themselves through this.
class IButtonGlyphSource {
public:
    virtual ~IButtonGlyphSource() = default;
    virtual TButtonGlyphContent ButtonGlyphContent() = 0;
};

// Paints the content of Control, which must be an IButtonGlyphSource (anything else returns at once).
// A nil Canvas means the cache bitmap's canvas (SkinData's LookCache).
void PaintButtonContent(vcl::TControl* Control, vcl::TCanvas* Canvas);
void PaintButtonContent(const TButtonGlyphContent& Content, vcl::TCanvas* Canvas);

// What a standard button's window adapter gives DrawButtonGlyph.
struct TButtonGlyphAdapter {
    vcl::TCustomImageList* Images = nullptr;
    // Used instead of Images when the item state is neither 0 nor exactly ODS_DISABLED and it holds the
    // index.
    vcl::TCustomImageList* HotImages = nullptr;
    // The glyph at the left edge (5 pixels in), else centred.
    bool LeftGlyph = false;
    // The button's style value: 2 moves a centred glyph 8 pixels left.
    int32_t Style = 0;
    // A caption line below the glyph leaves less height to centre it in.
    bool ShowCaption = false;
    // The caption's font (nil: the bitmap canvas's own).
    vcl::TFont* Font = nullptr;
    // Frames side by side in an alpha list's images (normal, hot, pressed).
    int32_t FrameCount = 1;
};

// Draws image ImageIndex into Bitmap at the glyph position the adapter's layout gives. ItemState: the
// owner-draw state bits (ODS_SELECTED and 8 shift the glyph by one pixel; alpha lists show frame 1 for
// 0x40 and 2 for 8).
void DrawButtonGlyph(const TButtonGlyphAdapter& Adapter, UINT ItemState, vcl::TBitmap* Bitmap,
                     int32_t ImageIndex);

// The sorted class names ("TApplication", "TfcPopup") whose windows the window-creation hook leaves
// alone; nullptr outside start-up and finalisation.
vcl::TStringList* SkipClassList();

void sGlyphPainterStartup();
void sGlyphPainterFinalize();

} // namespace skin
