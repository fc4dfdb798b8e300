#include "wizard/second_main_dlg.h"

#include <objbase.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/file_primitives.h"
#include "engine/payload_room.h"
#include "engine/running_client.h"
#include "engine/system_folders.h"
#include "manifest/install_manifest.h"
#include "platform/app_module.h"
#include "platform/code_page.h"
#include "ui/skin_style.h"
#include "wizard/free_space.h"
#include "wizard/message_dialog_layout.h"
#include "wizard/page_messages.h"
#include "wizard/program_icon.h"
#include "wizard/third_main_dlg.h"
#include "wizard/wizard_messages.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
constexpr DWORD kPictureStyle = WS_CHILD | WS_VISIBLE;  // a press on a picture drags the page
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
constexpr int kCaptionSize = 300;
constexpr int kEditTextSize = 300;
constexpr int kOfferNameSize = 20;  // bytes of a name, terminator included
constexpr int kEditFontHeight = -16;
constexpr int kOneButton = 0;

constexpr RECT kLogoRect = {13, 13, 233, 48};
constexpr RECT kMinimiseRect = {480, 13, 510, 33};
constexpr RECT kCloseRect = {510, 13, 540, 33};
constexpr RECT kInstallRect = {350, 230, 494, 278};
constexpr RECT kBrowseRect = {421, 145, 497, 177};
constexpr RECT kShortcutsRect = {105, 215, 240, 230};
constexpr RECT kAutoRunRect = {105, 240, 240, 255};
constexpr RECT kPathEditRect = {118, 152, 412, 175};
constexpr RECT kBackRect = {20, 360, 70, 384};

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The code page 936 form of a folder text, and whether there is one that fits installDir.
TextConversion ConvertFolderText(const wchar_t* text, char (&out)[kPathSize]) {
    if (WideToNarrowExact(text, out, kPathSize)) return TextConversion::Exact;
    // A character takes at most two bytes: with that room only a missing character can fail.
    std::vector<char> roomy(2 * static_cast<size_t>(wcslen(text)) + 1);
    return WideToNarrowExact(text, roomy.data(), static_cast<int>(roomy.size())) ? TextConversion::TooLong
                                                                                  : TextConversion::Unrepresentable;
}

// The whole text of a window, however long: a longer text than installDir
// takes must be refused, not cut into another folder.
std::wstring WindowText(HWND window) {
    std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return text.data();
}

// What a file or folder of that name looks like to the system; PathFileExistsW asks the same.
bool PathExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// The shell's folder browser needs COM on the thread that shows it.
class CComScope {
public:
    CComScope() : initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~CComScope() {
        if (initialised) CoUninitialize();
    }
    CComScope(const CComScope&) = delete;
    CComScope& operator=(const CComScope&) = delete;

private:
    bool initialised;
};

// The browser's item list goes back to the shell's allocator.
void FreeItemList(PIDLIST_ABSOLUTE list) {
    IMalloc* allocator = nullptr;
    if (!list || FAILED(SHGetMalloc(&allocator))) return;
    allocator->Free(list);
    allocator->Release();
}

}  // namespace

SecondMainDlg::SecondMainDlg(HWND welcome) : welcome(welcome) {}

SecondMainDlg::~SecondMainDlg() {
    if (editFont) DeleteObject(editFont);
}

// Set-up, in its order; every control is visible from its creation.
LRESULT SecondMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    SetUpWindow();
    CreateControls();
    CreateOffers();
    SetUpPathEdit();
    if (buildOptions.hideShortcutOption) shortcuts.ShowWindow(SW_HIDE);
    if (buildOptions.hideAutoRunOption) autoRun.ShowWindow(SW_HIDE);
    return TRUE;
}

void SecondMainDlg::SetUpWindow() {
    MoveWindow(0, 0, kWelcomePageWidth, kWelcomePageHeight, true);
    AddLayeredStyle(hwnd);
    CentreWindow(hwnd, welcome);  // the work area instead when the welcome page is hidden or minimised
    wchar_t caption[kCaptionSize];
    if (NarrowToWide(installManifest.windowTitle, caption, kCaptionSize)) SetWindowTextW(hwnd, caption);
    SetProgramIcons(hwnd);
}

