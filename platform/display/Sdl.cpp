// The desktop display: one window of the screen's size shows the screen, and the user's mouse and
// keyboard in it become platform input.
#if PLATFORM_HAVE_SDL2

#include "platform/display/Display.h"
#include "platform/display/SdlInput.h"
#include "platform/rtl/AnsiString.h"
#include "platform/win32/user/host.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::display {
namespace {

class PlatformInput final : public InputSink {
public:
    void MouseMove(int x, int y) override { user::InjectMouseMove(x, y); }
    void MouseButton(int button, bool down) override { user::InjectMouseButton(button, down); }
    void MouseWheel(int delta) override { user::InjectMouseWheel(delta); }
    void Key(int vk, bool down) override { user::InjectKey(vk, down); }
    void Char(unsigned char ch) override { user::InjectChar(ch); }
};

} // namespace

InputSink& PlatformInputSink() {
    static PlatformInput sink;
    return sink;
}

namespace {

// The desktop's text uses bare line feeds; the platform's uses CR LF.
std::string ToDesktopLines(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            continue;
        }
        out += s[i];
    }
    return out;
}

std::string FromDesktopLines(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) {
            out += '\r';
        }
        out += s[i];
    }
    return out;
}

class SdlBackend final : public Backend {
public:
    SdlBackend(SDL_Window* window, int width, int height, uint32_t wakeType)
        : window_(window), width_(width), height_(height), wakeType_(wakeType),
          input_(PlatformInputSink(), width, height, wakeType) {
        Blacken();
        presenter_ = std::thread([this] { PresentWhileBlocked(); });
    }

    ~SdlBackend() override {
        {
            std::lock_guard<std::mutex> lock(damageMutex_);
            stop_ = true;
        }
        damageCv_.notify_all();
        presenter_.join();
        for (SDL_Cursor* c : cursors_) {
            if (c) {
                SDL_FreeCursor(c);
            }
        }
        if (audio_) {
            SDL_CloseAudioDevice(audio_);
        }
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    const char* Name() const override { return "sdl"; }
    bool Presents() const override { return true; }

    void Present(const uint32_t* pixels, int width, int height, const RECT& damage) override {
        auto start = std::chrono::steady_clock::now();
        RECT r = Clip(damage);
        r.right = std::min<LONG>(r.right, width);
        r.bottom = std::min<LONG>(r.bottom, height);
        if (r.left < r.right && r.top < r.bottom) {
            std::lock_guard<std::mutex> lock(frameMutex_);
            Show(r, pixels, width);
        }
        {
            std::lock_guard<std::mutex> lock(damageMutex_);
            lastUiPresent_ = start;
        }
        UpdateTitle();
        UpdateCursor();
    }

    void ScreenDamaged(const RECT& r) override {
        {
            std::lock_guard<std::mutex> lock(damageMutex_);
            if (pending_.left >= pending_.right || pending_.top >= pending_.bottom) {
                pending_ = r;
            } else {
                pending_.left = std::min(pending_.left, r.left);
                pending_.top = std::min(pending_.top, r.top);
                pending_.right = std::max(pending_.right, r.right);
                pending_.bottom = std::max(pending_.bottom, r.bottom);
            }
            lastNote_ = std::chrono::steady_clock::now();
        }
        damageCv_.notify_all();
    }

    bool PollInput() override {
        // The message loop looks at its queue very often while busy; the desktop is asked a few hundred
        // times a second at most.
        uint32_t now = SDL_GetTicks();
        if (now - lastPoll_ < 4 && polledOnce_) {
            return false;
        }
        polledOnce_ = true;
        lastPoll_ = now;
        bool any = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            any |= Handle(e);
        }
        input_.EndBatch();
        UpdateCursor();
        return any;
    }

    void WaitForInput(int timeoutMs) override {
        UpdateTitle();
        UpdateCursor();
        SDL_Event e;
        int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
        if (got) {
            Handle(e);
            while (SDL_PollEvent(&e)) {
                Handle(e);
            }
            input_.EndBatch();
        }
        lastPoll_ = SDL_GetTicks();
    }

    void Wake() override {
        // One wake event in the queue is enough, however many threads post.
        if (wakePending_.exchange(true)) {
            return;
        }
        SDL_Event e = {};
        e.type = wakeType_;
        SDL_PushEvent(&e);
    }

    void SetTitle(const std::string& utf8) override {
        if (utf8 != title_) {
            title_ = utf8;
            SDL_SetWindowTitle(window_, title_.c_str());
        }
    }

    void SetClipboardText(const std::string& ansi) override {
        SDL_SetClipboardText(vcl::AnsiToUtf8(ToDesktopLines(ansi)).c_str());
    }

