#pragma once
// The plug-in window's framed background; its grey follows the brightness slider
// through `contrast`. GUI thread only.

#include "platform/ui/UIView.h"
#include "ui/views/PluginFrameBaseEx.h"

class PluginFrameEx : public UIControl {
    Q_OBJECT
public:
    explicit PluginFrameEx(QWidget* parent = nullptr) : UIControl(parent) {}

    float contrast = 0.15f;
    UIColor mainColor = UIColor::lightGray();

    const PluginFrameBaseEx& baseClass() const { return baseClass_; }
    void draw(CGRect rect) override;

private:
    PluginFrameBaseEx baseClass_;
};
