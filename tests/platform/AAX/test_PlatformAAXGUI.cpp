/*
 * Takes an effect GUI through opening, swapping and closing its container, and sends parameter
 * gestures through an effect to a fake controller. The GUI subclass logs its hooks into a list, so
 * the tests can check the order as well as the fact of each call. The fixture initializes the
 * effect with the controller first, since the GUI takes its parameters from that effect and the
 * gestures reach the controller through it.
 */
#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An effect with a few parameters, built the way the plug-in declares them.
class ThreeParameterEffect : public AAX_CEffectParameters {
public:
    AAX_Result EffectInit() override
    {
        // The order counts: the host sequence test expects one update per parameter in just this
        // order. The lower-case "1f" also serves the exact-match case for gestures.
        for (const char* id : {"MasterBypassID", "0", "1f"}) {
            mParameterManager.AddParameter(new AAX_CParameter<float>(
                id, id, 0.5f, AAX_CLinearTaperDelegate<float>(0.0f, 1.0f), AAX_CNumberDisplayDelegate<float>(2, 0),
                true));
        }
        return AAX_SUCCESS;
    }
};

// Records every hook in the order the base runs them.
class RecordingGUI : public AAX_CEffectGUI {
public:
    std::vector<std::string> calls;
    void* nativeAtCreate = nullptr;

    AAX_Result ParameterUpdated(AAX_CParamID id) override
    {
        calls.push_back(std::string("update ") + id);
        return AAX_SUCCESS;
    }

protected:
    void CreateViewContents() override { calls.push_back("contents"); }
    void CreateViewContainer() override
    {
        // Read inside the hook, because a check after SetViewContainer returns could not tell
        // whether the container was set before or after the editor was built.
        nativeAtCreate = GetViewContainerPtr();
        calls.push_back("create");
    }
    // The text shows whether the container was still set at this moment; a base that cleared it
    // first would log "delete none".
    void DeleteViewContainer() override { calls.push_back(GetViewContainer() ? "delete" : "delete none"); }
};

class Container : public AAX_IViewContainer {
public:
    explicit Container(void* native) : native(native) {}
    void* native;
    void* GetPtr() override { return native; }
    AAX_Result SetViewSize(AAX_Point&) override { return AAX_SUCCESS; }
    AAX_Result GetModifiers(uint32_t*) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseDown(AAX_CParamID, uint32_t) override { return AAX_SUCCESS; }
};

// One object plays both the controller and its automation delegate, so gestures sent to the
// delegate end up in this object's own list.
class Controller : public AAX_IController, public AAX_IAutomationDelegate {
public:
    bool offersAutomation = true;
    std::vector<std::string> gestures;
    AAX_Result GetSampleRate(float* rate) const override
    {
        *rate = 48000.0f;
        return AAX_SUCCESS;
    }
    AAX_Result SetSignalLatency(int32_t) override { return AAX_SUCCESS; }
    AAX_Result PostPacket(AAX_CFieldIndex, const void*, uint32_t) override { return AAX_SUCCESS; }
    AAX_IAutomationDelegate* GetAutomationDelegate() const override
    {
        // The method is const but must hand out a mutable interface to this same object. Null
        // plays a host that offers no automation.
        return offersAutomation ? const_cast<Controller*>(this) : nullptr;
    }
    AAX_Result TouchParameter(AAX_CParamID id) override
    {
        gestures.push_back(std::string("touch ") + id);
        return AAX_SUCCESS;
    }
    AAX_Result ReleaseParameter(AAX_CParamID id) override
    {
        gestures.push_back(std::string("release ") + id);
        return AAX_SUCCESS;
    }
};

struct GUIFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the GUI goes before the effect, and the effect
    // before the controller it was initialized with.
    Controller controller;
    ThreeParameterEffect effect;
    RecordingGUI gui;
    // Only the two distinct addresses matter; they tell which container was current when an editor
    // was created.
    int nativeA = 0, nativeB = 0;
    Container first{&nativeA}, second{&nativeB};

    void SetUp() override { ASSERT_EQ(effect.Initialize(&controller), AAX_SUCCESS); }
};

} // namespace