    bool GetClipboardText(std::string& ansi) override {
        ansi.clear();
        if (!SDL_HasClipboardText()) {
            return false;
        }
        char* text = SDL_GetClipboardText();
        if (!text) {
            return false;
        }
        ansi = FromDesktopLines(vcl::Utf8ToAnsi(text));
        SDL_free(text);
        return !ansi.empty();
    }

    bool PlayWav(const uint8_t* data, size_t size) override {
        if (!data || size == 0 || size > 0x7FFFFFFF || !OpenAudio()) {
            return false;
        }
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
        if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
            return false;
        }
        // The device plays what it was opened for; each sound converts to it.
        SDL_AudioCVT cvt;
        int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, audioSpec_.format,
                                      audioSpec_.channels, audioSpec_.freq);
        if (built < 0) {
            SDL_FreeWAV(buffer);
            return false;
        }
        std::vector<Uint8> converted(static_cast<size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
        std::memcpy(converted.data(), buffer, length);
        SDL_FreeWAV(buffer);
        cvt.buf = converted.data();
        cvt.len = static_cast<int>(length);
        if (built > 0 && SDL_ConvertAudio(&cvt) != 0) {
            return false;
        }
        SDL_ClearQueuedAudio(audio_);
        SDL_QueueAudio(audio_, converted.data(), static_cast<Uint32>(built > 0 ? cvt.len_cvt : cvt.len));
        SDL_PauseAudioDevice(audio_, 0);
        return true;
    }

    void StopSound() override {
        if (audio_) {
            SDL_ClearQueuedAudio(audio_);
        }
    }

