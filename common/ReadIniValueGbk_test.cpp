// Options.ini written in the Chinese ANSI code page (GBK), read on a system
// whose ANSI code page is 936. CTest runs this program with LANG=zh_CN.UTF-8,
// which makes Wine use that code page.
#include "mdlCommon.h"
#include "Driver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "TestEnvironment.h"

TEST(ReadIniValueGbk, DecodesTheAnsiCodePage) {
    REQUIRE_CHINESE_CODE_PAGE();
    tests::TempFolder dir{L"gbk"};
    std::wstring file = dir / L"Options.ini";
    // [Starter] Loading=正在准备，请稍候… / Cancel=  取消  ; Setup=安装 %1
    ASSERT_TRUE(tests::WriteBytes(file,
                                  "[Starter]\r\n"
                                  "Loading=\xD5\xFD\xD4\xDA\xD7\xBC\xB1\xB8\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF2\xA1\xAD\r\n"
                                  "Cancel=  \xC8\xA1\xCF\xFB  \r\n"
                                  "Setup=\xB0\xB2\xD7\xB0 %1\r\n"
                                  "[\xC9\xE8\xD6\xC3]\r\n"            // a section named 设置
                                  "\xC3\xFB\xB3\xC6=\xD6\xB5\r\n"));  // 名称=值
    EXPECT_EQ(common::mdlCommon::ReadIniValue(L"Starter", L"Loading", L"<Null>", file),
              L"\u6b63\u5728\u51c6\u5907\uff0c\u8bf7\u7a0d\u5019\u2026");
    EXPECT_EQ(common::mdlCommon::ReadIniValue(L"Starter", L"Cancel", L"<Null>", file), L"\u53d6\u6d88");
    EXPECT_EQ(common::mdlCommon::FillPlaceholders(
                  common::mdlCommon::ReadIniValue(L"Starter", L"Setup", L"<Null>", file), {L"%1", L"Fonts"}),
              L"\u5b89\u88c5 Fonts");
    EXPECT_EQ(common::mdlCommon::ReadIniValue(L"\u8bbe\u7f6e", L"\u540d\u79f0", L"<Null>", file), L"\u503c");
}

// The cut at 254 bytes never keeps the first byte of a character without
// its second.
TEST(ReadIniValueGbk, LongValueIsCutBetweenCharacters) {
    ASSERT_EQ(GetACP(), 936u) << "this test needs the Chinese ANSI code page";
    tests::TempFolder dir{L"gbkcut"};
    std::wstring file = dir / L"Options.ini";
    std::string middle;  // 中 200 times: 400 bytes
    for (int i = 0; i < 200; ++i) middle += "\xD6\xD0";
    ASSERT_TRUE(tests::WriteBytes(file, "[S]\r\nEven=" + middle + "\r\nOdd=a" + middle + "\r\n"));
    EXPECT_EQ(common::mdlCommon::ReadIniValue(L"S", L"Even", L"", file), std::wstring(127, L'\u4e2d'));
    EXPECT_EQ(common::mdlCommon::ReadIniValue(L"S", L"Odd", L"", file), L"a" + std::wstring(126, L'\u4e2d'));
}
