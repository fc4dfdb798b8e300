#include "wizard/custom_page_rules.h"

#include <cstring>

#include "engine/install_folder_rules.h"
#include "manifest/gbk_text.h"

namespace {

constexpr int kOfferLeft = 105;
constexpr int kOfferRight = 340;
constexpr int kOfferTop = 265;
constexpr int kOfferHeight = 18;
constexpr int kOfferSpacing = 25;

// Both ways ask for 22 MiB; their messages speak of 42M and 22M.
constexpr float kCustomInstallMinimumMB = 22.0f;

constexpr char kDefaultFolderName[] = "kelvor";

const CustomFade kFades[] = {
    {kFadeInTimer, kPageFadeIn, CustomFadeEnd::None},
    {kFadeOutTimer, kPageFadeOut, CustomFadeEnd::Hide},
    {kFadeOutToExitTimer, kPageFadeOut, CustomFadeEnd::EndProcess},
    {kFadeOutToBackTimer, kPageFadeOut, CustomFadeEnd::EndModal},
};

constexpr char16_t kIllegalByButton[] = u"安装路径存在非法字符串\n路径名称中不能包含以下字符\n/ : * ? \" < > |";
constexpr char16_t kIllegalByEnterKey[] = u"安装路径存在非法字符串\n路径名称中不能包含一下字符\n/ : * ? \" < > |";
constexpr char16_t kNoFolder[] = u"安装路径不存在\n请重新设置安装路径";
constexpr char16_t kDiskFullByButton[] = u"磁盘空间不够\n请选择其它安装路径\n确保磁盘有42M的空间";
constexpr char16_t kDiskFullByEnterKey[] = u"磁盘空间不够\n请选择其它安装路径\n确保磁盘有22M的空间";

bool IsIllegalByte(char c) { return c && std::strchr("/*:?|<>\"", c) != nullptr; }

// A drive path: the second byte ":" and the third "\".
bool HasDriveForm(const char* folder) { return std::strlen(folder) >= 3 && folder[1] == ':' && folder[2] == '\\'; }

// installDir gets the text and nothing of what it held before.
void Store(char* installDir, const char* text) {
    std::memset(installDir, 0, kPathSize);
    std::memcpy(installDir, text, strnlen(text, kPathSize - 1));
}

}  // namespace

PixelRect OfferRect(int index) {
    const int top = kOfferTop + kOfferSpacing * index;
    return {kOfferLeft, top, kOfferRight, top + kOfferHeight};
}

int CountOffers(const BuildOptions& options) {
    int count = 0;
    while (count < kExtraSoftwareSlots && options.extraSoftwareEnabled[count]) ++count;
    return count;
}

CustomClick CustomClickOf(uintptr_t wParam, intptr_t lParam) {
    if (wParam != 0) return CustomClick::None;
    switch (lParam) {
        case kMinimiseId: return CustomClick::Minimise;
        case kCloseId: return CustomClick::Quit;
        case kBrowseId: return CustomClick::Browse;
        case kInstallId: return CustomClick::Install;
        case kBackId: return CustomClick::Back;
        default: return CustomClick::None;
    }
}

const CustomFade* CustomFadeOf(uintptr_t timerId) {
    for (const CustomFade& fade : kFades)
        if (fade.timerId == timerId) return &fade;
    return nullptr;
}

void DropTrailingSeparator(InstallWay way, char* folder) {
    const size_t length = std::strlen(folder);
    if (length == 0 || folder[length - 1] != '\\') return;
    if (way == InstallWay::Button) {
        // A lead byte is 0x81 or more, so a "\" after a single-byte character is a separator.
        const auto before = length >= 2 ? static_cast<unsigned char>(folder[length - 2]) : 0;
        if (length == 1 || (before >= 0x01 && before <= 0x7F)) folder[length - 1] = '\0';
    } else if (length >= 5 && EndsWithSeparator(folder, length)) {
        folder[length - 1] = '\0';
    }
}

bool HasIllegalCharacter(const char* folder) {
    const size_t length = std::strlen(folder);
    for (size_t k = 3; k < length; ++k)
        if (IsIllegalByte(folder[k]) && !IsDoubleByteTrail(folder, k)) return true;
    return false;
}