void SecondMainDlg::CreateControls() {
    logo.Create(hwnd, kLogoRect, L"LOGO", kPictureStyle, 0, kPictureId, 202);
    minimise.Create(hwnd, kMinimiseRect, L"minisizeButton", kButtonStyle, 0, kMinimiseId, 207);
    close.Create(hwnd, kCloseRect, L"minisizeButton", kButtonStyle, 0, kCloseId, 205);
    install.Create(hwnd, kInstallRect, L"installButton", kButtonStyle, 0, kInstallId, 212);
    browse.Create(hwnd, kBrowseRect, L"installButton", kButtonStyle, 0, kBrowseId, 211);
    shortcuts.Create(hwnd, kShortcutsRect, L"quicklaunch", kButtonStyle, 0, kShortcutsId, L"自动创建快捷方式");
    autoRun.Create(hwnd, kAutoRunRect, L"autorun", kButtonStyle, 0, kAutoRunId, L"开机自动运行");
    const RECT& edit = kPathEditRect;
    pathEdit = CreateWindowExW(0, L"EDIT", L"pathEdit", kEditStyle, edit.left, edit.top, edit.right - edit.left,
                               edit.bottom - edit.top, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPathEditId)),
                               appModule.GetModuleInstance(), nullptr);
    back.Create(hwnd, kBackRect, L"backButton", kButtonStyle, 0, kBackId, 214);
}

// Offers are taken from slot 0 up to the first slot that is not enabled.
void SecondMainDlg::CreateOffers() {
    offerCount = CountOffers(buildOptions);
    buildOptions.extraSoftwareShown = offerCount;
    for (int i = 0; i < offerCount; ++i) {
        // A name that fills its 20 bytes has no terminator: it is taken whole, never read past.
        char name[kOfferNameSize + 1] = {};
        std::memcpy(name, buildOptions.extraSoftwareNames[i], kOfferNameSize);
        wchar_t label[kOfferNameSize + 1];
        if (!NarrowToWide(name, label, kOfferNameSize + 1)) label[0] = L'\0';
        const PixelRect at = OfferRect(i);
        offers[i].Create(hwnd, {at.left, at.top, at.right, at.bottom}, L"additialSoftware", kButtonStyle, 0,
                         kFirstOfferId + i, label);
    }
}

// The limit applies to typing; the stored folder is set whole.
void SecondMainDlg::SetUpPathEdit() {
    editFont = CreateSkinFont(kYaHeiFace, kEditFontHeight);
    ::SendMessageW(pathEdit, WM_SETFONT, reinterpret_cast<WPARAM>(editFont), TRUE);
    wchar_t folder[kEditTextSize];
    if (!NarrowToWide(installManifest.installDir, folder, kEditTextSize)) folder[0] = L'\0';
    ::SendMessageW(pathEdit, EM_LIMITTEXT, kPathEditLimit, 0);
    SetWindowTextW(pathEdit, folder);
}

LRESULT SecondMainDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&) {
    return background.OnEraseBackground(reinterpret_cast<HDC>(wParam));
}

LRESULT SecondMainDlg::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&) {
    SetTextColor(reinterpret_cast<HDC>(wParam), kFolderLabel);
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

// A press on the page itself (not on a control) drags it.
LRESULT SecondMainDlg::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    BeginWindowDrag(hwnd, lParam);
    handled = FALSE;
    return 0;
}

// The click notification: wParam 0, lParam the control id. Anything else does
// nothing, and so does every click once the page is on its way out.
LRESULT SecondMainDlg::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!editing) return 0;
    switch (CustomClickOf(wParam, lParam)) {
        case CustomClick::Minimise: ShowWindow(SW_MINIMIZE); break;
        case CustomClick::Quit: AskToQuit(); break;
        case CustomClick::Browse: BrowseForFolder(); break;
        case CustomClick::Install: StartInstall(InstallWay::Button); break;
        case CustomClick::Back: GoBack(); break;
        case CustomClick::None: break;
    }
    return 0;
}

// The edit box is repainted whole on every change, so that no piece of an
// earlier text stays on the white; Enter in the page starts the install.
LRESULT SecondMainDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (LOWORD(wParam) == kPathEditId && HIWORD(wParam) == EN_CHANGE) {
        ::InvalidateRect(pathEdit, nullptr, TRUE);
        return 0;
    }
    if (LOWORD(wParam) == IDOK) {
        if (editing) StartInstall(InstallWay::EnterKey);
        return 0;
    }
    handled = FALSE;
    return 0;
}

