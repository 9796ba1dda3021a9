// InstallInf against the real system INF installer (Wine's rundll32 with
// SetupAPI,InstallHinfSection), started directly and through "runas".
#include "InfFixture.h"
#include "mdlSetup.h"

#include <gtest/gtest.h>
#include <cstdio>

using namespace tests;
namespace mdlSetup = strendal::mdlSetup;

class InstallInfTest : public ::testing::TestWithParam<mdlSetup::Elevation> {};

TEST_P(InstallInfTest, InstallsIntoTheSystemFolderAndWaitsForTheInstaller) {
    tests::Markers markers;
    for (const wchar_t* folderName : {L"plain", L"folder with spaces"}) {
        SCOPED_TRACE(folderName);
        TempFolder dir(folderName);
        std::wstring marker = markers.New(L"direct");
        std::wstring inf = dir / L"Redist\\Item one.inf";
        ASSERT_TRUE(tests::WriteMarkerInf(inf, marker));
        ASSERT_FALSE(tests::Installed(marker));
        mdlSetup::InstallInf(inf, mdlSetup::GetSystemFolder(), GetParam());
        // InstallInf returns when the installer has ended, so the file is there.
        EXPECT_TRUE(tests::Installed(marker));
    }
}

TEST_P(InstallInfTest, AMissingInstallerEndsTheWaitAtOnce) {
    TempFolder empty(L"nosys");
    DWORD start = GetTickCount();
    mdlSetup::InstallInf(empty / L"x.inf", empty.path(), GetParam());
    EXPECT_LT(GetTickCount() - start, 2000u);
}

INSTANTIATE_TEST_SUITE_P(StartModes, InstallInfTest,
                         ::testing::Values(mdlSetup::Elevation::Direct, mdlSetup::Elevation::RunAs,
                                           mdlSetup::Elevation::Automatic),
                         [](const auto& info) {
                             switch (info.param) {
                                 case mdlSetup::Elevation::Direct: return std::string("Direct");
                                 case mdlSetup::Elevation::RunAs: return std::string("RunAs");
                                 default: return std::string("Automatic");
                             }
                         });

// How the installer itself reads its INF path: the rest of its command line,
// spaces and all. A quoted path is taken with its quotes and installs nothing
// (which is why InstallInf passes the path unquoted).
TEST(InstallHinfSection, TakesTheRestOfTheLineAsThePath) {
    tests::Markers markers;
    TempFolder dir(L"quoted path");
    std::wstring runner = mdlSetup::GetSystemFolder() + L"\\RunDll32.exe";
    for (bool quoted : {false, true}) {
        std::wstring marker = markers.New(quoted ? L"quoted" : L"unquoted");
        std::wstring inf = dir / (std::wstring(quoted ? L"q" : L"u") + L" item.inf");
        ASSERT_TRUE(tests::WriteMarkerInf(inf, marker));
        std::wstring path = quoted ? L"\"" + inf + L"\"" : inf;
        const win::KernelHandle p = mdlSetup::StartInstaller(
            runner, L"SetupAPI,InstallHinfSection DefaultInstall 132 " + path, mdlSetup::Elevation::Direct);
        ASSERT_TRUE(p);
        WaitForSingleObject(p.Get(), 30000);
        if (!quoted)
            EXPECT_TRUE(tests::Installed(marker));
        else  // reported, not asserted: only the unquoted form is relied on
            std::printf("quoted INF path installs: %s\n", tests::Installed(marker) ? "yes" : "no");
    }
}
