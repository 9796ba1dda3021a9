#include "ButtonTestSupport.h"

#include <gtest/gtest.h>

namespace controls::testing {
namespace {

TEST(ButtonModel, VersionIsFixed) {
    TestButton button;
    EXPECT_EQ(button.Version(), L"2.1.0");
}

}  // namespace
}  // namespace controls::testing
