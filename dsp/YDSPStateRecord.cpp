/*
 * Gives both float arrays of a new record one zero element.
 */
#include "dsp/YDSPStateRecord.h"

YDSPStateRecord::YDSPStateRecord() {
    values.Add(0.0f);
    secondValues.Add(0.0f);
}
