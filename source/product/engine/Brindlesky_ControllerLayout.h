#pragma once
// The product's four controller pages ("Main", "Routing", "Colour",
// "Modulation") for hosts and hardware controllers. The layout is fixed: it
// depends on no value, preference or plug-in format.

#include <functional>
#include <vector>

class KT_ControllerLayoutPage;
struct KT_parameter;

/** Finds a parameter by module short name and parameter short name; null when there is none. */
using Brindlesky_ParameterLookup = std::function<KT_parameter*(const char* module, const char* parameter)>;

/** Appends the four pages, each made for maxPerPage slots, to pages; a parameter the lookup does not find
    leaves its slot labelled and unassigned. [main] An allocation failure loses only the page being built. */
void Brindlesky_createControllerLayout(const Brindlesky_ParameterLookup& find, int maxPerPage,
                                       std::vector<KT_ControllerLayoutPage>& pages);
