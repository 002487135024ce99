#pragma once
// A builder that shows nothing: it measures texts with fixed metrics and
// records every call as one line, for tests of the layout, the front end and
// whatever holds a modal handler. Main thread only.

#include "KT_DialogDelegate.h"

#include <string>
#include <vector>

namespace KT_Dialog {

class RecordingDelegate : public Delegate {
public:
    /** Texts measure charWidth per byte by lineHeight; a text input inputWidth by lineHeight; the multi-line
        kinds measure nothing. */
    float charWidth = 10;
    float lineHeight = 20;
    float inputWidth = 50;
    Metrics metrics;
    /** One line per call, such as "addButton 10 20 30 24 'OK' 'OK' default tab 0". */
    std::vector<std::string> calls;
    /** The texts measureTextInput was given. */
    std::vector<std::string> measuredInputs;

    void beginDialog(const KT_Rect& frame, const std::string& title) override;
    KT_Rect measureLabel(const std::string& text) override { return textRect(text); }
    KT_Rect measureButton(const std::string& text) override { return textRect(text); }
    KT_Rect measureCheckBox(const std::string& text) override { return textRect(text); }
    KT_Rect measureTextInput(const std::string& text) override;
    KT_Rect measureMultilineTextInput(const std::string&) override { return {}; }
    KT_Rect measureTextView(const std::string&) override { return {}; }
    void addLabel(const KT_Rect& rect, const std::string& text) override;
    void addButton(const KT_Rect& rect, const std::string& text, const std::string& action, bool isDefault,
        std::optional<int> tabIndex) override;
    void addCheckBox(const KT_Rect& rect, const std::string& value, const std::string& tag, const std::string& text,
        std::optional<int> tabIndex) override;
    void addTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag, int maxTextSize,
        const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex) override;
    void addMultilineTextInput(const KT_Rect& rect, const std::string& text, const std::string& tag, int maxTextSize,
        const std::optional<std::string>& action, bool isDefault, std::optional<int> tabIndex) override;
    void addTextView(const KT_Rect& rect, const std::string& text) override;
    void showDialog() override { calls.emplace_back("showDialog"); }
    const Metrics& getMetrics() const override { return metrics; }

private:
    KT_Rect textRect(const std::string& text) const;
};

/** "x y w h" of a rectangle, as the recorded lines show it. [any] */
std::string rectText(const KT_Rect& rect);

} // namespace KT_Dialog
