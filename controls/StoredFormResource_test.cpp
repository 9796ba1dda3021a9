// A stored form compiled into the program as a resource is found and read.
#include "StoredFormResource.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

using namespace controls;

TEST(StoredFormResource, ReadsTheFormCompiledIntoTheProgram) {
    StoredForm form;
    std::wstring error;
    ASSERT_TRUE(LoadStoredFormResource(nullptr, L"frmTest", form, &error)) << WideToUtf8(error);
    EXPECT_EQ(form.name, L"frmTest");
    ASSERT_NE(form.FindControl(L"pgbProcess"), nullptr);
    EXPECT_EQ(form.FindControl(L"pgbProcess")->bag.ReadInt32(L"Theme", 1), 3);
}

TEST(StoredFormResource, MissingFormIsReported) {
    StoredForm form;
    std::wstring error;
    EXPECT_FALSE(LoadStoredFormResource(nullptr, L"frmNone", form, &error));
    EXPECT_EQ(error, L"no stored form named frmNone");
}
