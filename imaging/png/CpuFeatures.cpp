/*
 * Queries the processor on the first call and hands later callers the same read-only result.
 */
#include "CpuFeatures.h"

namespace imaging {

const CpuFeatures& Cpu() {
    // A function-local static is initialised once, even when several threads arrive together.
    static const CpuFeatures features = [] {
        CpuFeatures f;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        __builtin_cpu_init();
        f.ssse3 = __builtin_cpu_supports("ssse3") != 0;
        f.avx2 = __builtin_cpu_supports("avx2") != 0;
        f.bmi2 = __builtin_cpu_supports("bmi2") != 0;
        f.pclmul = __builtin_cpu_supports("pclmul") != 0;
#endif
        return f;
    }();
    return features;
}

}  // namespace imaging
