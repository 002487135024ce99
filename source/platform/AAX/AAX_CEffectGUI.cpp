#include "AAX_CEffectGUI.h"

#include "AAX_CEffectParameters.h"

#include <string>
#include <vector>

AAX_Result AAX_CEffectGUI::Initialize(AAX_CEffectParameters* effectParameters)
{
    if (!effectParameters) return AAX_ERROR_NULL_OBJECT;
    mEffectParameters = effectParameters;
    CreateViewContents();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::Uninitialize()
{
    if (mViewContainer) SetViewContainer(nullptr);
    mEffectParameters = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::SetViewContainer(AAX_IViewContainer* container)
{
    if (!container) {
        DeleteViewContainer();
        mViewContainer = nullptr;
        return AAX_SUCCESS;
    }
    // A second container without a removal in between must not leave the
    // first editor embedded in a view the host is about to drop.
    if (mViewContainer && mViewContainer != container) DeleteViewContainer();
    mViewContainer = container;
    CreateViewContainer();
    UpdateAllParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::GetViewSize(AAX_Point*) const
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::ParameterUpdated(AAX_CParamID)
{
    return AAX_SUCCESS;
}

void AAX_CEffectGUI::UpdateAllParameters()
{
    if (!mEffectParameters) return;
    // Copy the ids first: an update may make the effect rebuild its parameters.
    const AAX_CParameterManager& manager = mEffectParameters->ParameterManager();
    std::vector<std::string> ids;
    ids.reserve(size_t(manager.NumParameters()));
    for (int32_t i = 0; i < manager.NumParameters(); ++i) ids.push_back(manager.GetParameter(i)->Identifier().StdString());
    for (const std::string& id : ids) ParameterUpdated(id.c_str());
}
