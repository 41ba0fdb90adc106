#include "modules/dynamics/YZestraComp.h"

void YZestraComp::UpdateProcessing() {}

void YZestraComp::CollectUpdateValues(std::vector<double>&) {}
