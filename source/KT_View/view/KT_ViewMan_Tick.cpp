// The editor tick with its timer and layout clients, the image loader it starts, and the commands the
// engine and the other parties send the view manager.

#include "KT_ViewMan.h"

#include "KT_Animation.h"
#include "KT_Clipboard.h"
#include "KT_Dialog.h"
#include "KT_DialogFrontEnd.h"
#include "KT_Graphic.h"
#include "KT_HiddenEditors.h"
#include "KT_Log.h"
#include "KT_PreferencesAudio.h"
#include "KT_LayoutClient.h"
#include "KT_ThreadName.h"
#include "KT_TimerClient.h"
#include "KT_ViewControl.h"
#include "KT_View_Interface.h"
#include "KT_parameter.h"
#include "KT_PresetListBase.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <system_error>

namespace {
constexpr int kWheelGestureTicks = 20;
constexpr int kMessageReconnect = 71;
constexpr int kMessageTypedKey = 77;
constexpr int kMessageErrorScreenShown = 129;
constexpr size_t kMaxClipboardAnswer = 959;
constexpr size_t kMaxAudioPreferenceText = 63;
constexpr int kImageLoaderDelayMs = 500;
constexpr int kImageLoaderPassMs = 10;
} // namespace

void KT_ViewMan::update()
{
    if (mBeingDeleted)
        return;
    if (mAbsolutelyNoDrawing) {
        debugPrint("absolutelyNoDrawing");
        return;
    }
    if (mInUpdate)
        return;
    if (mViewInterface && !mViewInterface->isConnected())
        return;
    if (mViewInterface && mReconnectRequested) {
        mReconnectRequested = false;
        mViewInterface->connectAll();
    }
    if (mPresetStepCount != 0) {
        KT_PresetListBase* presets = mViewInterface ? mViewInterface->getModulePresetList("Presets") : nullptr;
        if (mPresetStepCount > 0) {
            --mPresetStepCount;
            if (presets)
                presets->loadNextPreset();
        } else {
            ++mPresetStepCount;
            if (presets)
                presets->loadPreviousPreset();
        }
    }
    if (mViewInterface)
        mViewInterface->pollInterComMessages();
    // The jobs show the engine's messages: they wait for a hidden editor to be shown again.
    if (!KT_HiddenEditors::isHidden(this))
        mJobs.runAll(this);
    if (mViewInterface) {
        if (mRefreshParameterId == 0)
            if (const KT_parameter* p = mViewInterface->findParameter("PCore", "updCplx"))
                mRefreshParameterId = p->ParamID;
        if (mRefreshParameterId > 0) {
            int32_t changed = 0;
            if (const void* value = mViewInterface->getParameterValue(mRefreshParameterId))
                std::memcpy(&changed, value, sizeof changed);
            if (changed > 0 && changed < mViewInterface->getNumParameters())
                mViewInterface->extern_setParameter(changed, mViewInterface->getParameterValue(changed), false);
        }
    }

    mInUpdate = true;
    mAnimations->update();
    if (mPendingThemeIndex >= 0) {
        applyTheme(mPendingThemeIndex);
        mPendingThemeIndex = -1;
    }
    if (mModulatorUpdatePending && mViewInterface) {
        mViewInterface->updateModulatorActivity(mModulatorUpdateForced);
        mModulatorUpdatePending = false;
        mModulatorUpdateForced = false;
    }
    if (mWheelGestureControl) {
        if (mWheelGestureCountdown-- <= 1) {
            KT_ViewControl* control = mWheelGestureControl;
            mWheelGestureControl = nullptr;
            control->endWheelGesture();
        }
    }
    runTimers();
    if (mRepaintRequested.exchange(false))
        invalidateAll();
    paint(nullptr);
    if (mScaleReapplyCountdown != 0 && --mScaleReapplyCountdown == 0)
        setGuiScale(mGuiScale);
    if (mPresetDatabaseReady && mImageLoadRequested) {
        int idle = 0;
        if (mImageLoaderBusy.compare_exchange_strong(idle, 1))
            startImageLoader();
    }
    if (mViewInterface)
        mViewInterface->idleTick();
    mInUpdate = false;
}

void KT_ViewMan::setWheelGestureControl(KT_ViewControl* control)
{
    mWheelGestureControl = control;
    mWheelGestureCountdown = kWheelGestureTicks;
}

// Timer and layout clients -------------------------------------------------------------------------

