// A DLL named like a system DLL and placed beside a program (a setup runner
// started from a Downloads folder) must not be loaded into it. Under Wine
// the override "n,b" makes the loader prefer such a copy, as Windows does
// for DLLs that are not known DLLs.
#include "Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace driver;

namespace {

const wchar_t* const kPlantedNames[] = {L"version.dll", L"msimg32.dll", L"comctl32.dll"};

class DllPlanting : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : kPlantedNames)
            ASSERT_TRUE(CopyTo(ThisProgramFolder() + L"\\PlantedDll.dll", folder / name));
        // Children inherit it: prefer the DLL beside the program.
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", L"mscoree,mshtml=;version,msimg32,comctl32=n,b");
    }
    void TearDown() override { SetEnvironmentVariableW(L"WINEDLLOVERRIDES", L"mscoree,mshtml="); }

    std::vector<std::wstring> LoadedPlants() const {
        std::vector<std::wstring> loaded;
        for (const wchar_t* name : kPlantedNames)
            if (ReadBytes(folder / (std::wstring(name) + L".loaded"))) loaded.push_back(name);
        return loaded;
    }
    // Copies a program beside the planted DLLs and runs it there until it
    // ends (or until `settle` has passed, then it is ended).
    void Run(const std::wstring& from, const std::wstring& name, const std::wstring& arguments, Millis settle) {
        ASSERT_TRUE(CopyTo(from, folder / name));
        Process p = Start(folder / name, arguments, folder.path());
        ASSERT_TRUE(p) << "started";
        if (!p.WaitForExit(settle)) p.Kill();
    }

    TempFolder folder{L"planted"};
};

TEST_F(DllPlanting, ThePlantedDllWouldBeLoadedByAStaticImport) {
    // The control case: without it the other tests could pass for the wrong reason.
    Run(ThisProgramFolder() + L"\\ImportsVersion.exe", L"ImportsVersion.exe", L"", 10s);
    EXPECT_EQ(LoadedPlants(), std::vector<std::wstring>{L"version.dll"});
}

TEST_F(DllPlanting, StrendalLoadsNoneOfThem) {
    // Every text present, no item and no application: the window opens,
    // paints its bar and button and closes again.
    ASSERT_TRUE(WriteBytes(folder / L"Options.ini",
                           "[Starter]\r\nLoading=L\r\nWaiting=W\r\nCancel=C\r\nDialogError=E\r\nClassNotExist=N %1\r\n"
                           "ClassNotIgnore=I\r\nClassFileNotFound=F %1\r\nSetup=S %1\r\nExecute=X %1\r\n"
                           "ExitMessage=Q\r\nAlert=A\r\n[Setup]\r\nCount=0\r\n"));
    Run(BinFolder() + L"\\Strendal.exe", L"Strendal.exe", L"", 15s);
    EXPECT_TRUE(LoadedPlants().empty());
}

TEST_F(DllPlanting, VeltranoLoadsNoneOfThem) {
    ASSERT_TRUE(CopyTo(BinFolder() + L"\\Veltrano.exe", folder / L"Veltrano.exe"));
    Process p = Start(folder / L"Veltrano.exe", L"", folder.path());
    ASSERT_TRUE(p);
    // Its window with the list view is up: comctl32 has been loaded by then.
    WaitUntil([&] { return !VisibleWindowsOf(p.pid()).empty(); }, 15s);
    Sleep(500);
    p.Kill();
    EXPECT_TRUE(LoadedPlants().empty());
}

TEST_F(DllPlanting, ImgconvLoadsNoneOfThem) {
    // A 2 x 2 picture in, a bitmap out (drawn with AlphaBlend on the way).
    ASSERT_TRUE(WriteBytes(folder / L"in.bmp", std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x02\0\0\0"
                                                           "\x01\0\x20\0\0\0\0\0\x10\0\0\0", 38) +
                                                   std::string(16 + 16, '\x7f')));
    Run(BinFolder() + L"\\imgconv.exe", L"imgconv.exe",
        L"\"" + (folder / L"in.bmp") + L"\" \"" + (folder / L"out.bmp") + L"\"", 10s);
    EXPECT_TRUE(ReadBytes(folder / L"out.bmp").has_value()) << "imgconv did its work";
    EXPECT_TRUE(LoadedPlants().empty());
}

}  // namespace
