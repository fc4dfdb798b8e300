// The running-client check against windows marked the way the client marks
// them: marked windows of this test, and the sample client "kelvor.exe". The
// question is a recording stand-in that gives a fixed answer.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "engine/running_client.h"
#include "tests/check.h"
#include "tests/windows/temp_folder.h"

namespace {

int answer = 0;
std::vector<std::wstring> questions;
std::vector<int> notices;

int RecordQuestion(const wchar_t* question) {
    questions.push_back(question);
    return answer;
}

void RecordNotice(int value) { notices.push_back(value); }

const ClientCheckDialogs kRecorder = {RecordQuestion, RecordNotice};

void Reset(int nextAnswer) {
    answer = nextAnswer;
    questions.clear();
    notices.clear();
}

HWND CreatePlainWindow(HWND parent) {
    return CreateWindowExW(0, L"STATIC", L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A hidden stand-in client: a marked main window, a plain child and a marked grandchild.
struct MarkedClient {
    MarkedClient() {
        main = CreatePlainWindow(nullptr);
        panel = CreatePlainWindow(main);
        second = CreatePlainWindow(panel);
        SetPropW(main, kClientMainWindowMark, main);
        SetPropW(second, kClientSecondWindowMark, second);
    }
    ~MarkedClient() {
        RemovePropW(second, kClientSecondWindowMark);
        RemovePropW(main, kClientMainWindowMark);
        DestroyWindow(main);
    }
    HWND main, panel, second;
};

// The close requests waiting in this thread's queue, as "wParam,lParam" texts
// by window. (A window filter would also take its descendants' messages.)
std::map<HWND, std::vector<std::wstring>> TakeCloseRequests() {
    std::map<HWND, std::vector<std::wstring>> requests;
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE))
        requests[message.hwnd].push_back(std::to_wstring(message.wParam) + L"," + std::to_wstring(message.lParam));
    return requests;
}

// Starts the sample client and waits for its marked main window.
bool StartSampleClient(PROCESS_INFORMATION& process) {
    std::wstring program = OwnFolder() + L"\\..\\..\\sample-programs\\kelvor.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    SetEnvironmentVariableW(L"KELVOR_SAMPLE_CLIENT_LIFETIME_MS", L"30000");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    for (int i = 0; i < 200 && !FindWindowByProperty(kClientMainWindowMark); ++i) Sleep(50);
    return FindWindowByProperty(kClientMainWindowMark) != nullptr;
}

// The sample client under another file name, started from a folder of its own.
bool StartRenamedClient(const TempFolder& folder, const wchar_t* name, PROCESS_INFORMATION& process) {
    const std::wstring program = folder / name;
    if (!CopyFileW((OwnFolder() + L"\\..\\..\\sample-programs\\kelvor.exe").c_str(), program.c_str(), FALSE))
        return false;
    std::wstring commandLine = L"\"" + program + L"\"";
    SetEnvironmentVariableW(L"KELVOR_SAMPLE_CLIENT_LIFETIME_MS", L"30000");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process) != FALSE;
}

// A session lookup in which one process runs in another user's session.
DWORD otherSessionProcess = 0;
BOOL WINAPI SessionWithOneOtherUser(DWORD processId, DWORD* session) {
    *session = processId == otherSessionProcess ? 2 : 1;
    return TRUE;
}
// A lookup that cannot tell that process's session.
BOOL WINAPI SessionUnknownForOne(DWORD processId, DWORD* session) {
    *session = 1;
    return processId != otherSessionProcess;
}

DWORD WaitForExit(const PROCESS_INFORMATION& process) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace

TEST(WindowsAreFoundByMarksThatHoldTheirOwnHandle) {
    CHECK(FindWindowByProperty(kClientMainWindowMark) == nullptr);
    CHECK(FindClientSecondWindow() == nullptr);
    {
        // A property that holds another window's handle is not a mark.
        HWND impostor = CreatePlainWindow(nullptr);
        HWND other = CreatePlainWindow(nullptr);
        SetPropW(impostor, kClientMainWindowMark, other);
        CHECK(FindWindowByProperty(kClientMainWindowMark) == nullptr);
        RemovePropW(impostor, kClientMainWindowMark);
        DestroyWindow(impostor);
        DestroyWindow(other);
    }
    MarkedClient client;
    CHECK(FindWindowByProperty(kClientMainWindowMark) == client.main);  // hidden windows count
    CHECK(FindChildWindowByProperty(client.main, kClientSecondWindowMark) == client.second);  // a grandchild
    CHECK(FindChildWindowByProperty(client.panel, kClientMainWindowMark) == nullptr);
    CHECK(FindClientSecondWindow() == client.second);
}

TEST(NoClientMeansNoQuestion) {
    Reset(6);
    CHECK(!CheckRunningClient(ClientShutdown::CloseRequest, kRecorder));
    CHECK(!CheckRunningClient(ClientShutdown::Terminate, kRecorder));
    CHECK(questions.empty() && notices.empty());
}

