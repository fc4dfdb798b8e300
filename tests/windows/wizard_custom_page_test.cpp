// The custom-install page created in this test program with Build Options the
// product build never has: offers in the first slots with a gap behind them,
// and both option boxes hidden. (The end-to-end tests click the real installer
// with the product's options.)

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "manifest/install_manifest.h"
#include "platform/app_module.h"
#include "tests/check.h"
#include "tests/windows/child_windows.h"
#include "wizard/second_main_dlg.h"

namespace {

// Build Options as a test build sets them; the product's are put back afterwards.
class OptionsFixture {
public:
    OptionsFixture() : saved(buildOptions) {
        appModule.Init(GetModuleHandleW(nullptr));
        BuildOptions options = {};
        options.hideShortcutOption = true;
        options.hideAutoRunOption = true;
        options.extraSoftwareEnabled[0] = 1;
        options.extraSoftwareEnabled[1] = 1;
        options.extraSoftwareEnabled[3] = 1;  // behind the gap in slot 2: never offered
        std::strcpy(options.extraSoftwareNames[0], "游戏助手");
        std::memcpy(options.extraSoftwareNames[1], "abcdefghijklmnopqrst", 20);  // fills its field, no terminator
        std::strcpy(options.extraSoftwareNames[3], "never");
        options.extraSoftwareShown = 9;
        buildOptions = options;
    }
    ~OptionsFixture() { buildOptions = saved; }

private:
    BuildOptions saved;
};

}  // namespace

TEST(OffersUpToTheFirstGapAndHiddenOptionBoxesEveryVisit) {
    OptionsFixture fixture;
    for (int visit = 0; visit < 2; ++visit) {
        SecondMainDlg page(nullptr);
        CHECK(page.Create(nullptr) != nullptr);
        CHECK(buildOptions.extraSoftwareShown == 2);
        const std::vector<ChildWindow> controls = ChildWindowsOf(page);
        CHECK(controls.size() == 11);
        if (controls.size() != 11) continue;
        CHECK(controls[5].id == 2010 && controls[5].name == L"quicklaunch" && !controls[5].visible);
        CHECK(controls[6].id == 2009 && controls[6].name == L"autorun" && !controls[6].visible);
        CHECK(controls[9].id == 4000 && controls[9].name == L"additialSoftware" && controls[9].visible);
        CHECK(SameRect(controls[9].rect, {105, 265, 340, 283}));
        CHECK(controls[10].id == 4001 && controls[10].visible && SameRect(controls[10].rect, {105, 290, 340, 308}));

        // The edit box: the stored folder, typing limited to 99 characters, the page's font.
        HWND edit = GetDlgItem(page, 2006);
        wchar_t text[300] = {};
        GetWindowTextW(edit, text, 300);
        wchar_t stored[300] = {};
        MultiByteToWideChar(936, 0, installManifest.installDir, -1, stored, 300);
        CHECK(std::wstring(text) == stored);
        CHECK(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0) == 99);
        LOGFONTW font = {};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), sizeof(font), &font);
        CHECK(std::wstring(font.lfFaceName) == L"微软雅黑" && font.lfHeight == -16);
        CHECK(GetWindowLongPtrW(page, GWL_EXSTYLE) & WS_EX_LAYERED);
    }
    CHECK(buildOptions.extraSoftwareEnabled[3] == 1);  // set-up writes no answers
}
