// The progress page, the finish notice and the progress listener set. The
// pages run in a child process (tests/windows/progress_page_child.cpp) because
// the finish notice ends its process; this process starts it, waits for its
// exit code and reads what it recorded.

#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/check.h"
#include "tests/windows/screen_capture.h"
#include "tests/windows/temp_folder.h"
#include "wizard/progress_listeners.h"

namespace {

constexpr DWORD kChildLimitMs = 180000;  // the child stops itself after 120 s

std::wstring ChildProgram() {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path = own;
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"progress_page_child.exe";
}

// Runs the child with the arguments; its exit code, or -1 when it did not start or end.
int RunChild(const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + ChildProgram() + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, kChildLimitMs) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// A temporary folder's name repeats when a fresh Wine server hands out the
// same process id again, and a folder whose client was still running when its
// test ended stays behind: a file of an earlier run must not count.
std::wstring FreshFile(const std::wstring& path) {
    DeleteFileW(path.c_str());
    return path;
}

// The started client runs from the folder for a moment (its lifetime is set
// short below); the temporary folder can go only once it has ended. Under Wine
// the program file stays in use a little longer than its process, so its
// deletion is retried.
bool WaitForClientsToEnd() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    bool ended = true;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, L"kelvor.exe") != 0) continue;
        HANDLE client = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!client) continue;  // already gone
        ended = ended && WaitForSingleObject(client, 20000) == WAIT_OBJECT_0;
        CloseHandle(client);
    }
    CloseHandle(snapshot);
    return ended;
}