void KT_ViewMan::runTimers()
{
    if (mTimerRebuildRequested) {
        rebuildTimerChain();
        mTimerRebuildRequested = false;
    }
    if (mDisplayRebuildRequested)
        rebuildDisplayChain();
    if (!mTimerClients.empty()) {
        // Clients added during the pass go to the end and wait for the next tick; removals wait for the end.
        mTimerTicking = true;
        const size_t listed = mTimerClients.size();
        for (size_t i = 0; i < listed; ++i)
            if (!mTimerClients[i]->tick())
                mTimerRemovals.push_back(mTimerClients[i]);
        mTimerTicking = false;
        std::vector<KT_TimerClient*> removals;
        removals.swap(mTimerRemovals);
        for (KT_TimerClient* client : removals)
            removeTimerClient(client);
    }
    if (mTimerHead)
        mTimerHead->runTimerChain();
}

void KT_ViewMan::addTimerClient(KT_TimerClient* client)
{
    if (client && std::find(mTimerClients.begin(), mTimerClients.end(), client) == mTimerClients.end())
        mTimerClients.push_back(client);
}

void KT_ViewMan::removeTimerClient(KT_TimerClient* client)
{
    auto at = std::find(mTimerClients.begin(), mTimerClients.end(), client);
    if (at == mTimerClients.end())
        return;
    if (mTimerTicking)
        mTimerRemovals.push_back(client);
    else
        mTimerClients.erase(at);
}

void KT_ViewMan::addLayoutClient(KT_LayoutClient* client)
{
    if (client)
        mLayoutClients.push_back(client);
}

void KT_ViewMan::removeLayoutClient(KT_LayoutClient* client)
{
    mLayoutClients.erase(std::remove(mLayoutClients.begin(), mLayoutClients.end(), client), mLayoutClients.end());
}

void KT_ViewMan::runLayoutClients()
{
    mLayoutRunning = true;
    for (KT_LayoutClient* client : mLayoutClients)
        client->layout();
    mLayoutRunning = false;
}

// Image loader ---------------------------------------------------------------------------------------

void KT_ViewMan::requestImageLoad(bool repaint)
{
    mImageLoadRequested = true;
    if (repaint)
        mRepaintAfterImageLoad = true;
}

void KT_ViewMan::colourProfileChanged()
{
    ++mColourProfileUpdates;
    requestImageLoad(true);
}

void KT_ViewMan::startImageLoader()
{
    if (mColourProfileUpdates > 0) {
        if (mGraphics) {
            debugPrint("ColorProfileUpdated %d times: unload graphics", mColourProfileUpdates);
            std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
            mGraphics->release(true);
        }
        mColourProfileUpdates = 0;
    }
    mImageLoadRequested = false;
    // The previous loader has ended its body (the busy flag was clear): waiting for it is immediate and no
    // thread of this view is left running unowned.
    if (mLoaderThread.joinable())
        mLoaderThread.join();
    try {
        mLoaderThread = std::thread([this] { imageLoaderThread(); });
    } catch (const std::system_error& e) {
        // A failed start must not leave the timer callback by an exception: the next tick tries again.
        debugPrint(KT_LogLevel::error, "ERROR: could not start the image loader thread (%s); retrying on the next tick", e.what());
        mImageLoaderBusy = 0;
        mImageLoadRequested = true;
    }
}

namespace {

// Offers message 128 to the graphic, its children and its following siblings.
void preloadGraphics(KT_Tree* first, KT_Object* sender, int* loaded)
{
    for (KT_Tree* node = first; node; node = node->next) {
        node->receiveMessage(sender, KT_Graphic::kMessagePreload, 0, loaded);
        if (node->firstChild)
            preloadGraphics(node->firstChild, sender, loaded);
    }
}

} // namespace

void KT_ViewMan::imageLoaderThread()
{
    KT_STD::setThreadName("com.y-zo.Brindlesky.image-loader");
    // The first paint goes first. Waited in slices, so a closing view need not wait for the whole pause.
    for (int waited = 0; waited < kImageLoaderDelayMs && mImageLoaderBusy.load() == 1; waited += kImageLoaderPassMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kImageLoaderPassMs));
    while (mImageLoaderBusy.load() == 1) {
        int loaded = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kImageLoaderPassMs));
        if (mImageLoaderBusy.load() == 1) {
            // The graphics list only: the view's object host (controls come and go on the main thread) is
            // not walked from here.
            std::lock_guard<std::recursive_mutex> lock(mGraphicsMutex);
            preloadGraphics(mGraphics, this, &loaded);
        }
        if (loaded == 0)
            break;
    }
    // Painting belongs to the main thread: the next tick repaints. The busy flag goes last, after the
    // thread's last use of the view.
    if (mRepaintAfterImageLoad.exchange(false))
        mRepaintRequested = true;
    mImageLoaderBusy.exchange(0);
}

void KT_ViewMan::joinImageLoader()
{
    mImageLoaderBusy = 0;
    if (mLoaderThread.joinable())
        mLoaderThread.join();
}

// Commands ---------------------------------------------------------------------------------------