FolderRefusal CheckCustomFolder(InstallWay way, const char* converted, TextConversion conversion, char* installDir,
                                const FolderCheckSeams& seams) {
    if (conversion == TextConversion::Unrepresentable) return FolderRefusal::IllegalCharacter;
    if (conversion == TextConversion::TooLong) return FolderRefusal::NoFolder;
    Store(installDir, converted);
    DropTrailingSeparator(way, installDir);
    if (seams.pathExists() && !seams.confirmOverwrite()) return FolderRefusal::Declined;
    if (way == InstallWay::Button) {
        // The characters first: nothing is made for a name that is refused.
        if (HasIllegalCharacter(installDir)) return FolderRefusal::IllegalCharacter;
        if (!HasDriveForm(installDir) || !InstallFolderAccepted(installDir, installManifest) ||
            seams.protectedFolder() || !seams.createFolderChain() || !installDir[0]) {
            return FolderRefusal::NoFolder;
        }
    } else {
        // The folder chain first: its folders stay when the characters are refused after it.
        if (!HasDriveForm(installDir) || !InstallFolderAccepted(installDir, installManifest) ||
            seams.protectedFolder() || !seams.createFolderChain()) {
            return FolderRefusal::NoFolder;
        }
        if (HasIllegalCharacter(installDir)) return FolderRefusal::IllegalCharacter;
    }
    if (seams.freeMB() < kCustomInstallMinimumMB) return FolderRefusal::DiskFull;
    return FolderRefusal::None;
}

const char16_t kOverwriteQuestion[] = u"文件夹已经存在\n是否覆盖原有内容";

const char16_t* RefusalMessage(InstallWay way, FolderRefusal refusal) {
    const bool button = way == InstallWay::Button;
    switch (refusal) {
        case FolderRefusal::IllegalCharacter: return button ? kIllegalByButton : kIllegalByEnterKey;
        case FolderRefusal::NoFolder: return kNoFolder;
        case FolderRefusal::DiskFull: return button ? kDiskFullByButton : kDiskFullByEnterKey;
        case FolderRefusal::None:
        case FolderRefusal::Declined: break;
    }
    return nullptr;
}

TextConversion ComposeBrowsedFolder(const char* picked, TextConversion conversion, const char* folderName,
                                    char* installDir) {
    if (conversion != TextConversion::Exact) return conversion;
    const char* name = folderName && folderName[0] ? folderName : kDefaultFolderName;
    const size_t pickedLength = std::strlen(picked);
    const size_t nameLength = std::strlen(name);
    // A "\" that is the second byte of the last character is no separator.
    const size_t separator = EndsWithSeparator(picked, pickedLength) ? 0 : 1;
    if (pickedLength + separator + nameLength + 1 > static_cast<size_t>(kPathSize))
        return TextConversion::TooLong;
    char composed[kPathSize] = {};
    std::memcpy(composed, picked, pickedLength);
    if (separator) composed[pickedLength] = '\\';
    std::memcpy(composed + pickedLength + separator, name, nameLength);  // composed is zeroed: terminated
    Store(installDir, composed);
    return TextConversion::Exact;
}

void StoreCustomChoices(const CustomChoices& choices, InstallManifest& manifest, BuildOptions& options) {
    manifest.createShortcuts = choices.shortcuts;
    manifest.autoRunEnabled = choices.autoRun;
    const int offers = CountOffers(options);
    for (int i = 0; i < offers; ++i) options.extraSoftwareEnabled[i] = choices.offerTicked[i] ? 1 : 0;
}

std::u16string PayloadRoomMessage(uint64_t neededBytes) {
    constexpr uint64_t kMiB = 1024 * 1024;
    const uint64_t wholeMiB = neededBytes / kMiB + (neededBytes % kMiB != 0);
    const std::string digits = std::to_string(wholeMiB);
    return u"磁盘空间不够\n请选择其它安装路径\n确保磁盘有" + std::u16string(digits.begin(), digits.end()) + u"M的空间";
}
