// Common controls of the forms library: the animation control (TAnimate) over "SysAnimate32".
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

// A silent AVI clip played in a control. Frames count from 1. Opening reads the clip's frame count and
// size; AutoSize then fits the control to the frame. Setting Active plays StartFrame..StopFrame
// Repetitions times (0: for ever); Stop, or the end of the last repetition, clears it (OnStop).
// Opening a file that is not a clip the control can play raises EInvalidOperation "Cannot open AVI".
// Without Timers the clip plays on a thread of its own and keeps moving while the program is busy.
class TAnimate : public TWinControl {
    VCL_CLASS(TAnimate, TWinControl)
public:
    explicit TAnimate(TComponent* AOwner);

    bool Active() const { return active_; }
    void SetActive(bool Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    bool Center() const { return center_; }
    void SetCenter(bool Value);
    const AnsiString& FileName() const { return fileName_; }
    void SetFileName(const AnsiString& Value);
    bool Open() const { return open_; }
    void SetOpen(bool Value);
    int Repetitions() const { return repetitions_; }
    void SetRepetitions(int Value);
    int StartFrame() const { return startFrame_; }
    void SetStartFrame(int Value);
    int StopFrame() const { return stopFrame_; }
    void SetStopFrame(int Value);
    bool Timers() const { return timers_; }
    void SetTimers(bool Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    // Of the open clip (0 when closed).
    int FrameCount() const { return frameCount_; }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }

    // Plays frames FromFrame..ToFrame Count times (0: for ever), opening the clip first when needed.
    void Play(int FromFrame, int ToFrame, int Count);
    void Stop();
    // Shows one frame; nothing plays.
    void Seek(int Frame);
    // The whole clip again: StartFrame 1, StopFrame the last frame, the first frame shown.
    void Reset();

    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    TNotifyEvent OnStart;
    TNotifyEvent OnStop;

    void Loaded() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void CNCommand(TWMCommand& Message);

private:
    static void DescribeClass(TClassBuilder<TAnimate>& c);
    void CheckOpen();
    void OpenClip();
    void CloseClip();
    void ReadFrameInfo();
    void Restart();
    bool Reading() const;

    bool active_ = false;
    bool autoSize_ = true;
    bool center_ = true;
    AnsiString fileName_;
    bool open_ = false;
    int repetitions_ = 0;
    int startFrame_ = 1;
    int stopFrame_ = 0;
    bool timers_ = false;
    bool transparent_ = true;
    int frameCount_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
};

} // namespace vcl