private:
    bool Handle(const SDL_Event& e) {
        switch (input_.Feed(e)) {
        case SdlInput::Effect::Wake:
            wakePending_ = false;
            return false;
        case SdlInput::Effect::Close:
            RequestClose();
            return true;
        case SdlInput::Effect::Expose: {
            std::lock_guard<std::mutex> lock(frameMutex_);
            Reshow(e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
            return false;
        }
        case SdlInput::Effect::None:
            return e.type != SDL_WINDOWEVENT;
        }
        return false;
    }

    RECT Clip(const RECT& r) const {
        return {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width_),
                std::min<LONG>(r.bottom, height_)};
    }

    // The window's own pixels are what it shows: presents write the damaged rectangles straight into
    // them, and the desktop asking for the window again is answered from them. They start black.
    void Blacken() {
        std::lock_guard<std::mutex> lock(frameMutex_);
        if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        }
    }

    // The desktop wants the window drawn again; frameMutex_ is held. A size change gives the window new
    // pixels, which are filled from the screen as now shown.
    void Reshow(bool newPixels) {
        if (!newPixels) {
            SDL_UpdateWindowSurface(window_);
            return;
        }
        RECT all = {0, 0, width_, height_};
        user::ComposeShown(all, Scratch());
        Show(all, scratch_.get(), width_);
    }

    // A frame of the screen's size for composing what other threads drew; frameMutex_ is held.
    uint32_t* Scratch() {
        if (!scratch_) {
            scratch_.reset(new uint32_t[static_cast<size_t>(width_) * height_]);
        }
        return scratch_.get();
    }

    // Copies rectangle r of `pixels` (rows of `stride` pixels) to the desktop window; frameMutex_ is held.
    void Show(const RECT& r, const uint32_t* pixels, int stride) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            return;
        }
        int w = std::min<int>(r.right, surface->w) - r.left;
        int h = std::min<int>(r.bottom, surface->h) - r.top;
        if (w <= 0 || h <= 0) {
            return;
        }
        if (SDL_MUSTLOCK(surface)) {
            SDL_LockSurface(surface);
        }
        const uint32_t* src = &pixels[static_cast<size_t>(r.top) * stride + r.left];
        uint8_t* dst = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(r.top) * surface->pitch +
                       static_cast<size_t>(r.left) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, src, stride * 4, surface->format->format, dst,
                          surface->pitch);
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
        SDL_Rect rect = {static_cast<int>(r.left), static_cast<int>(r.top), w, h};
        SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }

    // Another thread (an animation's player) may draw on the screen while the user-interface thread is
    // blocked and presents nothing. What it drew is shown from here when the user-interface thread has
    // not shown it itself shortly after, with the layered windows above it as last presented.
    void PresentWhileBlocked() {
        using namespace std::chrono;
        constexpr auto kGrace = milliseconds(40);
        std::unique_lock<std::mutex> lock(damageMutex_);
        for (;;) {
            damageCv_.wait(lock, [&] { return stop_ || pending_.left < pending_.right; });
            if (stop_) {
                return;
            }
            if (damageCv_.wait_for(lock, kGrace, [&] { return stop_; })) {
                return;
            }
            // Before its first present the user-interface thread is building the first screen, not
            // blocked: composing its half-painted windows would only cost start-up time.
            if (lastUiPresent_ >= lastNote_ || lastUiPresent_ == steady_clock::time_point{}) {
                pending_ = {0, 0, 0, 0};
                continue;
            }
            if (steady_clock::now() - lastUiPresent_ < kGrace) {
                continue;
            }
            RECT r = Clip(pending_);
            pending_ = {0, 0, 0, 0};
            lock.unlock();
            if (r.left < r.right && r.top < r.bottom) {
                std::lock_guard<std::mutex> frame(frameMutex_);
                user::ComposeShown(r, Scratch());
                Show(r, scratch_.get(), width_);
            }
            lock.lock();
        }
    }

    void UpdateTitle() { SetTitle(user::DesktopTitle()); }

    // The pointer takes the shape the program set, drawn by the desktop; shapes of the program's own
    // show as the arrow.
    void UpdateCursor() {
        SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
        switch (user::SystemCursorId(user::CurrentCursor())) {
        case 32513:
            shape = SDL_SYSTEM_CURSOR_IBEAM;
            break;
        case 32514:
            shape = SDL_SYSTEM_CURSOR_WAIT;
            break;
        case 32515:
            shape = SDL_SYSTEM_CURSOR_CROSSHAIR;
            break;
        case 32640:
        case 32646:
            shape = SDL_SYSTEM_CURSOR_SIZEALL;
            break;
        case 32642:
            shape = SDL_SYSTEM_CURSOR_SIZENWSE;
            break;
        case 32643:
            shape = SDL_SYSTEM_CURSOR_SIZENESW;
            break;
        case 32644:
            shape = SDL_SYSTEM_CURSOR_SIZEWE;
            break;
        case 32645:
            shape = SDL_SYSTEM_CURSOR_SIZENS;
            break;
        case 32648:
            shape = SDL_SYSTEM_CURSOR_NO;
            break;
        case 32649:
            shape = SDL_SYSTEM_CURSOR_HAND;
            break;
        case 32650:
            shape = SDL_SYSTEM_CURSOR_WAITARROW;
            break;
        default:
            break;
        }
        if (shape == shownCursor_) {
            return;
        }
        shownCursor_ = shape;
        if (!cursors_[shape]) {
            cursors_[shape] = SDL_CreateSystemCursor(shape);
        }
        if (cursors_[shape]) {
            SDL_SetCursor(cursors_[shape]);
        }
    }

    // The desktop window's close box closes the program as its main window's close box would; while
    // that window is disabled (a modal dialog is up) it does nothing, as that close box would not.
    void RequestClose() {
        HWND main = user::MainWindow();
        if (main && IsWindowEnabled(main)) {
            PostMessageA(main, WM_CLOSE, 0, 0);
        }
    }

    bool OpenAudio() {
        if (audio_) {
            return true;
        }
        if (audioFailed_) {
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            audioFailed_ = true;
            return false;
        }
        SDL_AudioSpec want = {};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &audioSpec_, 0);
        if (!audio_) {
            audioFailed_ = true;
            return false;
        }
        return true;
    }

    SDL_Window* window_;
    int width_, height_;
    uint32_t wakeType_;
    SdlInput input_;
    std::unique_ptr<uint32_t[]> scratch_; // made on first use; guarded by frameMutex_
    std::mutex frameMutex_;               // guards the window's pixels too
    // Damage drawn on the screen surface and not yet shown, and when presents happened.
    std::mutex damageMutex_;
    std::condition_variable damageCv_;
    RECT pending_ = {0, 0, 0, 0};
    std::chrono::steady_clock::time_point lastNote_, lastUiPresent_;
    bool stop_ = false;
    std::thread presenter_;
    std::string title_;
    std::atomic<bool> wakePending_{false};
    uint32_t lastPoll_ = 0;
    bool polledOnce_ = false;
    SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
    SDL_SystemCursor shownCursor_ = SDL_SYSTEM_CURSOR_ARROW;
    SDL_AudioDeviceID audio_ = 0;
    SDL_AudioSpec audioSpec_ = {};
    bool audioFailed_ = false;
};

} // namespace

std::unique_ptr<Backend> MakeSdl() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The screen is copied into the window's own pixels: no 3D renderer (and its threads) for that.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    uint32_t wakeType = SDL_RegisterEvents(1);
    int width, height;
    user::ScreenSize(width, height);
    SDL_Window* window =
        SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (!window || wakeType == static_cast<uint32_t>(-1)) {
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
        return nullptr;
    }
    SDL_StartTextInput();
    return std::make_unique<SdlBackend>(window, width, height, wakeType);
}

} // namespace platform::display

#endif
