#pragma once
// A temporary folder for one test, deleted with everything inside when the
// test is over (links inside are removed as links).

#include <windows.h>

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return path; }
    std::wstring operator/(const std::wstring& name) const { return path + L"\\" + name; }

private:
    std::wstring path;
};

// Small file helpers for the checks.
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);  // empty when missing
bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// The folder of the running test program, without a trailing separator.
std::wstring OwnFolder();