void KT_ViewMan::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    switch (message) {
    case kMessageReconnect:
        requestReconnect();
        break;
    case kMessageTypedKey:
        if (const char* text = static_cast<const char*>(data)) {
            int modifiers = 0;
            for (;; ++text) {
                if (*text == '^')
                    modifiers |= 0x1;
                else if (*text == '@')
                    modifiers |= 0x8;
                else
                    break;
            }
            handleKeyEvent(static_cast<signed char>(*text), modifiers);
        }
        break;
    case kMessageErrorScreenShown:
        if (data)
            *static_cast<int32_t*>(data) = mErrorPane && mErrorPane->isVisible(false) ? 1 : 0;
        break;
    default:
        break;
    }
    KT_Object::receiveMessage(sender, message, value, data);
}

void KT_ViewMan::receiveCom(const char* subject, const char* text)
{
    if (!subject)
        return;
    const std::string body = text ? text : "";
    if (std::strcmp(subject, "COM_AUDIO_PREF_STATE_REPORT") == 0) {
        std::string key, value;
        if (!KT_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage(body.c_str(), key, value)
            || key.size() > kMaxAudioPreferenceText || value.size() > kMaxAudioPreferenceText) {
            debugPrint(KT_LogLevel::warning, "KT_ViewMan::receiveCom failed to parse %s %s", subject, body.c_str());
            return;
        }
        // The engine's state, shown as it is: the engine stores its own changes, and this instance's engine
        // may have read the file before another one stored a newer value there.
        setPreferenceSilently("AudioPrefs", key.c_str(), value.c_str(), 0, 3, false);
    } else if (std::strcmp(subject, "COM_LATENCY_EMERGENCY") == 0) {
        mJobs.add({ [](KT_ViewMan* view) {
                       KT_Dialog::showPlainMessageBox(view, view->translate("Base Latency Reset"),
                           view->translate("'Base Latency' was reset to the default setting of '16 samples' due "
                                           "to your host sending irregular buffer sizes.\n\nFor more information "
                                           "refer to the manual section Configuration > Other > Base Latency\n"),
                           KT_Dialog::kButtonOk, KT_Dialog::kStyleInformational);
                       return KT_Exec::Repeat::Done;
                   },
            nullptr, 0 });
        // The engine has written the preference file already; the store follows it without a write of its own,
        // so its next whole write keeps the switch.
        setPreferenceSilently("AudioPrefs", "BaseLatencyBuffer16", "YES", 0, 3, false);
    } else if (std::strcmp(subject, "COM_WAVETABLE_MISSING") == 0) {
        mJobs.add({ [body](KT_ViewMan* view) {
                       const std::string pattern
                           = view->translate("Wavetable file '{filename}' could not be found in preset or wavetable "
                                             "directory. Maybe it was moved or renamed.\nPlease check wavetable "
                                             "settings.");
                       std::string message;
                       try {
                           message = fmt::format(fmt::runtime(pattern), fmt::arg("filename", body));
                       } catch (const fmt::format_error&) {
                           // A translation with broken placeholders is shown as it stands.
                           message = pattern;
                       }
                       KT_Dialog::showPlainMessageBox(view, view->translate("File Missing"), message, KT_Dialog::kButtonOk,
                           KT_Dialog::kStyleInformational);
                       return KT_Exec::Repeat::Done;
                   },
            nullptr, 0 });
    } else if (std::strcmp(subject, "COM_WARNING_DIALOG") == 0) {
        mJobs.add({ [body](KT_ViewMan* view) {
                       KT_Dialog::showPlainMessageBox(view, "Warning", body, KT_Dialog::kButtonOk, KT_Dialog::kStyleCritical);
                       return KT_Exec::Repeat::Done;
                   },
            nullptr, 0 });
    } else if (std::strcmp(subject, "REQUEST_STRING_FROM_CLIPBOARD") == 0) {
        std::string answer;
        {
            auto session = createPasteSession();
            answer = KT::Paste::getClipboard(session).getString(KT_Clipboard::kText).value_or(std::string());
        }
        if (answer.size() > kMaxClipboardAnswer) {
            debugPrint(KT_LogLevel::error, "Error: got more text from clipboard than i can handle (%d chars). Will cut after %d chars.",
                static_cast<int>(answer.size()), static_cast<int>(kMaxClipboardAnswer));
            answer.resize(kMaxClipboardAnswer);
        }
        if (mViewInterface)
            mViewInterface->sendInterComMessage(body.c_str(), "STRING_FROM_CLIPBOARD_PASTED", answer.c_str());
    } else if (std::strcmp(subject, "COPY_STRING_TO_CLIPBOARD") == 0) {
        auto session = createCopySession();
        KT_Clipboard::Item item;
        item.addString(body, KT_Clipboard::kText);
        KT::Copy::getClipboard(session).addItem(item);
    }
}
