#pragma once
// The CLAP editor's bridge to the plug-in's engine and its host. An edit never
// sets the engine directly once the editor is connected: it becomes an event
// in the plug-in's editor ring, which the audio thread empties into the
// host's output events (setting the engine value there), unless a state save,
// a value read or a load on the main thread settled it first. Gesture begins go
// into the ring at once; value changes and gesture ends wait for the end of
// the view's tick, so a fast drag sends the last value of each frame and the
// end follows it. Until the engine shows an edited value, the controls are
// answered with the edited one, so they do not jump back.
//
// Lives while the editor exists: built by guiCreate before the view manager,
// deleted by guiDestroy after it. Main thread (the thread that drives the
// editor's run loop).

#include "KT_Base_View_Interface.h"
#include "KT_CLAP_Plugin.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

class KT_CLAP_View_Interface : public KT_Base_View_Interface {
public:
    using GuiParameterEvent = KT_CLAP_Plugin::GuiParameterEvent;
    /** Flush requests made while the ring stays full before an event is dropped. */
    static constexpr int kFlushAttempts = 100;
    /** Slots of the value ring whose addresses getParameterValue hands out. */
    static constexpr int kValueRingSize = 1000;

    /** The interface of the owner's editor (not owned). [main] */
    explicit KT_CLAP_View_Interface(KT_CLAP_Plugin* owner);
    /** Held-back events are dropped, not sent. [main] */
    ~KT_CLAP_View_Interface() override;

    KT_AudioMan* getAudioMan() override;
    /** Copies the engine's tables (the base), then marks the interface connected. [main] */
    void buildConnections(KT_ViewMan* viewMan) override;
    /** The editor's own size changed: the host is asked first (when it can resize); refused, the view keeps
        its size. [main] */
    void resizeHostView(float width, float height) override;
    /** Data blocks go to the engine at once; numbers become a value event (held until the end of the tick
        unless the parameter asks to be sent at once) and, before the first connection, set the engine
        directly. [main] */
    void view_setParameter(int id, const void* value) override;
    /** The engine's value, or the edited one while the engine does not show it yet: a slot of a ring of
        kValueRingSize, valid until as many further calls. Data blocks: the engine's block. [main] */
    const void* getParameterValue(int id) override;
    using KT_View_Interface::getParameterValue;
    /** Gesture begin at once, end at the end of the tick (at once for parameters sent at once); nothing for
        data blocks or without the host's complete parameter interface. [main] */
    void setParameterGesture(int id, bool begin) override;
    void* getNativeView() override { return nullptr; }
    /** The controls reconnect at the next tick and the preset name is shown again. [main] */
    void nativePresetChanged(int preset) override;
    /** The "PFile" text's name and extension (dot included, only when 3 or more characters follow it) to
        the "Presets" list. [main] */
    void presentPresetChanged() override;
    /** The engine's state with the edits still on their way settled first, read with the module of a
        per-module preset list selected. [main] */
    std::vector<uint8_t> getStateInfo(const char* moduleName) override;
    /** Loads the state (module selected as above) after settling the edits still on their way, so the
        loaded values stand over them; a host with the parameter interface rescans values. */
    bool setStateInfo(const void* data, int size, const char* moduleName) override;
    /** End of the view's tick: the held-back events go out (sendHeldEvents); edited values the engine now
        shows are forgotten. [main] */
    void idleTick() override;
    /** The held-back values, then the gesture ends, go into the ring. [main] */
    void sendHeldEvents();

    bool isEngineConnected() const { return mConnected; }
    /** Events held back for the end of the tick (tests). [main] */
    size_t pendingEventCount() const { return mPendingValueEvents.size() + mPendingGestureEnds.size(); }
    /** Edited values the engine does not show yet (tests). [main] */
    size_t valuesInFlight();

protected:
    /** The host's state.mark_dirty, where it offers the state extension (from the module's own thread at
        the main thread's next idle step). [main, or the thread driving the editor] */
    void markHostStateDirty() override;

private:
    /** Copies the event into the owner's ring; a full ring makes up to kFlushAttempts flush requests before
        the event is dropped (logged as the host's fault; its value still reaches the engine, after the
        ring's); a flush is asked for in any case. [main] */
    void pushGuiEvent(const GuiParameterEvent& event);
    bool hostHasParams() const;
    void requestFlush() const;
    /** This editor's held-back events, then everything on its way, settled into the engine. [main] */
    void settleEdits();

    KT_CLAP_Plugin* mOwner;
    bool mConnected = false;
    // The in-flight tables are read by getParameterValue, so every access holds the mutex.
    std::mutex mValueRingMutex;
    uint64_t mValueRingIndex = 0;
    float mValueRing[kValueRingSize] = {};
    std::unordered_map<int32_t, GuiParameterEvent> mPendingValueEvents;
    std::unordered_map<int32_t, GuiParameterEvent> mPendingGestureEnds;
    std::unordered_map<int32_t, float> mEngineValueAtEdit;
    std::unordered_map<int32_t, float> mGuiValueInFlight;
};
