// Adapters of the controls that scroll: edit-like windows and list boxes, combo boxes and their drop-down
// lists, list views, grids, tree views, a virtual tree of another library and the MDI client. All of them
// keep the skinned scroll bars of TacScrollWnd and add a border painted into the skin data's cache and
// copied as a frame around the client, the control's colours taken from the skin, and repaints of the bars
// after anything that may scroll. Controls of other libraries are driven through their published
// properties by name; a property a control does not publish is left alone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/vcl/Closure.h"
#include "skin/adapters/acSBUtils_Scroll.h"

namespace vcl {
class TCustomForm;
}

namespace skin {

class TsSkinProvider;
class TacComboListWnd;

// Between the scroll adapter and the edit family: the border cache, background changes on sizing and a
// bar refresh after whatever scrolled.
class TacBaseWnd : public TacScrollWnd {
public:
    using TacScrollWnd::TacScrollWnd;
    void HandleMessage(vcl::TMessage& Message) override;

    int32_t Reserved = 0;

protected:
    // The window is shown on the screen.
    bool WindowVisible() const;
};

class TacEditWnd : public TacBaseWnd {
public:
    // Section empty: "EDIT".
    TacEditWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager, TsCommonData* SkinData);
    void RememberControlParams() override;
    void RestoreControlParams() override;
    void ApplySkinParams() override;
    void HandleMessage(vcl::TMessage& Message) override;

    vcl::TColor BgColor = vcl::clWindow;
    vcl::TColor SavedFocusColor = vcl::clWindow;
    vcl::TColor FrameColor = vcl::clBlack;

protected:
    // The edit family's colours on the owner control; false when the adapter went away meanwhile.
    bool ApplyControlColors();
    // Border from the cache EdgeLeft pixels wide, then the scroll frame.
    void PaintFrameTo(HDC DC);
    // WM_PRINT: the frame, then the client through its own paint messages at the client's offset.
    void PrintWindow(vcl::TMessage& Message);
    void PrintClient(HDC DC);
    // The client's size inside the cache: the cache less both borders and each visible bar.
    vcl::TPoint ClientSizeInCache() const;
    // The skin's section for the colours, nullptr when there is none.
    const TsGeneralData* SectionData() const;
    bool HasFocusColor() const;
    void HandleNCPaint(vcl::TMessage& Message);
    void HandlePaint(vcl::TMessage& Message);
    void HandleEraseBkgnd(vcl::TMessage& Message);
    void HandleFocus(vcl::TMessage& Message);
    bool HandleCommand(vcl::TMessage& Message);
    void AfterMessage(const vcl::TMessage& Message);
    // Clip and guard tests shared by WM_PAINT and WM_ERASEBKGND; true when the message ends there.
    bool PaintBlocked(vcl::TMessage& Message) const;
};

// The drop-down list of a combo box.
class TacComboListWnd : public TacEditWnd {
public:
    using TacEditWnd::TacEditWnd;
    // The list's own constructor: the "EDIT" section and the simple-list flag; a list of a simple combo
    // box stays visible. Finish it with Create(HasItems).
    TacComboListWnd(HWND ListHandle, bool Simple, TsSkinManager* Manager);
    void HandleMessage(vcl::TMessage& Message) override;

    bool ListTracking = false;
    bool SimpleList = false;

private:
    void PrepareListCache();
};

class TacComboBoxWnd : public TacEditWnd {
public:
    using TacEditWnd::TacEditWnd;
    TacComboBoxWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                   TsCommonData* SkinData);
    void HandleMessage(vcl::TMessage& Message) override;
    // The drop-down button in window coordinates; empty without CBS_DROPDOWN.
    virtual vcl::TRect ButtonRect();

    HWND ListHandle = nullptr;
    std::unique_ptr<TsCommonData> ButtonData;
    TacAdapterPtr<TacComboListWnd> ListAdapter;
    bool InCtlColor = false;
    bool MouseAbove = false;

    // The state the button is painted in: 2 while the list shows, 1 hot, else 0.
    int32_t ButtonState() const;

protected:
    ~TacComboBoxWnd() override;

private:
    void PaintButton(HDC DC);
    void RepaintButton();
    void PaintComboText(HDC DC);
    void PaintSimpleEdit(HDC DC);
    void CopyFrame(int32_t Width);
    void HandleCtlColorList(vcl::TMessage& Message);
    void DropList();
    HBRUSH BrushOf(vcl::TColor Colour);

    std::map<int32_t, HBRUSH> brushes_;
};

class TacListViewWnd : public TacEditWnd {
public:
    using TacEditWnd::TacEditWnd;
    void Create(bool Repaint) override;
    void RememberControlParams() override;
    void RestoreControlParams() override;
    void ApplySkinParams() override;
    void HandleMessage(vcl::TMessage& Message) override;

    HWND HeaderHandle = nullptr;
    WNDPROC HeaderInstance = nullptr;
    WNDPROC OldHeaderProc = nullptr;
    int32_t PressedColumn = -1;
    int32_t HotColumn = -1;
    int32_t HeaderHeight = 0;
    bool HeaderPressed = false;

