/*
 * Drives the Windows animation control from a TAnimate object. The clip's state sits in plain
 * fields (open_, active_, the frame range), while the system window does the playing through ACM_*
 * messages and reports start and stop back as notifications. Setters that run while a form is
 * being read just store their value, and Loaded later opens and plays the clip from what was
 * stored. Since a recreated window starts without a clip, CreateWnd opens it again and resumes
 * playing.
 */
#include "platform/vcl/ComCtrls.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/rtl/Paths.h"
#include "platform/win32/controls/commctrl.h"

namespace vcl {

namespace {
// The bool exists just so that the registration runs during static initialization, before any form
// is read by this program's normal code.
const bool g_registered = (RegisterClasses({TAnimate::StaticClass()}), true);
} // namespace

void TAnimate::DescribeClass(TClassBuilder<TAnimate>& c) {
    c.Prop("Active", &TAnimate::Active, &TAnimate::SetActive)
        .Prop("AutoSize", &TAnimate::AutoSize, &TAnimate::SetAutoSize)
        .Prop("Center", &TAnimate::Center, &TAnimate::SetCenter)
        .Prop("FileName", &TAnimate::FileName, &TAnimate::SetFileName)
        .Prop("FrameCount", &TAnimate::FrameCount)
        .Prop("FrameHeight", &TAnimate::FrameHeight)
        .Prop("FrameWidth", &TAnimate::FrameWidth)
        .Prop("Open", &TAnimate::Open, &TAnimate::SetOpen)
        .Prop("Repetitions", &TAnimate::Repetitions, &TAnimate::SetRepetitions)
        .Prop("StartFrame", &TAnimate::StartFrame, &TAnimate::SetStartFrame)
        .Prop("StopFrame", &TAnimate::StopFrame, &TAnimate::SetStopFrame)
        .Prop("Timers", &TAnimate::Timers, &TAnimate::SetTimers)
        .Prop("Transparent", &TAnimate::Transparent, &TAnimate::SetTransparent)
        .Prop("OnOpen", &TAnimate::OnOpen)
        .Prop("OnClose", &TAnimate::OnClose)
        .Prop("OnStart", &TAnimate::OnStart)
        .Prop("OnStop", &TAnimate::OnStop)
        .Message(CN_COMMAND, &TAnimate::CNCommand);
}

TAnimate::TAnimate(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ = TControlStyle{csReflector};
    width_ = 100;
    height_ = 80;
    SetParentColor(true);
}

// While this holds, the setters for Open, Active and FileName touch no window: related properties
// may not have been read yet.
bool TAnimate::Reading() const {
    return ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
}

void TAnimate::CreateParams(TCreateParams& Params) {
    // The animation class has to be registered before CreateSubClass looks it up; otherwise its
    // window procedure would not be copied.
    InitCommonControls();
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, ANIMATE_CLASSA);
    // The system class opens a clip named by the window text; the clip is opened here instead.
    Params.Caption.clear();
    if (center_)
        Params.Style |= ACS_CENTER;
    if (transparent_)
        Params.Style |= ACS_TRANSPARENT;
    if (timers_)
        Params.Style |= ACS_TIMER;
}

void TAnimate::CreateWnd() {
    TWinControl::CreateWnd();
    // Reached with open_ set when RecreateWnd replaces the window. active_ is cleared first, so it
    // stays false if opening throws; Play sets it again.
    if (open_ && !Reading()) {
        bool wasActive = active_;
        active_ = false;
        OpenClip();
        if (wasActive)
            Play(startFrame_, stopFrame_, repetitions_);
    }
}

void TAnimate::Loaded() {
    TWinControl::Loaded();
    if (!open_)
        return;
    bool wasActive = active_;
    active_ = false;
    // Cleared so that SetOpen(true) does not return early, and so that a window created inside it
    // does not open the clip a second time.
    open_ = false;
    SetOpen(true);
    if (wasActive)
        Play(startFrame_, stopFrame_, repetitions_);
}

