// Included once by a fuzz target whose inputs allocate heavily (a plug-in
// state load makes and frees thousands of blocks): AddressSanitizer keeps
// two frames of each allocation's and release's stack instead of 30, whose
// unwinding and storage took 6-7 % of such a target. A report still shows
// the faulting access in full; ASAN_OPTIONS=malloc_context_size=30 on the
// replay of a finding brings the deep allocation stacks back.

#pragma once

extern "C" const char* __asan_default_options() {
    return "malloc_context_size=2";
}
