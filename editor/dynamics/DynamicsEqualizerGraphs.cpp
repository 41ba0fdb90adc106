/*
 * Wires the band point graph and the two channel curves to one equaliser through raw pointers, and
 * on destruction clears just those pointers that still lead here.
 */
#include "editor/dynamics/DynamicsEqualizerGraphs.h"

#include "modules/dynamics/DynamicsProcessorBase.h"

DynamicsEqualizerGraphs::DynamicsEqualizerGraphs(DynamicsProcessorBase& processor)
    : pointGraph(&processor), processor(processor) {
    pointGraph.handleFlags = 0x7F;
    for (int32_t k = 0; k < 2; ++k) {
        responseGraphs[k].owner = &processor;
        responseGraphs[k].channel = k;
        responseGraphs[k].fillAlpha = 0.4f;
        processor.responseGraphs[k] = &responseGraphs[k];
    }
    processor.pointGraph = &pointGraph;
}

DynamicsEqualizerGraphs::~DynamicsEqualizerGraphs() {
    // The comparison spares a graph that another object has registered since.
    if (processor.pointGraph == &pointGraph) processor.pointGraph = nullptr;
    for (int32_t k = 0; k < 2; ++k)
        if (processor.responseGraphs[k] == &responseGraphs[k]) processor.responseGraphs[k] = nullptr;
}
