#pragma once
// The multi-data graph for the snapshot tool and the golden image test, over the test engine's "Plot"
// module: a sine line, a filled hump and bars from below, plotted ten times in the mode "glow" while the
// sine moves, so the earlier frames leave a tinted, smeared trail behind the sharp last one.

#include "KT_View_Interface.h"
#include "KT_View_MultiDataGraph.h"
#include "KtKeyboardSample.h"
#include "Plot_MultiGraph.h"

#include <cmath>
#include <cstring>

namespace KtMultiDataGraphSample {

inline constexpr int kWidth = 200;
inline constexpr int kHeight = 120;
using Block = Plot::StaticMultiGraph<3, 32>;

/** The block of frame f: a sine shifted by f, a hump and bars, over x 0 ... 31 and y -1.2 ... 1.2. */
inline void fill(Block& block, int frame)
{
    block.range = { -1.2f, 1.2f, 0, 31, 0, 0 };
    block.hasRange = 1;
    for (int i = 0; i < 32; ++i) {
        const float x = float(i);
        block.graphs[0].points[i] = { x, std::sin((x + float(frame) * 1.5f) * 0.3f) };
        block.graphs[1].points[i] = { x, -1.2f + 0.8f * std::exp(-(x - 16) * (x - 16) / 30) };
        block.graphs[2].points[i] = { x, -1.2f + 0.3f * float(i % 5) / 4 };
    }
    const int kinds[3] = { Plot::kOpenLine, Plot::kFilledArea, Plot::kLinePerPoint };
    for (int g = 0; g < 3; ++g) {
        block.graphs[g].shown = 1;
        block.graphs[g].colour = g;
        block.graphs[g].kind = kinds[g];
    }
}

/** Publishes the block through the view interface (the parameter's whole size). */
inline void publish(KT_ViewMan& viewMan, const Block& block)
{
    KT_View_Interface* vi = viewMan.getViewInterface();
    KT_parameter* data = vi->findParameter("Plot", "Data");
    if (!data)
        return;
    static uint8_t bytes[1024];
    static_assert(sizeof(Block) <= sizeof bytes);
    std::memset(bytes, 0, sizeof bytes);
    std::memcpy(static_cast<void*>(bytes), static_cast<const void*>(&block), sizeof block);
    vi->view_setParameter(data->ParamID, bytes);
}

inline KT_View_MultiDataGraph* build(KT_ViewMan& viewMan)
{
    using KtKeyboardSample::colour;
    KT_View_MultiDataGraph::registerType();
    const KT_Rect bounds { 10, 10, 180, 100 };
    auto* graph = new KT_View_MultiDataGraph(&viewMan, &bounds);
    viewMan.addControl(graph, nullptr);
    graph->setVisible(true, -1, false);
    graph->setEditState(0);
    graph->setColour(colour(viewMan, "graph line", 0x50D0FFFF), 0);
    graph->setColour(colour(viewMan, "graph hump", 0xF0903080), 1);
    graph->setColour(colour(viewMan, "graph bars", 0x80E060FF), 2);
    graph->setColour(colour(viewMan, "graph back", 0x181C24FF), KT_View_MultiDataGraph::kBackground);
    graph->setColour(colour(viewMan, "graph border", 0x8090A0FF), KT_View_MultiDataGraph::kBorder);
    graph->setColour(colour(viewMan, "graph blur", 0x3C5A6EC8), KT_View_MultiDataGraph::kBlur);
    if (KT_parameter* data = viewMan.getViewInterface()->findParameter("Plot", "Data"))
        graph->connectParameterPort(KT_View_MultiDataGraph::kRenderData, data);
    KT_View_MultiDataGraph::setGraphMode(KT_View_MultiDataGraph::kGlow);
    Block block;
    for (int frame = 0; frame < 10; ++frame) {
        fill(block, frame);
        publish(viewMan, block);
        graph->render();
    }
    return graph;
}

} // namespace KtMultiDataGraphSample
