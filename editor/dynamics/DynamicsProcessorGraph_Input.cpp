/*
 * Puts the right button's entry after the base graph's help.
 */
#include "editor/dynamics/DynamicsProcessorGraph.h"
#include "io/xml/YXMLItem.h"

void DynamicsProcessorGraph::GetHelp(YXMLItem& list) {
    YBandRecordGraph::GetHelp(list);
    AddRightButtonHelp(list);
}
