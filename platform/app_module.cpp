#include "app_module.h"

CAppModule appModule;

bool CAppModule::Init(HINSTANCE moduleInstance) {
    if (initialised) return true;
    instance = moduleInstance;
    InitializeCriticalSection(&lock);
    initialised = true;
    return true;
}

void CAppModule::Term() {
    if (!initialised) return;
    DeleteCriticalSection(&lock);
    initialised = false;
}
