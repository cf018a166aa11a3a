// The media player control. The program carries one, hidden, and never drives it: the class holds its
// published properties so that a form stream can describe it, and paints its button bar.
#pragma once

#include "platform/vcl/Controls.h"

namespace vcl {

// The button names double as members of TButtonSet, so the coloured, enabled and visible sets
// below can each hold several buttons at once.
VCL_ENUM(TMPBtnType, btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject)
VCL_SET(TButtonSet, TMPBtnType)
VCL_ENUM(TMPDeviceTypes, dtAutoSelect, dtAVIVideo, dtCDAudio, dtDAT, dtDigitalVideo, dtMMMovie, dtOther,
         dtOverlay, dtScanner, dtSequencer, dtVCR, dtVideodisc, dtWaveAudio)
VCL_ENUM(TMPModes, mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen)

class TMediaPlayer : public TCustomControl {
    VCL_CLASS(TMediaPlayer, TCustomControl)
public:
    explicit TMediaPlayer(TComponent* AOwner);

    bool AutoEnable() const { return autoEnable_; }
    void SetAutoEnable(bool Value) { autoEnable_ = Value; }
    bool AutoOpen() const { return autoOpen_; }
    // Stores the flag and does nothing else: a player with AutoOpen on still answers mpNotReady
    // from Mode().
    void SetAutoOpen(bool Value) { autoOpen_ = Value; }
    bool AutoRewind() const { return autoRewind_; }
    void SetAutoRewind(bool Value) { autoRewind_ = Value; }
    TButtonSet ColoredButtons() const { return coloredButtons_; }
    void SetColoredButtons(TButtonSet Value);
    TMPDeviceTypes DeviceType() const { return deviceType_; }
    void SetDeviceType(TMPDeviceTypes Value) { deviceType_ = Value; }
    TWinControl* Display() const { return display_; }
    void SetDisplay(TWinControl* Value);
    TButtonSet EnabledButtons() const { return enabledButtons_; }
    void SetEnabledButtons(TButtonSet Value);
    const AnsiString& FileName() const { return fileName_; }
    // Keeps the name only. The file is neither looked for nor opened, so an empty or wrong name
    // goes unnoticed at this point.
    void SetFileName(const AnsiString& Value) { fileName_ = Value; }
    bool Shareable() const { return shareable_; }
    void SetShareable(bool Value) { shareable_ = Value; }
    TButtonSet VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(TButtonSet Value);
    // No device is ever opened.
    TMPModes Mode() const { return mpNotReady; }

    TNotifyEvent OnNotify;
    TNotifyEvent OnPostClick;

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    void Paint() override;

private:
    static void DescribeClass(TClassBuilder<TMediaPlayer>& c);

    bool autoEnable_ = true;
    bool autoOpen_ = false;
    bool autoRewind_ = true;
    // This set and the two others below have no initial value here, unlike the flags and the
    // device type, so their first content is TButtonSet's own default unless the constructor fills
    // them.
    TButtonSet coloredButtons_;
    TMPDeviceTypes deviceType_ = dtAutoSelect;
    // A plain pointer to another control, null by default. The class declares no destructor that
    // would free it.
    TWinControl* display_ = nullptr;
    TButtonSet enabledButtons_;
    AnsiString fileName_;
    bool shareable_ = false;
    TButtonSet visibleButtons_;
};

} // namespace vcl
