// The "SysAnimate32" class: plays a silent AVI clip. Without ACS_TIMER a player thread of its own paints
// each frame straight onto the screen (under the screen lock), so the clip keeps moving while the
// user-interface thread is busy; with ACS_TIMER the frames advance on a window timer.
#include "platform/win32/controls/commctrl.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Threads.h"
#include "platform/win32/controls/ctl_internal.h"
#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/user/user_internal.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace platform::controls::detail {
namespace {

// Timer identifiers belong to a window, so several animation controls can share this value without
// disturbing each other.
constexpr UINT_PTR kTimerId = 1;

// Tells the window that the player has run out of repeats. A registered message cannot collide
// with the ACM_* numbers, which lie in the WM_USER range. The static asks for it once.
UINT DoneMessage() {
    static UINT m = RegisterWindowMessageA("PlatformAnimateDone");
    return m;
}

struct Animate;

// Everything the player thread reads; the window's state owns it and stops the thread before changing it.
struct Playback {
    std::shared_ptr<const avi::Clip> clip;
    int from = 0, to = 0;
    int repeat = 1; // -1: for ever
    POINT origin = {0, 0};
    bool transparent = false;
    uint32_t key = 0;
    // Atomic because Paint stores a new colour while the player may be composing a frame.
    std::atomic<uint32_t> background{0xFFD4D0C8u};
    // The frame on show, shared both ways: whoever advances the clip stores it and Paint reads it,
    // so a repaint in mid-play shows the current frame.
    std::atomic<int> frame{0};
    // Held from Play until StopPlaying; null with ACS_TIMER, where frames go through Paint.
    HDC dc = nullptr; // the window's DC, drawn on by the player
};

// Converts a frame for drawing: key-coloured pixels take the background when the clip is transparent.
void Compose(const avi::Clip& clip, int index, bool transparent, uint32_t key, uint32_t background,
             std::vector<uint32_t>& out) {
    const auto& src = clip.frames[size_t(index)];
    out.assign(src.begin(), src.end());
    if (transparent) {
        for (uint32_t& p : out) {
            if (p == key) {
                p = background;
            }
        }
    }
}

void Blit(HDC dc, const avi::Clip& clip, POINT at, const std::vector<uint32_t>& pixels) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = clip.width;
    // A negative height marks the rows as top-down, the order in which the clip stores them; a
    // positive one would draw the frame upside down.
    bi.bmiHeader.biHeight = -clip.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, at.x, at.y, clip.width, clip.height, 0, 0, clip.width, clip.height, pixels.data(), &bi,
                  DIB_RGB_COLORS, SRCCOPY);
}