TEST(CloseRequestWayPostsWmCloseWithWParamOneToBothWindows) {
    struct Case { int line; int answer; bool endsRun; std::vector<std::wstring> requests; std::vector<int> notices; };
    const std::vector<std::wstring> request = {L"1,0"};
    const Case cases[] = {
        {__LINE__, 6, false, request, {}},
        {__LINE__, 7, true, {}, {-100}},
        {__LINE__, 2, true, {}, {-100}},  // any answer but 6 is a refusal
        {__LINE__, 0, true, {}, {-100}},
    };
    for (const Case& c : cases) {
        MarkedClient client;
        Reset(c.answer);
        CHECK_AT(c.line, CheckRunningClient(ClientShutdown::CloseRequest, kRecorder) == c.endsRun);
        CHECK_AT(c.line, questions == std::vector<std::wstring>{kClientRunningQuestion});
        std::map<HWND, std::vector<std::wstring>> requests = TakeCloseRequests();
        CHECK_AT(c.line, requests.size() == (c.requests.empty() ? 0u : 2u));
        CHECK_AT(c.line, requests[client.main] == c.requests);
        CHECK_AT(c.line, requests[client.second] == c.requests);
        CHECK_AT(c.line, notices == c.notices);
    }
    CHECK(std::wstring(kClientRunningQuestion) == L"安装程序检测到凯沃正在运行\n是否关闭程序继续安装？");
}

TEST(ASecondWindowThatCannotBeFoundLeavesOnlyTheMainRequest) {
    MarkedClient client;
    RemovePropW(client.second, kClientSecondWindowMark);
    Reset(6);
    CHECK(!CheckRunningClient(ClientShutdown::CloseRequest, kRecorder));
    std::map<HWND, std::vector<std::wstring>> requests = TakeCloseRequests();
    CHECK(requests.size() == 1 && requests[client.main] == std::vector<std::wstring>{L"1,0"});
}

TEST(TerminateWayRefusedOnlyTellsTheListeners) {
    MarkedClient client;
    Reset(7);
    CHECK(CheckRunningClient(ClientShutdown::Terminate, kRecorder));
    CHECK(notices == std::vector<int>{-100});
    CHECK(TakeCloseRequests().empty());
}

TEST(SampleClientClosesOnTheCloseRequest) {
    PROCESS_INFORMATION process = {};
    CHECK(StartSampleClient(process));
    if (!process.hProcess) return;
    Reset(6);
    CHECK(!CheckRunningClient(ClientShutdown::CloseRequest, kRecorder));
    CHECK(WaitForExit(process) == 0);
    CHECK(FindWindowByProperty(kClientMainWindowMark) == nullptr);
}

TEST(TerminateWayEndsTheProcessNamedKelvorWithExitCodeZero) {
    PROCESS_INFORMATION process = {};
    CHECK(StartSampleClient(process));
    if (!process.hProcess) return;
    CHECK(FindProcessIdByName(L"kelvor.exe") == process.dwProcessId);
    CHECK(FindProcessIdByName(L"kelvor") == 0);
    // Terminated from outside: the client's own lifetime timer would end it with 0 too, but 30 s later.
    Reset(6);
    const DWORD started = GetTickCount();
    CHECK(!CheckRunningClient(ClientShutdown::Terminate, kRecorder));
    CHECK(WaitForExit(process) == 0);
    CHECK(GetTickCount() - started < 10000);
    CHECK(FindProcessIdByName(L"kelvor.exe") == 0);
}

TEST(TheClientProgramIsFoundWhateverTheCaseOfItsName) {
    // Windows compares file names without regard to case: "KELVOR.EXE" is the client too.
    TempFolder folder;
    PROCESS_INFORMATION process = {};
    CHECK(StartRenamedClient(folder, L"KELVOR.EXE", process));
    if (!process.hProcess) return;
    CHECK(FindProcessIdByName(kClientProgramName) == process.dwProcessId);
    CHECK(FindProcessIdByName(L"Kelvor.Exe") == process.dwProcessId);
    TerminateProcess(process.hProcess, 0);
    WaitForExit(process);
}

TEST(OnlyAClientOfThisSessionIsFound) {
    // Wine runs every program in one session; the lookup stands in for another
    // user signed in on the same machine, whose client is not this user's to end.
    PROCESS_INFORMATION first = {}, second = {};
    CHECK(StartSampleClient(first));
    TempFolder folder;
    CHECK(StartRenamedClient(folder, L"kelvor.exe", second));
    if (!first.hProcess || !second.hProcess) return;
    CHECK(FindProcessIdByName(kClientProgramName, SessionWithOneOtherUser) != 0);
    for (const PROCESS_INFORMATION* other : {&first, &second}) {
        otherSessionProcess = other->dwProcessId;
        const DWORD ours = other == &first ? second.dwProcessId : first.dwProcessId;
        CHECK(FindProcessIdByName(kClientProgramName, SessionWithOneOtherUser) == ours);
        CHECK(FindProcessIdByName(kClientProgramName, SessionUnknownForOne) == ours);
    }
    for (PROCESS_INFORMATION* process : {&first, &second}) {
        TerminateProcess(process->hProcess, 0);
        WaitForExit(*process);
    }
}
