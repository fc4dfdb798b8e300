#pragma once
// The wizard host: the interactive run's UI thread. It makes the default
// folder absolute, lets only one interactive installer run, reports the start,
// creates the welcome page modeless and marked for other programs, and runs
// the thread's message loop. The pages end the process from their handlers,
// so the loop normally never returns.

// commandLine is not used. Returns the message loop's exit code, or 0 when the
// run ends early (another interactive installer runs, or the welcome page
// could not be created).
int RunWizardHost(const wchar_t* commandLine, int showCommand);