class Player final : public vcl::TThread {
public:
    // The thread is created suspended, so the window can store the Player before Start lets
    // Execute run.
    Player(HWND hwnd, std::shared_ptr<Playback> play)
        : vcl::TThread(true), hwnd_(hwnd), play_(std::move(play)) {}
    // Stopping here, before the members are destroyed, keeps Execute from using wake_ or play_
    // after they are gone.
    ~Player() override { Stop(); }
    // Returns once Execute has ended. A thread that never started or has already finished needs no
    // wait. The caller must not hold the screen lock: the player may be waiting for it, and the
    // two would then block each other.
    void Stop() {
        if (Suspended() || Finished()) {
            return;
        }
        Terminate();
        // Without this, WaitFor would last until the current frame's delay ran out.
        wake_.Set();
        WaitFor();
    }

protected:
    void Execute() override {
        const avi::Clip& clip = *play_->clip;
        // Whole milliseconds, at least 1: 66667 microseconds gives 66, and anything under 1000
        // gives 1 rather than a loop without delay.
        const int64_t step = std::max<int64_t>(1, clip.microsPerFrame / 1000);
        const int64_t start = platform::clock::NowMs();
        int remaining = play_->repeat;
        std::vector<uint32_t> pixels;
        for (int64_t shown = 1; !Terminated(); ++shown) {
            // Each deadline is counted from the start, so drawing time does not add up. With a
            // step of 66, frame changes fall due at 66, 132 and 198 ms; a late player skips the
            // wait and catches up without dropping frames.
            const int64_t wait = start + shown * step - platform::clock::NowMs();
            if (wait > 0 && wake_.Wait(wait)) {
                break;
            }
            if (Terminated()) {
                break;
            }
            int next = play_->frame.load() + 1;
            if (next > play_->to) {
                // A pass is counted when its last frame has had its time. With frames 0 to 2 and a
                // repeat of 2, the first overrun leaves 1 and goes back to 0; the second leaves 0
                // and ends on frame 2. A count of -1 is never lowered, so it never reaches 0.
                if (remaining > 0) {
                    --remaining;
                }
                if (remaining == 0) {
                    PostMessageA(hwnd_, DoneMessage(), 0, 0);
                    break;
                }
                next = play_->from;
            }
            play_->frame = next;
            Compose(clip, next, play_->transparent, play_->key, play_->background.load(), pixels);
            // Taken after composing and released at the end of each round, so the lock is held
            // neither for the pixel work nor for the wait.
            std::lock_guard lock(platform::gdi::ScreenLock());
            Blit(play_->dc, clip, play_->origin, pixels);
        }
    }

private:
    HWND hwnd_;
    std::shared_ptr<Playback> play_;
    platform::clock::Event wake_{true, false};
};

struct Animate {
    std::shared_ptr<Playback> play = std::make_shared<Playback>();
    std::unique_ptr<Player> player;
    // Set before ACN_START is sent and cleared before ACN_STOP, so a parent that asks
    // ACM_ISPLAYING inside either notification gets the matching answer.
    bool playing = false;
    bool timer = false;
    // Passes left in timer mode; the player thread keeps its own count.
    int remaining = 0;
};

DWORD Style(HWND hwnd) {
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}

// A transparent clip's key colour becomes the background colour the parent set in the DC.
uint32_t Pixel(COLORREF c) {
    return 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

POINT ClipOrigin(HWND hwnd, const avi::Clip& clip) {
    if (!(Style(hwnd) & ACS_CENTER)) {
        return {0, 0};
    }
    RECT r;
    GetClientRect(hwnd, &r);
    // A clip larger than the client area gets a negative origin and is cropped on both sides: a
    // width of 40 in a client area of 20 starts at -10.
    return {(r.right - clip.width) / 2, (r.bottom - clip.height) / 2};
}

void Paint(HWND hwnd, HDC dc, Animate& a) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH brush = ControlColor(hwnd, WM_CTLCOLORSTATIC, dc);
    // Read after ControlColor, because the parent sets this colour in the DC while answering that
    // message.
    a.play->background = Pixel(GetBkColor(dc));
    const auto clip = a.play->clip;
    if (!clip) {
        FillRect(dc, &r, brush);
        return;
    }
    POINT at = ClipOrigin(hwnd, *clip);
    a.play->origin = at;
    int saved = SaveDC(dc);
    // The frame's rectangle is left out of the fill so the background does not flash through at
    // each repaint. RestoreDC must come before Blit, or the frame itself would be clipped away.
    ExcludeClipRect(dc, at.x, at.y, at.x + clip->width, at.y + clip->height);
    FillRect(dc, &r, brush);
    RestoreDC(dc, saved);
    std::vector<uint32_t> pixels;
    Compose(*clip, a.play->frame.load(), a.play->transparent, a.play->key, a.play->background.load(), pixels);
    std::lock_guard lock(platform::gdi::ScreenLock());
    Blit(dc, *clip, at, pixels);
}