// A cancelled browser also puts the stored folder back into the edit box:
// text typed but not yet checked is dropped.
void SecondMainDlg::BrowseForFolder() {
    {
        CComScope com;
        wchar_t displayName[MAX_PATH] = {};
        BROWSEINFOW info = {};
        info.hwndOwner = hwnd;
        info.pszDisplayName = displayName;
        info.lpszTitle = L"选择安装目录";
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        PIDLIST_ABSOLUTE picked = SHBrowseForFolderW(&info);
        wchar_t path[MAX_PATH] = {};
        const bool confirmed = picked && SHGetPathFromIDListW(picked, path);
        FreeItemList(picked);
        if (confirmed) {
            char narrow[kPathSize];
            const TextConversion conversion = ConvertFolderText(path, narrow);
            switch (ComposeBrowsedFolder(narrow, conversion, installManifest.installFolderName,
                                         installManifest.installDir)) {
                case TextConversion::Exact: break;
                case TextConversion::TooLong:
                    ShowWizardMessage(Wide(RefusalMessage(InstallWay::Button, FolderRefusal::NoFolder)), kOneButton);
                    break;
                case TextConversion::Unrepresentable:
                    ShowWizardMessage(Wide(RefusalMessage(InstallWay::Button, FolderRefusal::IllegalCharacter)),
                                      kOneButton);
                    break;
            }
        }
    }
    wchar_t folder[kPathSize];
    if (!NarrowToWide(installManifest.installDir, folder, kPathSize)) folder[0] = L'\0';
    SetWindowTextW(pathEdit, folder);
}

// Both ways: the running client first, then the folder checks of the way; the
// choices are stored only once every check passed, and the progress page runs
// in a modal loop nested here until the process ends.
void SecondMainDlg::StartInstall(InstallWay way) {
    if (CheckRunningClient(ClientShutdown::Terminate, kWizardClientCheckDialogs)) EndWizardRun();
    const std::wstring text = WindowText(pathEdit);
    const wchar_t* path = text.c_str();
    char converted[kPathSize] = {};
    const TextConversion conversion = ConvertFolderText(path, converted);
    const FolderCheckSeams seams = {
        [path] { return PathExists(path); },
        [] { return ShowWizardMessage(Wide(kOverwriteQuestion), kYesNoMode) == IDYES; },
        [] { return IsProtectedInstallFolder(installManifest.installDir); },
        [path] { return CreateParentFolders(path); },
        [path] { return GetFreeSpaceMB(path); },
    };
    const FolderRefusal refusal = CheckCustomFolder(way, converted, conversion, installManifest.installDir, seams);
    if (refusal != FolderRefusal::None) {
        if (const char16_t* message = RefusalMessage(way, refusal)) ShowWizardMessage(Wide(message), kOneButton);
        return;
    }
    // Then the room this payload really needs on the folder's volume.
    uint64_t needed = 0;
    wchar_t folder[kPathSize];
    if (NarrowToWide(installManifest.installDir, folder, kPathSize) && !VolumeTakesPayload(folder, &needed)) {
        ShowWizardMessage(Wide(PayloadRoomMessage(needed).c_str()), kOneButton);
        return;
    }
    CustomChoices choices = {shortcuts.State() != 0, autoRun.State() != 0, {}};
    for (int i = 0; i < offerCount; ++i) choices.offerTicked[i] = offers[i].State() != 0;
    StoreCustomChoices(choices, installManifest, buildOptions);
    editing = false;
    fade.Start(hwnd, kFadeOutTimer);  // the page's timers go on in the progress page's modal loop
    // A folder the install itself refuses is told as this page tells a folder it cannot use.
    ThirdMainDlg progressPage(Wide(RefusalMessage(InstallWay::Button, FolderRefusal::NoFolder)));
    progressPage.DoModal(GetActiveWindow());
}

// The welcome page comes back where this page stands; nothing chosen here is stored.
void SecondMainDlg::GoBack() {
    const RECT place = GetWindowRect();
    ::PostMessageW(welcome, SHOW_FROM_CUSTOM_PAGE, kShowFromCustomPage, PackCustomPagePosition(place.left, place.top));
    editing = false;
    fade.Start(hwnd, kFadeOutToBackTimer);
}

// The question is owned by the thread's active window; the page stops taking
// clicks before the listeners hear of the quit.
void SecondMainDlg::AskToQuit() {
    if (!ConfirmQuit(GetActiveWindow())) return;
    editing = false;
    FadeOutToQuit(hwnd, fade);
}

LRESULT SecondMainDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    const CustomFade* ended = fade.Tick(hwnd, wParam, CustomFadeOf(wParam), handled);
    if (!ended) return 0;
    switch (ended->end) {
        case CustomFadeEnd::None: break;
        case CustomFadeEnd::Hide: ShowWindow(SW_HIDE); break;
        case CustomFadeEnd::EndProcess: EndWizardRun();
        case CustomFadeEnd::EndModal: EndDialog(kBackResult); break;
    }
    return 0;
}

// Every show fades the page in from fully transparent.
LRESULT SecondMainDlg::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam) fade.Start(hwnd, kFadeInTimer);
    handled = FALSE;
    return 0;
}

LRESULT SecondMainDlg::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    if (editing) AskToQuit();
    return 0;
}
