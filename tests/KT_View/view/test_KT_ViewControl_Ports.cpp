/*
 * Checks the ports through which a control is bound to parameters and listens to other controls:
 * which kinds are accepted, what is cached, how values are converted and who is told about a
 * change. Binding a port registers the control with the interface and brings in the engine's
 * value, so the tests need no separate update after connecting. Parameters are shared with the
 * engine, so the test that alters their ranges restores them.
 */
#include "ViewFixture.h"

#include <cstring>

using Ports = ViewFixture;

TEST_F(Ports, AWrongKindIsRefusedOnStandardOutput)
{
    TestControl* control = make({ 0, 0, 10, 10 });
    // The refusal is printed to standard output, not to the log that LogCapture reads, so it is
    // captured here. The port stays unbound and reports the fallback range 0 to 1.
    testing::internal::CaptureStdout();
    control->connectParameterPort(1, param("Meter"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("trying to connect wrong parameter type! "), std::string::npos);
    EXPECT_EQ(control->getParamInfo(1), nullptr);
    EXPECT_EQ(control->getPortValueCache(1), nullptr);
    EXPECT_FLOAT_EQ(control->getMaxValue(1), 1);
    EXPECT_FLOAT_EQ(control->getMinValue(1), 0);
}

TEST_F(Ports, BindingPushesTheEngineValueAndDataPortsKeepNoCache)
{
    TestControl* control = make({ 0, 0, 10, 10 });
    control->connectParameterPort(0, param("Int"));
    EXPECT_FLOAT_EQ(control->getValue(0), 50);
    EXPECT_TRUE(viewInterface->hasConnectedControl(param("Int")->ParamID));
    // Rebinding replaces the old connection: "Int" must lose its entry in the interface when
    // "Text" gains one. The text port holds no cached value.
    control->connectParameterPort(0, param("Text"));
    EXPECT_EQ(control->getPortValueCache(0), nullptr);
    EXPECT_FALSE(viewInterface->hasConnectedControl(param("Int")->ParamID));
    EXPECT_TRUE(viewInterface->hasConnectedControl(param("Text")->ParamID));
    {
        LogCapture log;
        // An index beyond the ports yields 0 and a log entry instead of a read past the end.
        EXPECT_FLOAT_EQ(control->getValue(7), 0);
        EXPECT_NE(log.take().find("KT_ViewControl::getValue( 7 ) exceeds port in Test"), std::string::npos);
    }
}

TEST_F(Ports, ToParameterValueCurvesRoundsAndKeepsTwoDecimals)
{
    TestControl* control = make({ 0, 0, 10, 10 });
    KT_parameter* p = param("Float");
    KT_parameter* integer = param("Int");
    const KT_parameter savedFloat = *p;
    struct Case {
        KT_parameter* parameter;
        float min, max, curve, value;
        int direction;
        float expected;
    };
    // Curve 0.5 is linear. With 0.25 the numbers fit t / ((1 / c - 2)(1 - t) + 1): t = 0.25 gives
    // 0.25 / 2.5 = 0.1, hence 1.0 of 10. Direction 1 is the inverse and gives 0.5, hence 5.0.
    // Floats are rounded to two decimals with halves going away from zero, integers to whole
    // numbers, and an empty range gives its minimum.
    for (const Case& c : {
             Case { p, 0, 10, 0.5f, 2.5f, 0, 2.5f },
             Case { p, 0, 10, 0.25f, 2.5f, 0, 1.0f },
             Case { p, 0, 10, 0.25f, 2.5f, 1, 5.0f },
             Case { p, 0, 1, 0.5f, 0.125f, 0, 0.13f },
             Case { p, -1, 1, 0.5f, -0.125f, 0, -0.13f },
             Case { integer, 0, 4, 0.5f, 2.4f, 0, 2.0f },
             Case { integer, 0, 4, 0.5f, 2.5f, 0, 3.0f },
             Case { p, 3, 3, 0.5f, 7.0f, 0, 3.0f },
         }) {
        // The whole parameter is copied before its range and curve are overwritten, and put back
        // before the next case. Two cases in the table may use the same parameter, and each must
        // start from the real one.
        KT_parameter saved = *c.parameter;
        c.parameter->min = c.min;
        c.parameter->max = c.max;
        c.parameter->curve = c.curve;
        control->connectParameterPort(0, c.parameter);
        EXPECT_FLOAT_EQ(control->toParameterValue(0, c.value, c.direction), c.expected)
            << c.value << " curve " << c.curve;
        *c.parameter = saved;
    }
    control->connectParameterPort(0, nullptr);
    // With no parameter bound there is no range or step to apply, so 0.125 comes back unrounded.
    EXPECT_FLOAT_EQ(control->toParameterValue(0, 0.125f, 0), 0.125f);
    EXPECT_EQ(p->curve, savedFloat.curve);
}

TEST_F(Ports, ListenersHearTheirProviderPortOnce)
{
    TestControl* provider = make({ 0, 0, 10, 10 });
    TestControl* first = make({ 20, 0, 10, 10 });
    TestControl* second = make({ 40, 0, 10, 10 });
    provider->connectParameterPort(1, param("Level"));
    // A listener slot points at a port of the other control, and that port counts its listeners.
    // Setting the slot to null must lower the count again.
    first->setListener(0, provider->getPort(1));
    second->setListener(0, provider->getPort(1));
    EXPECT_EQ(provider->getPort(1)->listenerCount, 2);
    const float v = 0.75f;
    provider->setParameterValue(1, &v);
    ASSERT_EQ(first->heard.size(), 1u);
    ASSERT_EQ(second->heard.size(), 1u);
    EXPECT_FLOAT_EQ(first->heard[0].second, 0.75f);
    // A value of another port of the provider is not heard.
    provider->setParameterValue(0, &v);
    EXPECT_EQ(first->heard.size(), 1u);

    first->setListener(0, nullptr);
    EXPECT_EQ(provider->getPort(1)->listenerCount, 1);
    // A provider going away (message 39) frees the slots that point into it.
    provider->setDisposeFlag(true, false);
    // The second listener is still attached at this point, so the count drops from 1 to 0 through
    // the message alone.
    provider->sendMessage(0, KT_ViewControl::kMessageGoingAway, 0, nullptr);
    EXPECT_EQ(provider->getPort(1)->listenerCount, 0);
    provider->setDisposeFlag(false, false);
}

TEST_F(Ports, ValueHintShowsThePrimaryControlsText)
{
    TestControl* control = make({ 0, 0, 10, 10 });
    control->connectParameterPort(0, param("Int"));
    const float v = 42;
    // The value comes in through the interface by parameter id, not through the control. The bound
    // control takes it over and also supplies the name and text of display record 0.
    viewInterface->view_setParameter(param("Int")->ParamID, &v);
    const KT_DisplayRecord* hint = viewMan->getDisplayRecord(0);
    EXPECT_STREQ(hint->name, "Int");
    EXPECT_STREQ(hint->value, "42");
    EXPECT_EQ(hint->state, 1);
    EXPECT_FLOAT_EQ(control->getValue(0), 42);
}

TEST_F(Ports, ReassignKeepsTheBindingWithoutASameNamedParameter)
{
    TestControl* control = make({ 0, 0, 10, 10 });
    KT_parameter* p = param("Float");
    control->connectParameterPort(0, p);
    // A failed lookup must leave the port as it was; clearing it would lose the user's binding.
    control->reassignPorts(0, false); // "PCore" has no "Float"
    EXPECT_EQ(control->getParamInfo(0), p);
}