bool DeleteClientFile(const std::wstring& client) {
    if (!WaitForClientsToEnd()) return false;
    for (int i = 0; i < 100; ++i) {
        if (DeleteFileW(client.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        Sleep(100);
    }
    return false;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The sample programs append a line "<own name> <arguments>" to this file.
class SampleLog {
public:
    explicit SampleLog(const TempFolder& folder) : path(folder / L"sample.log") {
        FreshFile(path);
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", path.c_str());
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_CLIENT_LIFETIME_MS", L"300");
    }
    ~SampleLog() {
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_LOG", nullptr);
        SetEnvironmentVariableW(L"KELVOR_SAMPLE_CLIENT_LIFETIME_MS", nullptr);
    }
    // The client is started without waiting, so its line may come after the installer ended.
    bool ClientStarted() const {
        for (int i = 0; i < 100; ++i) {
            if (ReadBytes(path).find("kelvor.exe") != std::string::npos) return true;
            Sleep(100);
        }
        return false;
    }
    bool ClientStartedYet() const { return ReadBytes(path).find("kelvor.exe") != std::string::npos; }

private:
    std::wstring path;
};

struct Notice {
    int value;
    bool installDone;
};

struct Recording {
    std::vector<int> workerParams;
    std::vector<Notice> notices;
    std::set<std::string> shownAtHold;    // the visible pages, "<width>x<height>[+appwindow]"
    std::set<std::string> shownAtFinish;
    bool closeTried = false;  // the page was found and asked to close at the hold
};

Recording ReadRecording(const std::wstring& path) {
    Recording recording;
    std::istringstream lines(ReadBytes(path));
    std::string first;
    while (lines >> first) {
        std::string secondWord;
        lines >> secondWord;
        const int second = std::atoi(secondWord.c_str());
        if (first == "worker")
            recording.workerParams.push_back(second);
        else if (first == "page")
            recording.closeTried = true;
        else if (first == "hold")
            recording.shownAtHold.insert(secondWord);
        else if (first == "finish")
            recording.shownAtFinish.insert(secondWord);
        else
            recording.notices.push_back({std::stoi(first), second != 0});
    }
    return recording;
}

bool ValuesNeverFall(const std::vector<Notice>& notices) {
    for (size_t i = 1; i < notices.size(); ++i)
        if (notices[i].value < notices[i - 1].value) return false;
    return true;
}

// Pixels of the page as the picture of the hold shows it, the page being
// centred on the 1280 x 1024 screen (its owner is gone).
constexpr int kPageLeft = (1280 - 550) / 2;
constexpr int kPageTop = (1024 - 400) / 2;
constexpr int kBarMiddle = 347;

bool IsFillGreen(COLORREF colour) { return GetGValue(colour) > 150 && GetRValue(colour) < 120; }

}  // namespace

// A real install into a new folder behind the progress page. The page reports
// 0 first and never goes back; it holds at 94 while the worker runs (nothing
// above 94 arrives before installDone), then reaches 100; the finish notice
// then starts the installed client and ends the process with 0. Requests to
// close the page at the hold change nothing (an ended page would exit with 3).
TEST(ProgressPageHoldsAt94UntilTheInstallIsDoneThenFinishes) {
    TempFolder folder;
    SampleLog sampleLog(folder);
    const std::wstring installDir = folder / L"kelvor";
    const std::wstring record = FreshFile(folder / L"record.txt");
    const std::wstring shots = folder / L"shot";
    FreshFile(shots + L"-hold.bmp");
    FreshFile(shots + L"-finish.bmp");
    const int code =
        RunChild(L"progress " + Quoted(installDir) + L" " + Quoted(record) + L" " + Quoted(shots));
    CHECK(code == 0);

    const Recording recording = ReadRecording(record);
    CHECK(recording.workerParams == std::vector<int>{1});
    CHECK(recording.closeTried);
    // Every page on screen has a taskbar button of its own, though its owner
    // (the page that opened it) is hidden: at the hold the progress page; at
    // the finish the notice, over the faded-out progress page.
    CHECK(recording.shownAtHold == std::set<std::string>{"550x400+appwindow"});
    CHECK(recording.shownAtFinish == (std::set<std::string>{"550x400+appwindow", "306x93+appwindow"}));
    const std::vector<Notice>& notices = recording.notices;
    CHECK(notices.size() > 300);
    if (notices.empty()) return;
    CHECK(notices.front().value == 0);
    CHECK(notices.back().value == 100);
    CHECK(ValuesNeverFall(notices));
    bool held = false;
    int count94 = 0;
    for (const Notice& notice : notices) {
        if (notice.value == 94 && !notice.installDone) held = true;
        if (notice.value > 94) CHECK(notice.installDone);
        count94 += notice.value == 94;
    }
    CHECK(held);
    CHECK(count94 < 10);  // a held page posts nothing; a page that posted while held would send dozens

    CHECK(Exists(installDir + L"\\kelvor.exe"));
    CHECK(sampleLog.ClientStarted());
    CHECK(DeleteClientFile(installDir + L"\\kelvor.exe"));

    // The bar in the pictures of the hold and of the finish notice (the faded
    // page stays on an Xvfb screen without a compositor): at the hold the fill
    // ends before the track does and the end cap is hidden; complete, the fill
    // reaches the end cap, which shows.
    struct Pixel { int line; const wchar_t* shot; int x; bool green; };
    const Pixel pixels[] = {
        {__LINE__, L"-hold.bmp", 40, true},
        {__LINE__, L"-hold.bmp", 515, false},
        {__LINE__, L"-hold.bmp", 521, false},
        {__LINE__, L"-finish.bmp", 40, true},
        {__LINE__, L"-finish.bmp", 515, true},
        {__LINE__, L"-finish.bmp", 521, true},
    };
    for (const Pixel& p : pixels) {
        COLORREF colour = 0;
        CHECK_AT(p.line, BmpPixel((shots + p.shot).c_str(), kPageLeft + p.x, kPageTop + kBarMiddle, colour));
        CHECK_AT(p.line, IsFillGreen(colour) == p.green);
    }
    // KELVOR_KEEP_SHOTS=<Windows path prefix> keeps both pictures for people to look at.
    if (const wchar_t* keep = _wgetenv(L"KELVOR_KEEP_SHOTS")) {
        for (const wchar_t* shot : {L"-hold.bmp", L"-finish.bmp"})
            CopyFileW((shots + shot).c_str(), (std::wstring(keep) + shot).c_str(), FALSE);
    }
}

// A worker done before the page gets anywhere: the page never holds, posts
// 0 at set-up and one percentage on each of its 304 ticks, the completion
// tick's own included, then 100 from the completion itself.
TEST(PageWithADoneWorkerPostsEveryTicksPercentageThenCompletes) {
    TempFolder folder;
    const std::wstring record = FreshFile(folder / L"record.txt");
    CHECK(RunChild(L"progress-done " + Quoted(record)) == 0);
    const Recording recording = ReadRecording(record);
    CHECK(recording.workerParams == std::vector<int>{1});
    std::vector<int> values;
    for (const Notice& notice : recording.notices) values.push_back(notice.value);
    CHECK(values.size() == 1 + 304 + 1);
    if (values.size() < 8) return;
    CHECK(values.front() == 0);
    // Ticks 298 to 304 (steps 298 to 304), then the completion.
    CHECK(std::vector<int>(values.end() - 8, values.end()) == (std::vector<int>{99, 99, 100, 100, 100, 100, 100, 100}));
}

// The finish notice alone: it always ends the process with 0, and starts the
// client from the install folder only when the product asks for it and the
// worker installed there (a folder it refused starts nothing, even with a
// client file of this install's in it).
TEST(FinishNoticeEndsWithZeroAndStartsTheClientOnlyWhenAsked) {
    struct Case { int line; const wchar_t* launch; const wchar_t* installed; bool clientStarted; };
    const Case cases[] = {
        {__LINE__, L"1", L"1", true},
        {__LINE__, L"0", L"1", false},
        {__LINE__, L"1", L"0", false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        SampleLog sampleLog(folder);
        CopyFileW(KELVOR_SAMPLE_CLIENT, (folder / L"kelvor.exe").c_str(), FALSE);
        CHECK_AT(c.line, RunChild(L"finish " + Quoted(folder.Path()) + L" " + c.launch + L" " + c.installed) == 0);
        if (c.clientStarted) {
            CHECK_AT(c.line, sampleLog.ClientStarted());
        } else {
            Sleep(2000);  // room for a client that should not have been started to show itself
            CHECK_AT(c.line, !sampleLog.ClientStartedYet());
        }
        CHECK_AT(c.line, DeleteClientFile(folder / L"kelvor.exe"));
    }
}

namespace {

HWND CreateListener() {
    return CreateWindowExW(0, L"STATIC", L"listener", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// The progress values posted to the window so far, in order.
std::vector<int> TakeNotices(HWND window) {
    std::vector<int> values;
    MSG message;
    while (PeekMessageW(&message, window, MSG_INSTALL_PROGRESS, MSG_INSTALL_PROGRESS, PM_REMOVE))
        values.push_back(static_cast<int>(message.wParam));
    return values;
}

}  // namespace

// Handles that are not windows are never added, a repeated add leaves one
// member, and removing a handle that is not a member changes nothing.
TEST(ListenerSetIgnoresNonWindowsRepeatsAndUnknownRemovals) {
    HWND first = CreateListener();
    HWND second = CreateListener();
    HWND gone = CreateListener();
    CHECK(first && second && gone);
    DestroyWindow(gone);

    AddProgressListener(nullptr);
    AddProgressListener(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7654321)));
    AddProgressListener(gone);
    AddProgressListener(first);
    AddProgressListener(first);
    RemoveProgressListener(second);  // not a member
    RemoveProgressListener(gone);
    NotifyProgressListeners(-100);
    CHECK(TakeNotices(first) == std::vector<int>{-100});  // once, with the sign kept
    CHECK(TakeNotices(second).empty());

    AddProgressListener(second);
    RemoveProgressListener(first);
    NotifyProgressListeners(42);
    CHECK(TakeNotices(first).empty());
    CHECK(TakeNotices(second) == std::vector<int>{42});

    RemoveProgressListener(second);
    NotifyProgressListeners(7);
    CHECK(TakeNotices(second).empty());
    DestroyWindow(first);
    DestroyWindow(second);
}
