/*
 * Runs one long list of registration calls, a single time per process, and installs the preset
 * manager partway through. A once flag guards the whole list, so editors opening on several
 * threads all find it complete when their call returns. The manager is a static object built
 * inside the guarded block; its constructor publishes its address and its destructor withdraws it.
 * Nothing is passed in or returned: the effect lies entirely in the state behind the registration
 * calls and in the preset manager hook.
 */
#include "Brindlesky_EditorControls.h"

#include "KT_CompositeView.h"
#include "KT_Edit_Cursors.h"
#include "KT_FilePad.h"
#include "KT_KeyFocusVisualizer.h"
#include "KT_PresetManagerImpl.h"
#include "KT_SoundsetLibrary.h"
#include "KT_SplineWaveEditor.h"
#include "KT_StateButton.h"
#include "KT_UnorderedSplineEditor.h"
#include "KT_View_Button.h"
#include "KT_View_ColourView.h"
#include "KT_View_ControlLink.h"
#include "KT_View_DataGraph.h"
#include "KT_View_Display.h"
#include "KT_View_DPad.h"
#include "KT_View_EditMenus.h"
#include "KT_View_EncoderRGB.h"
#include "KT_View_EQViews.h"
#include "KT_View_FaderBox.h"
#include "KT_View_GenericEQ_View.h"
#include "KT_View_GenericStep.h"
#include "KT_View_GraphicsPlotter.h"
#include "KT_View_Grid.h"
#include "KT_View_Groups.h"
#include "KT_View_GSwitch.h"
#include "KT_View_Header.h"
#include "KT_View_Hotspot.h"
#include "KT_View_InfoDisplay.h"
#include "KT_View_Keyboard.h"
#include "KT_View_KeyboardV2.h"
#include "KT_View_Knob.h"
#include "KT_View_KnobInt.h"
#include "KT_View_LayerSelector.h"
#include "KT_View_MetaRange.h"
#include "KT_View_MetaXY.h"
#include "KT_View_Meter.h"
#include "KT_View_MidiAssignMenu.h"
#include "KT_View_MidiLearnPane.h"
#include "KT_View_ModAssigner.h"
#include "KT_View_ModulationTable.h"
#include "KT_View_ModuleSelector.h"
#include "KT_View_MultiDataGraph.h"
#include "KT_View_MultiOrder.h"
#include "KT_View_Multipoint.h"
#include "KT_View_MultiStage.h"
#include "KT_View_MultiXY.h"
#include "KT_View_NodeView.h"
#include "KT_View_Palette.h"
#include "KT_View_PreferencesMenu.h"
#include "KT_View_PresetBrowser.h"
#include "KT_View_PresetSaver.h"
#include "KT_View_Rack.h"
#include "KT_View_Radio.h"
#include "KT_View_RadiusDial.h"
#include "KT_View_RangeSlider.h"
#include "KT_View_Rec_Knob.h"
#include "KT_View_Scale4.h"
#include "KT_View_ScrollView.h"
#include "KT_View_SegmentEnvelope.h"
#include "KT_View_SegmentSelector.h"
#include "KT_View_ShapeView.h"
#include "KT_View_Slider.h"
#include "KT_View_SnapshotDial.h"
#include "KT_View_SplineEQ.h"
#include "KT_View_StackedRack.h"
#include "KT_View_Sticker.h"
#include "KT_View_TextInput.h"
#include "KT_View_TreeGraph.h"
#include "KT_View_UnoSplineSelect.h"
#include "KT_View_ValueDisplay.h"
#include "KT_View_WavetableSelector.h"
#include "KT_View_Wire.h"
#include "KT_View_XY.h"
#include "KT_ViewGraphicControl.h"
#include "KT_ViewGraphicFilters.h"
#include "KT_ViewLight.h"
#include "KT_ViewPrimitive.h"

#include <mutex>

