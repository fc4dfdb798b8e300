#pragma once
// The custom-install page's rules over bytes and numbers: what a click or a
// fade timer means, where the offer boxes go, the folder checks of its two
// ways to start the install (the install button and the Enter key check in
// different orders and speak different texts), the folder the shell browser
// gives, and how the choices are stored. No Windows calls: the page feeds
// these with what Windows reports and answers through the check's seams.

#include <cstdint>
#include <functional>
#include <string>

#include "manifest/install_manifest.h"
#include "ui/window_geometry.h"
#include "wizard/welcome_rules.h"  // the page size, the minimise and close ids, the picture id

// Control ids of the custom page; minimise and close share the welcome page's.
constexpr int kPathEditId = 2006;     // "pathEdit"
constexpr int kBrowseId = 2007;       // "installButton", the change-path button
constexpr int kInstallId = 2008;      // "installButton", the install button
constexpr int kAutoRunId = 2009;      // "autorun"
constexpr int kShortcutsId = 2010;    // "quicklaunch"
constexpr int kBackId = 2011;         // "backButton"
constexpr int kFirstOfferId = 4000;   // "additialSoftware" i carries 4000 + i

// Typing stops at this many characters; the text set at start-up may be longer.
constexpr int kPathEditLimit = 99;

// The back button ends the page's modal loop with this result.
constexpr int kBackResult = 2011;

// Offer box i (0 to 4), one every 25 pixels down from y 265.
PixelRect OfferRect(int index);

// Offers count from slot 0 up to the first slot that is not enabled.
int CountOffers(const BuildOptions& options);

// What a click notification asks for; check boxes ask for nothing (the page
// reads their state when the install starts).
enum class CustomClick { None, Minimise, Quit, Browse, Install, Back };
CustomClick CustomClickOf(uintptr_t wParam, intptr_t lParam);

// The page's fades: each timer id with its alpha sequence and what happens
// when it has run its 18 ticks.
enum class CustomFadeEnd { None, Hide, EndProcess, EndModal };
struct CustomFade {
    unsigned timerId;
    FadeSequence sequence;
    CustomFadeEnd end;
};
// nullptr for a timer id that is not a fade of the page.
const CustomFade* CustomFadeOf(uintptr_t timerId);

// The two ways to start the install.
enum class InstallWay { Button, EnterKey };

// How a UTF-16 folder text came out in code page 936: exactly and within the
// 260 bytes of installDir, too long for them, or with a character the code
// page has no form for.
enum class TextConversion { Exact, TooLong, Unrepresentable };

// Why a folder check stopped; None when the install can start. Declined: the
// user kept the existing folder's contents (no message follows).
enum class FolderRefusal { None, Declined, IllegalCharacter, NoFolder, DiskFull };

// What the check asks the outside world about the edit box text. Each is asked
// only when the steps before it passed, in the way's own order.
struct FolderCheckSeams {
    std::function<bool()> pathExists;         // the text names an existing file or folder
    std::function<bool()> confirmOverwrite;   // the existing-folder question; true for its first button
    std::function<bool()> protectedFolder;    // installDir is a drive root or a system folder itself
    std::function<bool()> createFolderChain;  // every folder in front of the text's last part
    std::function<float()> freeMB;            // free space of the text's drive
};

// The folder check of one way. converted is the edit box text in code page
// 936 when conversion is Exact; it then becomes installDir (kPathSize bytes)
// with the way's trailing-separator rule applied, and stays there whatever
// the later steps say. A text that has no exact form of at most 259 bytes is
// refused before anything else (the illegal-character message for a
// character the code page lacks, the path message for a text too long) and
// installDir keeps what it held: no folder is asked about or made for a name
// the product could not write down.
FolderRefusal CheckCustomFolder(InstallWay way, const char* converted, TextConversion conversion, char* installDir,
                                const FolderCheckSeams& seams);

// The install button drops a trailing "\" when it is the only byte or follows
// a single-byte character; the Enter key drops it from 5 bytes on, so that
// "C:\" stays as it is there. Neither cuts a "\" that is the second byte of a
// character.
void DropTrailingSeparator(InstallWay way, char* folder);

// Whether a byte from the fourth on is / * : ? | < > or the double quote. Only
// single-byte characters count: the second byte of a double-byte character
// (亅 is 0x81 0x7C) is part of a name, not a "|".
bool HasIllegalCharacter(const char* folder);

// The existing-folder question and the refusal messages, exactly as the page
// shows them (each way has its own illegal-character and disk-space text).
// nullptr for None and Declined.
extern const char16_t kOverwriteQuestion[];
const char16_t* RefusalMessage(InstallWay way, FolderRefusal refusal);

// The disk message of a volume that passed the size checks above but cannot
// take the payload: the same text, with the room the payload needs in whole
// MiB, rounded up. Both pages show it after their own checks.
std::u16string PayloadRoomMessage(uint64_t neededBytes);

// The folder the shell browser gave: its code page 936 form (when conversion
// is Exact), a "\" unless it already ends in one, then folderName, or "kelvor"
// when that is empty or missing. D:\Games gives D:\Games\kelvor, D:\ gives
// D:\kelvor. installDir (kPathSize bytes) changes only when the result is
// Exact; otherwise it keeps the folder last stored.
TextConversion ComposeBrowsedFolder(const char* picked, TextConversion conversion, const char* folderName,
                                    char* installDir);

// The check boxes' answers, stored once every check has passed. offerTicked
// holds the offer boxes' states; only offered slots (CountOffers) are written,
// each 1 or 0. A hidden box is stored like a visible one.
struct CustomChoices {
    bool shortcuts;
    bool autoRun;
    bool offerTicked[kExtraSoftwareSlots];
};
void StoreCustomChoices(const CustomChoices& choices, InstallManifest& manifest, BuildOptions& options);