TEST_F(GUIFixture, HostSequenceRunsHooksInOrder)
{
    EXPECT_EQ(gui.Initialize(nullptr), AAX_ERROR_NULL_OBJECT);
    EXPECT_TRUE(gui.calls.empty());

    ASSERT_EQ(gui.Initialize(&effect), AAX_SUCCESS);
    EXPECT_EQ(gui.GetEffectParameters(), &effect);
    EXPECT_EQ(gui.GetViewContainerPtr(), nullptr);

    ASSERT_EQ(gui.SetViewContainer(&first), AAX_SUCCESS);
    EXPECT_EQ(gui.nativeAtCreate, &nativeA) << "the container is known before the editor is built";
    EXPECT_EQ(gui.GetViewContainer(), &first);

    // A null container closes the editor: the delete hook runs while the old container is still
    // set, and only then is the pointer cleared.
    ASSERT_EQ(gui.SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(gui.GetViewContainer(), nullptr);
    EXPECT_EQ(gui.GetViewContainerPtr(), nullptr);

    // The updates come after "create", so the view exists before it receives values.
    const std::vector<std::string> expected{"contents", "create", "update MasterBypassID", "update 0", "update 1f",
                                            "delete"};
    EXPECT_EQ(gui.calls, expected);
}

TEST_F(GUIFixture, TeardownTakesDownWhatIsStillOpen)
{
    ASSERT_EQ(gui.Initialize(&effect), AAX_SUCCESS);
    gui.SetViewContainer(&first);
    gui.calls.clear();

    // A second container without a removal first: the first editor goes down
    // while its container is still the current one, then the new one is built.
    gui.SetViewContainer(&second);
    EXPECT_EQ(gui.nativeAtCreate, &nativeB);
    // A lower bound, as further hooks may follow "create". It is an ASSERT because indexing a
    // shorter list below would be undefined.
    ASSERT_GE(gui.calls.size(), 2u);
    EXPECT_EQ(gui.calls[0], "delete");
    EXPECT_EQ(gui.calls[1], "create");

    gui.calls.clear();
    ASSERT_EQ(gui.Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(gui.calls, std::vector<std::string>{"delete"});
    EXPECT_EQ(gui.GetEffectParameters(), nullptr);

    gui.calls.clear();
    gui.Uninitialize();
    // Not even "delete none" may appear: without a container the hook is not called at all.
    EXPECT_TRUE(gui.calls.empty()) << "nothing left to take down";
}

TEST_F(GUIFixture, GesturesReachTheHostsAutomationForKnownIdsOnly)
{
    struct Case {
        const char* id;
        bool offersAutomation;
        AAX_Result expected;
        // Kept apart from the result, because without automation a known id still succeeds while
        // nothing reaches the host.
        bool recorded;
    };
    const Case cases[] = {
        {"1f", true, AAX_SUCCESS, true},
        {"1F", true, AAX_ERROR_INVALID_PARAMETER_ID, false}, // ids are exact texts
        {nullptr, true, AAX_ERROR_INVALID_PARAMETER_ID, false},
        {"0", false, AAX_SUCCESS, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id ? c.id : "(null)");
        controller.offersAutomation = c.offersAutomation;
        controller.gestures.clear();
        EXPECT_EQ(effect.TouchParameter(c.id), c.expected);
        EXPECT_EQ(effect.ReleaseParameter(c.id), c.expected);
        if (c.recorded) {
            // Built only in this branch: one case has a null id, and appending a null pointer to a
            // std::string is undefined. That case has recorded set to false.
            const std::vector<std::string> expected{std::string("touch ") + c.id, std::string("release ") + c.id};
            EXPECT_EQ(controller.gestures, expected);
        } else {
            EXPECT_TRUE(controller.gestures.empty());
        }
    }
}
