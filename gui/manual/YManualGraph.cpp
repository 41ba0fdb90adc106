/*
 * Runs the graphs' hooks in list order, skipping null entries, and leaves the generator's heading
 * level as it was.
 */
#include "gui/manual/YManualGraph.h"

#include "gui/manual/YManualGenerator.h"

void AddGraphManualSubPages(YControl& editor, const std::vector<YManualGraph*>& graphs,
                            YManualGenerator& generator) {
    if (YManualGenerator::Mode() == 2) return;
    ++generator.headingLevel;
    // Restores the level even if a hook throws.
    struct Restore {
        YManualGenerator& generator;
        ~Restore() { --generator.headingLevel; }
    } restore{generator};
    for (YManualGraph* graph : graphs)
        if (graph) graph->AddManualSubPages(editor, generator);
}
