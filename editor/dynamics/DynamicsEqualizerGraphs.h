#pragma once
#include "editor/dynamics/DynamicsProcessorGraph.h"
#include "editor/dynamics/EqShapeResponseGraph.h"

class DynamicsProcessorBase;

// The dynamics equaliser's two graphs as the editor makes them: the band
// points to drag (one-sided dynamic-gain handles, by the sign of the depth)
// and the filled responses of channel 0 and channel 1. Construction hands
// them to the equaliser, destruction takes them back; the equaliser outlives
// this object.
// Threads: the GUI thread.
class DynamicsEqualizerGraphs {
public:
    explicit DynamicsEqualizerGraphs(DynamicsProcessorBase& processor);
    ~DynamicsEqualizerGraphs();
    DynamicsEqualizerGraphs(const DynamicsEqualizerGraphs&) = delete;
    DynamicsEqualizerGraphs& operator=(const DynamicsEqualizerGraphs&) = delete;

    DynamicsProcessorGraph pointGraph;
    EqShapeResponseGraph responseGraphs[2];

private:
    DynamicsProcessorBase& processor;
};
