#pragma once
// The effect descriptions an AAX host collects at registration: one effect per
// plug-in definition record, each with a mono and a stereo component, the
// native render procedures, the six meters and the creation procedures.

#include "AAX_Description.h"

/** Describes every definition record into the collection; the result of the last record's description.
    [main] AAX_ERROR_PLUGIN_FAULT (logged) when describing throws. */
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);

namespace KT_AAX {
/** Describes the effect of definition record index; -20004 (not added) when the descriptor gives no
    component descriptor or no meter property map. [main] */
AAX_Result describeEffect(AAX_IEffectDescriptor* effect, int index);
/** Fills one component of definition record index for a stem format; failed calls are reported through
    the host's assertion report. [main] */
void describeComponent(AAX_EStemFormat stemFormat, AAX_IComponentDescriptor* component, int index);
/** The editor's creation procedure: a new editor object (an AAX_CEffectGUI) the host owns. [main] Null
    (logged) when it cannot be made. */
void* createEffectGUI();
/** The effect-parameters creation procedure of definition record index (0 to 15), which answers null (logged)
    when the parameters cannot be made. [main] */
AAX_CCreateProc createEffectParametersProc(int index);
/** Fills the plug-in definition table with the product's records unless the module already did. [main] */
void ensureDefinitions();
/** Objects created by the creation procedures and not yet deleted (for ACFCanUnloadNow). [any] */
int liveObjects();
/** For the catch block of a call the host makes: logs the exception being handled (KT_STD::logCurrentException)
    and answers AAX_ERROR_PLUGIN_FAULT, so nothing thrown reaches the host. [any] */
AAX_Result faultResult(const char* call) noexcept;
} // namespace KT_AAX
