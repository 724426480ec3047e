// What an interrupted run leaves behind: nothing. The temporaries of a run
// are registered here while they exist; an interruption takes the lock,
// removes every registered file and ends the process at once with
// 128 + the signal number. Whatever must not be cut short (making a
// temporary and registering it, moving the outputs into place) holds the
// same lock, so that an interruption waits for it to end.
//
// Linux: SIGINT, SIGTERM and SIGHUP, unless the parent left them ignored
// (nohup, a background job); one thread waits for them. Windows: Ctrl-C
// ends with 130 and Ctrl-Break with 131, as SIGINT and SIGQUIT would; a
// closed console, a log-off or a shutdown with 129, as SIGHUP. A file that
// another handle holds open at that moment cannot be removed there; the
// next run into the directory removes it.
#pragma once

#include <mutex>
#include <string>

using CleanupLock = std::unique_lock<std::mutex>;

CleanupLock LockCleanup();

// Each needs the lock held.
void RegisterTemporary(const CleanupLock& held, const std::string& path);
void ForgetTemporary(const CleanupLock& held, const std::string& path);
// Calls visit with each registered path (the interruption's removal), allocating nothing.
void ForEachRegisteredTemporary(const CleanupLock& held, void (*visit)(const std::string& path));

// Sets up the interruption. Called first thing in main: on Linux the signals
// are blocked in the calling thread, and every thread started after it
// inherits that.
void InstallInterruptCleanup();
