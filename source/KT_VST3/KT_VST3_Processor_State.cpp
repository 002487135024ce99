/*
 * Answers kNotImplemented to both state calls and never reports an initial restore.
 */
#include "KT_VST3_Processor.h"
using namespace Steinberg;
tresult KT_VST3_Processor::getState(IBStream*) { return kNotImplemented; }
tresult KT_VST3_Processor::setState(IBStream*) { return kNotImplemented; }
bool KT_VST3_Processor::isInitialRestore() const { return false; }
