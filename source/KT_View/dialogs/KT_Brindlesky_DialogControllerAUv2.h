#pragma once
// Makes the drawn dialog's widgets, sized to fit their texts in the system
// font at 12 points, and receives their actions for its builder. Main thread
// only.

#include "KT_DialogBuilder.h"

#include <memory>
#include <string>

class KT_Brindlesky_DialogControllerAUv2 {
public:
    explicit KT_Brindlesky_DialogControllerAUv2(KT_Dialog::Impl::CocoaDelegate* handler);
    static std::unique_ptr<KT_Brindlesky_DialogControllerAUv2> controllerWithHandler(KT_Dialog::Impl::CocoaDelegate* handler);

    /** A label, push button, check box or single-line field showing the text, at the origin, sized to fit. [main] */
    static std::unique_ptr<KT_Dialog::DrawnControl> labelWithString(const std::string& text);
    static std::unique_ptr<KT_Dialog::DrawnControl> buttonWithString(const std::string& text);
    static std::unique_ptr<KT_Dialog::DrawnControl> checkBoxWithString(const std::string& text);
    static std::unique_ptr<KT_Dialog::DrawnControl> textInputWithString(const std::string& text);

    /** A control's action: the builder activates the sender. [main] */
    void handleAction(KT_Dialog::DrawnControl* sender);
    /** Escape: the builder's cancel procedure. [main] */
    void cancelOperation();

    /** Width and line height of a text in the dialog font (the system font, 12 points). [main] */
    static KT_Rect measureText(const std::string& text);

    std::unique_ptr<KT_Dialog::DrawnBox> rootView;
    long textFieldHeight = 0;

private:
    KT_Dialog::Impl::CocoaDelegate* mHandler;
};
