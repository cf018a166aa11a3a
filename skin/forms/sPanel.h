// The skinned panel. Without an active skin it is the plain panel, with OnPaint called after its own
// painting.
#pragma once

#include <memory>

#include "platform/vcl/ExtCtrls.h"
#include "skin/core/sCommonData.h"

namespace skin {

using TPaintEvent = std::function<void(vcl::TObject* Sender, vcl::TCanvas* Canvas)>;

class TsPanel : public vcl::TPanel {
    VCL_CLASS(TsPanel, vcl::TPanel)
public:
    explicit TsPanel(vcl::TComponent* AOwner);
    ~TsPanel() override;
    void AfterConstruction() override;
    void Loaded() override;

    TsCommonData* SkinData() const { return skinData_.get(); }
    TPaintEvent OnPaint;
    vcl::TNotifyEvent OnMouseEnter;
    vcl::TNotifyEvent OnMouseLeave;

protected:
    void Paint() override;
    void CMMouseEnter(vcl::TMessage& Message);
    void CMMouseLeave(vcl::TMessage& Message);

private:
    static void DescribeClass(vcl::TClassBuilder<TsPanel>& c);
    std::unique_ptr<TsCommonData> skinData_;
};

} // namespace skin
