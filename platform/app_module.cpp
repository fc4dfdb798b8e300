#include "app_module.h"

CAppModule appModule;

namespace {

// Holds the module lock for one scope.
class ModuleLock {
public:
    explicit ModuleLock(CAppModule& module) : module(module) { module.Lock(); }
    ~ModuleLock() { module.Unlock(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;

private:
    CAppModule& module;
};

}  // namespace

// The lock exists from construction on, so that tables can be used by threads
// started before Init and after Term without a window of undefined state.
CAppModule::CAppModule() { InitializeCriticalSection(&lock); }

CAppModule::~CAppModule() { DeleteCriticalSection(&lock); }

bool CAppModule::Init(HINSTANCE moduleInstance) {
    if (initialised) return true;
    instance = moduleInstance;
    initialised = true;
    return true;
}

void CAppModule::Term() {
    if (!initialised) return;
    ModuleLock held(*this);
    loops.clear();
    creating.clear();
    initialised = false;
}

bool CAppModule::AddMessageLoop(CMessageLoop* loop) {
    ModuleLock held(*this);
    return loops.emplace(GetCurrentThreadId(), loop).second;
}

bool CAppModule::RemoveMessageLoop() {
    ModuleLock held(*this);
    return loops.erase(GetCurrentThreadId()) == 1;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) {
    ModuleLock held(*this);
    const auto found = loops.find(threadId);
    return found == loops.end() ? nullptr : found->second;
}

void CAppModule::AddCreateWndData(void* object) {
    ModuleLock held(*this);
    creating[GetCurrentThreadId()].push_back(object);
}

void* CAppModule::ExtractCreateWndData() {
    ModuleLock held(*this);
    const auto found = creating.find(GetCurrentThreadId());
    if (found == creating.end() || found->second.empty()) return nullptr;
    void* object = found->second.back();
    found->second.pop_back();
    if (found->second.empty()) creating.erase(found);
    return object;
}
