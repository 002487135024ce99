/*
 * Answers the host's parameter questions by looking the parameter up in mParameters, by index for
 * descriptions and by id for the rest, and passes edits the other way through the component
 * handler. The two paths are separate: setParamNormalized changes the stored parameter without
 * telling the handler, and performEdit tells the handler without touching the stored parameter.
 * Terminate empties the container and drops the handler, after which lookups give their unknown-id
 * answers and edit calls give kResultFalse.
 */
#include "EditController.h"

namespace Steinberg::Vst {

EditController::EditController() = default;
EditController::~EditController() = default;

tresult EditController::initialize(FUnknown* context) { return ComponentBase::initialize(context); }

tresult EditController::terminate()
{
    mParameters.removeAll();
    mComponentHandler = nullptr;
    return ComponentBase::terminate();
}

tresult EditController::setComponentState(IBStream*) { return kNotImplemented; }

tresult EditController::setState(IBStream*) { return kNotImplemented; }

tresult EditController::getState(IBStream*) { return kNotImplemented; }

int32 EditController::getParameterCount() { return mParameters.getParameterCount(); }

tresult EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    const Parameter* p = mParameters.getParameterByIndex(paramIndex);
    if (!p)
        return kResultFalse;
    // Copies the whole description, so the caller's struct does not depend on the parameter's
    // lifetime.
    info = p->getInfo();
    return kResultTrue;
}

tresult EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    const Parameter* p = mParameters.getParameter(id);
    if (!p || !string)
        return kResultFalse;
    p->toString(valueNormalized, string);
    return kResultTrue;
}

tresult EditController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    const Parameter* p = mParameters.getParameter(id);
    // The null test comes first, so fromString is reached only for a known id; its own failure
    // gives the same kResultFalse.
    return p && p->fromString(string, valueNormalized) ? kResultTrue : kResultFalse;
}

ParamValue EditController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    const Parameter* p = mParameters.getParameter(id);
    // An unknown id acts as an identity mapping: 0.25 comes back as 0.25, with no sign that the
    // lookup failed.
    return p ? p->toPlain(valueNormalized) : valueNormalized;
}

ParamValue EditController::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    const Parameter* p = mParameters.getParameter(id);
    return p ? p->toNormalized(plainValue) : plainValue;
}

ParamValue EditController::getParamNormalized(ParamID id)
{
    const Parameter* p = mParameters.getParameter(id);
    // The 0.0 for an unknown id looks the same as a parameter really at 0; setParamNormalized does
    // tell the two apart.
    return p ? p->getNormalized() : 0.0;
}

tresult EditController::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* p = mParameters.getParameter(id);
    if (!p)
        return kResultFalse;
    p->setNormalized(value);
    return kResultTrue;
}

tresult EditController::setComponentHandler(IComponentHandler* handler)
{
    // Passing the handler already held skips a needless addRef and release. For a new one, IPtr
    // adds its reference before releasing the old.
    if (mComponentHandler.get() != handler)
        mComponentHandler = handler;
    return kResultTrue;
}

IPlugView* EditController::createView(FIDString) { return nullptr; }

tresult EditController::beginEdit(ParamID id) { return mComponentHandler ? mComponentHandler->beginEdit(id) : kResultFalse; }

tresult EditController::performEdit(ParamID id, ParamValue valueNormalized)
{
    return mComponentHandler ? mComponentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID id) { return mComponentHandler ? mComponentHandler->endEdit(id) : kResultFalse; }

tresult EditController::restartComponent(int32 flags)
{
    return mComponentHandler ? mComponentHandler->restartComponent(flags) : kResultFalse;
}

tresult EditController::queryInterface(const TUID iid, void** obj)
{
    if (queryAs<IEditController>(this, iid, obj))
        return kResultOk;
    return ComponentBase::queryInterface(iid, obj);
}

} // namespace Steinberg::Vst