// Each control class appears here by name, so a new one needs both its header above and a call in
// the list. A caller that arrives while another thread is still registering waits for it to
// finish.
void Brindlesky_registerEditorControls()
{
    static std::once_flag once;
    // If a call in the list throws, the flag stays unset and the exception reaches the caller; the
    // next call then starts the list again from the top, repeating the registrations already made.
    // The lambda captures nothing, so it does not matter which caller gets to run it.
    std::call_once(once, [] {
        // Every control type the framework builds, in the order of the registry's rows (the rows keep that
        // order whatever the order of binding); the view layer's own types (panes, labels, layouts,
        // surfaces) are bound by the registry itself.
        KT_View_BumpFilter::registerType();
        KT_View_Button::registerType();
        KT_View_ColourView::registerType();
        KT_CompositeView::registerType();
        KT_View_ControlLink::registerType();
        KT_View_DataGraph::registerType();
        KT_View_Display::registerType();
        KT_View_EditMenus::registerType();
        KT_View_EncoderRGB::registerType();
        // Several classes in this list, such as this one, KT_View_PNoise and KT_View_Shadow, have
        // no include of the same name above. They arrive through other headers, so an include that
        // matches no call here may still be needed.
        KT_View_EQ6_View::registerType();
        KT_View_EQView::registerType();
        KT_View_FaderBox::registerType();
        KT_View_GenericEQ_View::registerType();
        KT_View_GenericStep::registerType();
        KT_ViewGraphicControl::registerType();
        KT_View_Grid::registerType();
        KT_View_GSwitch::registerType();
        KT_View_Header::registerType();
        KT_View_Hotspot::registerType();
        KT_View_InfoDisplay::registerType();
        KT_View_Keyboard::registerType();
        KT_View_KeyboardV2::registerType();
        KT_View_Knob::registerType();
        KT_KeyFocusVisualizer::registerType();
        KT_View_LayerSelector::registerType();
        KT_View_MetaRange::registerType();
        KT_View_MetaXY::registerType();
        KT_View_Meter::registerType();
        KT_View_MidiAssignMenu::registerType();
        KT_View_MidiLearnPane::registerType();
        KT_View_ModAssigner::registerType();
        KT_View_ModulationTable::registerType();
        KT_View_MultiDataGraph::registerType();
        KT_View_MultiOrder::registerType();
        KT_View_Multipoint::registerType();
        KT_View_MultiStage::registerType();
        KT_View_MultiXY::registerType();
        KT_View_NodeView::registerType();
        KT_View_Palette::registerType();
        KT_View_PNoise::registerType();
        KT_View_PreferencesMenu::registerType();
        KT_View_PresetBrowser::registerType(); // with the manager, inspector, selector, tagger and tag filter
        // The browser's preset lists come from the process's one preset manager, which shares each database
        // between the editors of the process; it outlives every editor and lets go of the hook at exit.
        struct InstalledPresetManager {
            KT_PresetManagerImpl manager;
            // The member is fully built before this body runs, so the published pointer refers to
            // a finished manager.
            InstalledPresetManager() { KT_PresetManager::setInstance(&manager); }
            // A destructor's body runs before its members are destroyed, so the hook is cleared
            // while the manager still exists. Without this, code that runs later during exit could
            // reach a destroyed object through the hook.
            ~InstalledPresetManager() { KT_PresetManager::setInstance(nullptr); }
        };
        // Built when control first gets here, not at program start, so a process that never
        // registers the controls never creates a manager. Statics are destroyed in reverse order
        // of construction, so those completed earlier, the once flag aside, are still alive when
        // this one goes.
        static InstalledPresetManager presetManager;
        KT_View_PresetSaver::registerType();
        // This class has its own entry point, so a search for registerType calls alone misses it.
        KT_SoundsetLibrary::registerWithReceiver();
        KT_View_Rack::registerType();
        KT_View_Radio::registerType();
        KT_View_RadiusDial::registerType();
        KT_View_RangeSlider::registerType();
        KT_View_Rec_Knob::registerType();
        KT_View_KnobInt::registerType();
        KT_View_Scale4::registerType();
        KT_View_SegmentEnvelope::registerType();
        KT_View_SegmentSelector::registerType();
        KT_View_Shadow::registerType();
        KT_View_ShapeView::registerType();
        KT_View_Slider::registerType();
        KT_View_SnapshotDial::registerType();
        KT_View_SplineEQ::registerType();
        KT_SplineWaveEditor::registerType();
        KT_View_StandardFilter::registerType();
        KT_View_TextInput::registerType();
        KT_View_TreeGraph::registerType();
        KT_UnorderedSplineEditor::registerType();
        KT_View_UnoSplineSelect::registerType();
        KT_View_ValueDisplay::registerType();
        KT_ViewLight::registerType();
        KT_ViewPrimitive::registerType();
        KT_View_WavetableSelector::registerType();
        KT_View_WireOut::registerType(); // "Wire In" and "Wire Out"
        KT_View_XY::registerType();
        KT_View_ScrollView::registerType();
        // The list and the detail view are separate types within KT_Edit_Cursors, and each needs
        // its own call.
        KT_Edit_Cursors::ListView::registerType();
        KT_Edit_Cursors::DetailView::registerType();
        KT_FilePad::registerType();
        // Types without a row of their own, registered after the rows: the product's sticker, the skin's
        // switches, pads and racks, the sync display's plotter, the module selector and groups.
        KT_View_Sticker::registerType();
        // The class to register here is the nested Control, not KT_StateButton itself; the DPad
        // and Groups calls below follow the same pattern.
        KT_StateButton::Control::registerType();
        KT_View_DPad::Control::registerType();
        KT_View_StackedRack::registerType();
        KT_View_GraphicsPlotter::registerType();
        KT_View_ModuleSelector::registerType();
        KT_View_Groups::Control::registerType();
    });
}
