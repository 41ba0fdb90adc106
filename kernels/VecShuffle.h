#pragma once
// Lane shuffles of GCC vector-extension types by a mask vector, written once
// for both compilers: GCC has a builtin for masks held in vectors; Clang (the
// fuzzing build, where speed does not matter) gathers lane by lane.

#if defined(__clang__)
template <typename V, typename M> inline V VecShuffle(V a, M mask) {
    constexpr int n = int(sizeof(V) / sizeof(a[0]));
    V r;
    for (int i = 0; i < n; ++i) r[i] = a[int(mask[i]) & (n - 1)];
    return r;
}

template <typename V, typename M> inline V VecShuffle(V a, V b, M mask) {
    constexpr int n = int(sizeof(V) / sizeof(a[0]));
    V r;
    for (int i = 0; i < n; ++i) {
        const int k = int(mask[i]) & (2 * n - 1);
        r[i] = k < n ? a[k] : b[k - n];
    }
    return r;
}
#else
#define VecShuffle __builtin_shuffle
#endif