void Redraw(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Can be called at any time, even when nothing plays; ACN_STOP is sent only if a clip was playing.
// The player has to end before its DC is released, since it draws on that DC until then.
void StopPlaying(HWND hwnd, Animate& a, bool notify) {
    const bool was = a.playing;
    if (a.player) {
        a.player->Stop();
        a.player.reset();
    }
    if (a.timer) {
        KillTimer(hwnd, kTimerId);
        a.timer = false;
    }
    if (a.play->dc) {
        ReleaseDC(hwnd, a.play->dc);
        a.play->dc = nullptr;
    }
    a.playing = false;
    if (was && notify) {
        Notify(hwnd, ACN_STOP);
    }
}

// An identifier is looked up only as a resource, 101 under the key "#101". A string name with a
// module is tried as a resource first and then as a file; without a module it is a file name
// straight away.
bool ReadClipBytes(HINSTANCE instance, LPCSTR name, std::vector<uint8_t>& bytes) {
    if (IS_INTRESOURCE(name) || instance) {
        std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(uintptr_t(name)) : std::string(name);
        if (const platform::res::Resource* r = platform::res::Find("AVI", key)) {
            bytes.assign(r->data, r->data + r->size);
            return true;
        }
        if (IS_INTRESOURCE(name)) {
            return false;
        }
    }
    std::ifstream in(platform::paths::ToNative(name), std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

LRESULT Open(HWND hwnd, Animate& a, HINSTANCE instance, LPCSTR name) {
    StopPlaying(hwnd, a, true);
    // The old clip is dropped before the new one is read, so a failed open leaves the control
    // empty.
    a.play = std::make_shared<Playback>();
    if (!name) {
        Redraw(hwnd);
        return TRUE;
    }
    std::vector<uint8_t> bytes;
    auto clip = std::make_shared<avi::Clip>();
    std::string error;
    if (!ReadClipBytes(instance, name, bytes) || !avi::Read(bytes.data(), bytes.size(), *clip, error)) {
        Redraw(hwnd);
        return FALSE;
    }
    a.play->clip = clip;
    a.play->transparent = (Style(hwnd) & ACS_TRANSPARENT) != 0;
    // The top-left pixel of the first frame sets the key for the whole clip, which therefore needs
    // at least one non-empty frame.
    a.play->key = clip->frames[0][0];
    if (!(Style(hwnd) & ACS_CENTER)) {
        RECT r = {0, 0, clip->width, clip->height};
        // Grows the clip's size by the window's borders, so that the client area comes out exactly
        // as large as the clip.
        AdjustWindowRectEx(&r, Style(hwnd), FALSE, DWORD(GetWindowLongA(hwnd, GWL_EXSTYLE)));
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Redraw(hwnd);
    if (Style(hwnd) & ACS_AUTOPLAY) {
        SendMessageA(hwnd, ACM_PLAY, WPARAM(-1), MAKELPARAM(0, 0xFFFF));
    }
    return TRUE;
}

// The range is checked before anything stops, so a refused request leaves current playback
// running. An end past the clip is cut to the last frame: 0 to 0xFFFF on ten frames plays 0 to 9.
// A repeat of 0 counts as 1, and any negative one means for ever.
LRESULT Play(HWND hwnd, Animate& a, int repeat, int from, int to) {
    const auto clip = a.play->clip;
    if (!clip) {
        return FALSE;
    }
    const int count = int(clip->frames.size());
    if (to == 0xFFFF || to >= count) {
        to = count - 1;
    }
    if (from < 0 || from >= count || from > to) {
        return FALSE;
    }
    StopPlaying(hwnd, a, false);
    a.play->from = from;
    a.play->to = to;
    a.play->repeat = repeat < 0 ? -1 : std::max(repeat, 1);
    a.play->frame = from;
    a.remaining = a.play->repeat;
    // Paints the first frame at once; the player and the timer both begin with the frame after it.
    Redraw(hwnd);
    if (from == to && a.play->repeat == 1) {
        // A seek shows the frame; nothing plays.
        return TRUE;
    }
    a.playing = true;
    Notify(hwnd, ACN_START);
    // The parent may destroy the window while handling ACN_START, which also frees `a`, so nothing
    // below may touch it then.
    if (!IsWindow(hwnd)) {
        return TRUE;
    }
    const UINT step = std::max<UINT>(1, clip->microsPerFrame / 1000);
    if (Style(hwnd) & ACS_TIMER) {
        a.timer = true;
        SetTimer(hwnd, kTimerId, step, nullptr);
        return TRUE;
    }
    a.play->dc = GetDC(hwnd);
    a.play->origin = ClipOrigin(hwnd, *clip);
    a.player = std::make_unique<Player>(hwnd, a.play);
    a.player->Start();
    return TRUE;
}

// Counts passes as the player does, but on the window's own thread, drawing through Redraw. Late
// ticks are not made up for, so a busy thread slows the clip.
void Tick(HWND hwnd, Animate& a) {
    int next = a.play->frame.load() + 1;
    if (next > a.play->to) {
        if (a.remaining > 0) {
            --a.remaining;
        }
        if (a.remaining == 0) {
            StopPlaying(hwnd, a, true);
            return;
        }
        next = a.play->from;
    }
    a.play->frame = next;
    Redraw(hwnd);
}

LRESULT CALLBACK AnimateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Animate* a = StateOf<Animate>(hwnd);
    // Messages can arrive before WM_NCCREATE has stored the state and after WM_NCDESTROY has
    // cleared it.
    if (!a && msg != WM_NCCREATE) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Registration answers 0 on failure, which is also WM_NULL; the second test keeps that message
    // from being taken for the player's.
    if (msg == DoneMessage() && DoneMessage() != 0) {
        if (a->playing && a->player && a->player->Finished()) {
            StopPlaying(hwnd, *a, true);
        }
        return 0;
    }
    switch (msg) {
    case WM_NCCREATE:
        SetState(hwnd, new Animate);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lParam);
        // The window text given at creation names the clip. Open's answer is ignored, so a clip
        // that cannot be read still leaves a working, empty control.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && *cs->lpszName) {
            Open(hwnd, *a, cs->hInstance, cs->lpszName);
        }
        return 0;
    }
    case WM_DESTROY:
        StopPlaying(hwnd, *a, false);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        StopPlaying(hwnd, *a, false);
        SetState<Animate>(hwnd, nullptr);
        delete a;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        // Paint covers the whole client area itself, so erasing first would only add flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        if (wParam) {
            Paint(hwnd, reinterpret_cast<HDC>(wParam), *a);
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(hwnd, dc, *a);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_SIZE:
        if (a->play->clip) {
            a->play->origin = ClipOrigin(hwnd, *a->play->clip);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_TIMER:
        if (wParam == kTimerId && a->timer) {
            Tick(hwnd, *a);
            return 0;
        }
        break;
    case WM_NCHITTEST:
        // Lets mouse input go to the window underneath.
        return HTTRANSPARENT;
    case ACM_OPENA:
        return Open(hwnd, *a, reinterpret_cast<HINSTANCE>(wParam), reinterpret_cast<LPCSTR>(lParam));
    case ACM_PLAY:
        return Play(hwnd, *a, int(wParam), LOWORD(lParam), HIWORD(lParam));
    case ACM_STOP:
        StopPlaying(hwnd, *a, true);
        return TRUE;
    case ACM_ISPLAYING:
        return a->playing ? TRUE : FALSE;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterAnimateClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AnimateProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = ANIMATE_CLASSA;
    platform::user::RegisterSystemClass(wc, kAnimateAtom);
}

} // namespace platform::controls::detail

void WINAPI InitCommonControls() {
    platform::controls::RegisterControlClasses();
}

// Only the size is checked. dwICC is not looked at: any selection registers the same classes.
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        return FALSE;
    }
    platform::controls::RegisterControlClasses();
    return TRUE;
}
