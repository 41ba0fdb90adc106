/*
 * Puts the pending note-offs in time order, so that DeliverDue, which sorts before it looks, finds
 * the due ones at the front.
 */
#include "plugin/midi/YArpNoteOffQueue.h"

// A stable insertion sort: few events, mostly in order already.
void YArpNoteOffQueue::Sort() noexcept {
    for (int32_t i = 1; i < count; ++i) {
        const YMIDINoteEvent moving = events[i];
        int32_t j = i;
        // Both comparisons are strict, so events equal in offset and channel stay in the order
        // they were pushed.
        while (j > 0 && (events[j - 1].sampleOffset > moving.sampleOffset ||
                         (events[j - 1].sampleOffset == moving.sampleOffset &&
                          events[j - 1].channel > moving.channel))) {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = moving;
    }
}
