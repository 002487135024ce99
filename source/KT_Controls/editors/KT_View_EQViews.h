#pragma once
// The two parametric EQ views: "EQ6_View" (six bands, its mode entry only resets to the EQ mode) and
// "EQView" (four bands, with checked mode entries and reports of curve points outside the array). Main
// thread.

#include "KT_EQBandView.h"

class KT_View_EQ6_View : public KT_EQBandView {
public:
    static constexpr const char* kTypeName = "EQ6_View";
    /** Binds the creator into the control registry's "EQ6_View" row. [main] */
    static void registerType();
    KT_View_EQ6_View(KT_ViewMan* viewMan, const KT_Rect* bounds);
    const char* getTypeName() const override { return kTypeName; }
    /** The copy buffer all EQ6 views share. */
    static float* sharedCopyBuffer();

protected:
    Shape shapeFor(int mode, int band) const override;
    void addModeEntries(KT_Menu::Menu& menu) override;
};

class KT_View_EQView : public KT_EQBandView {
public:
    static constexpr const char* kTypeName = "EQView";
    /** Binds the creator into the control registry's "EQView" row. [main] */
    static void registerType();
    KT_View_EQView(KT_ViewMan* viewMan, const KT_Rect* bounds);
    const char* getTypeName() const override { return kTypeName; }
    /** The copy buffer all EQ views share. */
    static float* sharedCopyBuffer();

protected:
    Shape shapeFor(int mode, int band) const override;
    void addModeEntries(KT_Menu::Menu& menu) override;
};