    // 0 icon, 1 small icon, 2 list, 3 report.
    int32_t ViewStyle() const;
    // Every column of the header painted from the skin into DC.
    void PaintHeader(HDC DC);

protected:
    ~TacListViewWnd() override;

private:
    static LRESULT HeaderThunk(void* Self, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT HeaderMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
    void HookHeader(HWND Header);
    void UnhookHeader();
    void PaintColumn(HDC DC, int32_t Index);
    void ScrollByTrack(vcl::TMessage& Message);

    int32_t lastTrackPos_ = 0;
    bool tracking_ = false;
};

// Saved colour properties of a grid, by name.
struct TacGridColors {
    vcl::TColor FixedColor = vcl::clBlack, TitleFontColor = vcl::clBlack, FixedFontColor = vcl::clBlack,
                FooterColor = vcl::clBlack, FooterCellColor = vcl::clBlack, TitleColor = vcl::clBlack,
                IndicatorIconColor = vcl::clBlack, SelectionColor = vcl::clBlack,
                SelectionTextColor = vcl::clBlack, GridLineColor = vcl::clBlack,
                FixedLineColor = vcl::clBlack, GradientFrom = vcl::clBlack, GradientTo = vcl::clBlack,
                GradientMirrorFrom = vcl::clBlack, GradientMirrorTo = vcl::clBlack;
};

class TacGridWnd : public TacEditWnd {
public:
    using TacEditWnd::TacEditWnd;
    void RememberControlParams() override;
    void RestoreControlParams() override;
    void ApplySkinParams() override;
    void HandleMessage(vcl::TMessage& Message) override;

    TacGridColors Saved;

private:
    int32_t trackedPos_ = 0;
};

class TacGridEhWnd : public TacGridWnd {
public:
    using TacGridWnd::TacGridWnd;
    void HandleMessage(vcl::TMessage& Message) override;
};

class TacTreeViewWnd : public TacEditWnd {
public:
    using TacEditWnd::TacEditWnd;
    void RestoreControlParams() override;
    void ApplySkinParams() override;
    void HandleMessage(vcl::TMessage& Message) override;
};

// What a virtual tree hands its header-drawing events: where to paint one column and in which state. The
// column object is read through its published "Text" and "Options".
struct TacHeaderPaintInfo {
    HDC DC = nullptr;
    vcl::TRect Rect;
    vcl::TObject* Column = nullptr;
    bool IsHot = false;
    bool IsDown = false;
    bool ShowSortGlyph = false;
};
using TacHeaderQueryEvent = vcl::Closure<void(vcl::TObject*, TacHeaderPaintInfo&, int32_t&)>;
using TacHeaderDrawEvent = vcl::Closure<void(vcl::TObject*, TacHeaderPaintInfo&, int32_t)>;

class TacVirtualTreeViewWnd : public TacEditWnd {
public:
    using TacEditWnd::TacEditWnd;
    void RememberControlParams() override;
    void RestoreControlParams() override;
    void ApplySkinParams() override;
    void HandleMessage(vcl::TMessage& Message) override;

    vcl::TColor SavedCompressedColor = vcl::clBlack, SavedFileColor = vcl::clBlack,
                SavedFolderColor = vcl::clBlack;
    bool SavedOwnerDraw = false;

    // The handlers put on the control when it has none of its own: the adapter draws the header's
    // background and columns itself.
    void HeaderDrawQueryElements(vcl::TObject* Sender, TacHeaderPaintInfo& PaintInfo, int32_t& Elements);
    void AdvancedHeaderDraw(vcl::TObject* Sender, TacHeaderPaintInfo& PaintInfo, int32_t Elements);

private:
    bool ownQueryHandler_ = false;
    bool ownDrawHandler_ = false;
};

class TacMDIWnd : public TacBaseWnd {
public:
    // The MDI client window of Provider's form (Provider may be nullptr: no frame to tell); the adapter
    // paints from its own skin data of section "MDIAREA".
    TacMDIWnd(HWND ClientHandle, TsSkinProvider* Provider, TsSkinManager* Manager);
    void HandleMessage(vcl::TMessage& Message) override;

    vcl::TCustomForm* MDIForm = nullptr;
    TsSkinProvider* FormProvider = nullptr;
    TsCommonData* ProviderData = nullptr;

    // How many pixels one position step of a bar scrolls the client.
    static constexpr int32_t ScrollStep = 8;

private:
    void ScrollClient(vcl::TMessage& Message);
    void PaintClientArea(HDC DC);
    void PaintClientEdge();
    void AfterArrange();
    void MarkFrameChanged();
    bool ChildMaximized() const;
    bool HandleCommand(vcl::TMessage& Message);
};

// Fills the kind rows of these adapters in the adapter registry; empties them.
void acSBUtils_EditStartup();
void acSBUtils_EditFinalize();

} // namespace skin
