/*
 * Appends the right-button help after the base graph's own entries.
 */
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/DynamicsProcessorGraph.h"

void DynamicsProcessorGraph::GetHelp(YXMLItem& list) {
    YBandRecordGraph::GetHelp(list);
    AddRightButtonHelp(list);
}
