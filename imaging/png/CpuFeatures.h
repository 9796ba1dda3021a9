// What the processor can do, asked once for the whole decoder: its faster
// paths are compiled for these features and chosen at run time, so one
// build runs on every x86-64 processor.
#pragma once

namespace imaging {

struct CpuFeatures {
    bool ssse3 = false;
    bool avx2 = false;
    bool bmi2 = false;
    bool pclmul = false;
};

// All false where the build has no paths of its own for such features.
const CpuFeatures& Cpu();

}  // namespace imaging