void TAnimate::ReadFrameInfo() {
    // Zeroed first, so an unreadable file leaves the sizes at 0 and AutoSize then leaves the
    // control alone.
    frameCount_ = frameWidth_ = frameHeight_ = 0;
    std::ifstream in(platform::paths::ToNative(fileName_), std::ios::binary);
    if (!in)
        return;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::avi::Clip clip;
    std::string error;
    if (!platform::avi::Read(bytes.data(), bytes.size(), clip, error))
        return;
    frameCount_ = int(clip.frames.size());
    frameWidth_ = clip.width;
    frameHeight_ = clip.height;
}

// Opens the clip in the window (which must exist) and fits the control when AutoSize is set.
void TAnimate::OpenClip() {
    if (fileName_.empty() || SendMessageA(handle_, ACM_OPENA, 0, LPARAM(fileName_.c_str())) == 0) {
        open_ = false;
        frameCount_ = frameWidth_ = frameHeight_ = 0;
        throw EInvalidOperation("Cannot open AVI");
    }
    ReadFrameInfo();
    // Fits the range to the new clip. With 20 frames, a stop of 0 or 30 becomes 20, and a start of
    // 25 then becomes 1.
    if (stopFrame_ <= 0 || stopFrame_ > frameCount_)
        stopFrame_ = frameCount_;
    if (startFrame_ < 1 || startFrame_ > stopFrame_)
        startFrame_ = 1;
    if (autoSize_ && frameWidth_ > 0 && frameHeight_ > 0) {
        // SetBounds takes the outer size, so the frame size is widened by whatever borders the
        // window's styles add.
        RECT r = {0, 0, frameWidth_, frameHeight_};
        AdjustWindowRectEx(&r, DWORD(GetWindowLongA(handle_, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongA(handle_, GWL_EXSTYLE)));
        SetBounds(left_, top_, r.right - r.left, r.bottom - r.top);
    }
}

void TAnimate::CloseClip() {
    // ACM_OPEN with a null name makes the system control drop its clip.
    if (HandleAllocated())
        SendMessageA(handle_, ACM_OPENA, 0, 0);
    active_ = false;
    frameCount_ = frameWidth_ = frameHeight_ = 0;
}

void TAnimate::SetOpen(bool Value) {
    if (Value == open_)
        return;
    if (Reading()) {
        open_ = Value;
        return;
    }
    if (Value) {
        // The window is made while open_ is still false, so CreateWnd leaves the opening to the
        // OpenClip call below.
        HandleNeeded();
        open_ = true;
        OpenClip();
        if (OnOpen)
            OnOpen(this);
    } else {
        CloseClip();
        open_ = false;
        if (OnClose)
            OnClose(this);
    }
}

void TAnimate::CheckOpen() {
    if (!open_)
        SetOpen(true);
}

void TAnimate::SetFileName(const AnsiString& Value) {
    if (Value == fileName_)
        return;
    bool wasOpen = open_ && !Reading();
    if (wasOpen)
        SetOpen(false);
    fileName_ = Value;
    if (!Reading()) {
        // A stop of 0 makes OpenClip take the last frame of the new clip instead of the old clip's
        // range.
        startFrame_ = 1;
        stopFrame_ = 0;
    }
    if (wasOpen && !fileName_.empty())
        SetOpen(true);
}

void TAnimate::SetActive(bool Value) {
    if (Reading()) {
        active_ = Value;
        return;
    }
    if (Value)
        Play(startFrame_, stopFrame_, repetitions_);
    else
        Stop();
}

// Opens the clip if needed, checks the range, stores it and starts. A ToFrame of 0 or less means
// the last frame, and a negative Count counts as 0, for ever.
void TAnimate::Play(int FromFrame, int ToFrame, int Count) {
    HandleNeeded();
    CheckOpen();
    if (ToFrame <= 0)
        ToFrame = frameCount_;
    if (FromFrame < 1 || FromFrame > ToFrame || ToFrame > frameCount_)
        throw EInvalidOperation(Format("Frames must lie between 1 and %d", {frameCount_}));
    startFrame_ = FromFrame;
    stopFrame_ = ToFrame;
    repetitions_ = Count < 0 ? 0 : Count;
    // Set first: the start notification arrives while the clip is being started.
    active_ = true;
    // The control counts frames from 0 and takes -1 as endless, so frames 1..20 with Count 0 are
    // sent as 0..19 with -1.
    if (SendMessageA(handle_, ACM_PLAY, WPARAM(repetitions_ == 0 ? -1 : repetitions_),
                     MAKELPARAM(FromFrame - 1, ToFrame - 1)) == 0) {
        active_ = false;
        throw EInvalidOperation("Cannot play AVI");
    }
    if (SendMessageA(handle_, ACM_ISPLAYING, 0, 0) == 0)
        active_ = false;
}

void TAnimate::Stop() {
    if (HandleAllocated())
        SendMessageA(handle_, ACM_STOP, 0, 0);
    active_ = false;
}

void TAnimate::Seek(int Frame) {
    CheckOpen();
    if (Frame < 1 || Frame > frameCount_)
        throw EInvalidOperation(Format("Frames must lie between 1 and %d", {frameCount_}));
    Stop();
    // Playing one frame once, from and to the same index, leaves that frame on show.
    SendMessageA(handle_, ACM_PLAY, 1, MAKELPARAM(Frame - 1, Frame - 1));
}

void TAnimate::Reset() {
    CheckOpen();
    startFrame_ = 1;
    stopFrame_ = frameCount_;
    Seek(1);
}

// Applies a changed range or count to a running clip; a stopped one picks it up at the next Play.
void TAnimate::Restart() {
    if (active_ && !Reading()) {
        Stop();
        Play(startFrame_, stopFrame_, repetitions_);
    }
}

void TAnimate::SetRepetitions(int Value) {
    if (Value == repetitions_)
        return;
    repetitions_ = Value < 0 ? 0 : Value;
    Restart();
}

void TAnimate::SetStartFrame(int Value) {
    if (Value == startFrame_)
        return;
    // Without an open clip there is no frame count to check against; OpenClip corrects the value
    // later.
    if (!Reading() && open_ && (Value < 1 || Value > frameCount_))
        throw EInvalidOperation(Format("Frames must lie between 1 and %d", {frameCount_}));
    startFrame_ = Value;
    Restart();
}

void TAnimate::SetStopFrame(int Value) {
    if (Value == stopFrame_)
        return;
    if (!Reading() && open_ && (Value < 1 || Value > frameCount_))
        throw EInvalidOperation(Format("Frames must lie between 1 and %d", {frameCount_}));
    stopFrame_ = Value;
    Restart();
}

void TAnimate::SetAutoSize(bool Value) {
    if (Value == autoSize_)
        return;
    autoSize_ = Value;
    if (autoSize_ && open_ && HandleAllocated() && frameWidth_ > 0) {
        RECT r = {0, 0, frameWidth_, frameHeight_};
        AdjustWindowRectEx(&r, DWORD(GetWindowLongA(handle_, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongA(handle_, GWL_EXSTYLE)));
        SetBounds(left_, top_, r.right - r.left, r.bottom - r.top);
    }
}

void TAnimate::SetCenter(bool Value) {
    if (Value == center_)
        return;
    center_ = Value;
    // Centring is a window style given in CreateParams, so the window is made again; SetTimers and
    // SetTransparent do the same.
    RecreateWnd();
}

void TAnimate::SetTimers(bool Value) {
    if (Value == timers_)
        return;
    timers_ = Value;
    RecreateWnd();
}

void TAnimate::SetTransparent(bool Value) {
    if (Value == transparent_)
        return;
    transparent_ = Value;
    RecreateWnd();
}

// Receives the notifications that the parent window reflects back. The stop notice is what clears
// active_ when the last repetition ends by itself.
void TAnimate::CNCommand(TWMCommand& Message) {
    switch (Message.NotifyCode()) {
    case ACN_START:
        if (OnStart)
            OnStart(this);
        break;
    case ACN_STOP:
        active_ = false;
        if (OnStop)
            OnStop(this);
        break;
    default:
        break;
    }
}

} // namespace vcl
