#pragma once
// Starting the programs the installer runs: each in a new console, shown
// normally, with no inherited handles, and waited for a bounded time only.

constexpr unsigned kWideRunWaitMs = 3000;

// Runs a UTF-16 command line (no application name) and waits at most 3000 ms;
// a child that runs longer keeps running. Nothing is returned: a program that
// does not start is simply skipped.
void RunAndWait(const wchar_t* commandLine);
