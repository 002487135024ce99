#pragma once
// The controller helper: parameters in a container answering the
// IEditController questions, and the host's component handler with the edit
// calls a controller makes through it.
#include "ComponentBase.h"
#include "IEditController.h"
#include "Parameter.h"

namespace Steinberg::Vst {

class EditController : public ComponentBase, public IEditController {
public:
    EditController();
    ~EditController() override;

    /** [main] */
    tresult initialize(FUnknown* context) override;
    /** Drops the parameters and the component handler, then the host context. [main] */
    tresult terminate() override;

    /** kNotImplemented here. [main] */
    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    /** The number of parameters in the container. [main] */
    int32 getParameterCount() override;
    /** The description of the parameter at index; kResultFalse when there is none. [main] */
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    /** The parameter's toString; kResultFalse for an unknown id. [main] */
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    /** The parameter's fromString; kResultFalse for an unknown id or an unreadable text. [main] */
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    /** The parameter's toPlain; v itself for an unknown id. [main] */
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    /** The parameter's toNormalized; the plain value itself for an unknown id. [main] */
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    /** 0 for an unknown id. [main] */
    ParamValue getParamNormalized(ParamID id) override;
    /** kResultFalse for an unknown id. [main] */
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    /** Keeps a reference to the handler (null allowed), releasing the one held before. [main] */
    tresult setComponentHandler(IComponentHandler* handler) override;
    /** No view here: null. [main] */
    IPlugView* createView(FIDString name) override;

    /** The handler's beginEdit, performEdit, endEdit, restartComponent; kResultFalse without one. [main] */
    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue valueNormalized);
    tresult endEdit(ParamID id);
    tresult restartComponent(int32 flags);
    IComponentHandler* getComponentHandler() const { return mComponentHandler.get(); }

    /** Answers IEditController, then the ComponentBase interfaces. [any] */
    tresult queryInterface(const TUID iid, void** obj) override;
    VST3_REFCOUNT_METHODS(ComponentBase)
    VST3_OBJECT(EditController, ComponentBase)

protected:
    ParameterContainer mParameters;
    IPtr<IComponentHandler> mComponentHandler;
};

} // namespace Steinberg::Vst
