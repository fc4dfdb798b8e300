#pragma once
// Whether the uninstall removed everything it set out to: every item that
// stays behind leaves a line in the install log (its path or name, three
// spaces, the system error code) and makes the outcome incomplete.

#include <windows.h>

#include <string>

class RemovalOutcome {
public:
    void Fail(const std::wstring& item, DWORD error);
    bool Complete() const { return complete; }

private:
    bool complete = true;
};

// Deleting something that is already gone is no failure.
bool IsAlreadyGone(DWORD error);

// Deletes one file; a file that is still there afterwards is reported.
void DeleteFileReported(const std::wstring& path, RemovalOutcome& outcome);
