// Windows: the system runs the console handler on a thread of its own.
#include "src/interrupt_cleanup.h"

#include "src/output_file_system.h"

#include <windows.h>

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
  UINT status = 129;
  if (event == CTRL_C_EVENT) status = 130;
  if (event == CTRL_BREAK_EVENT) status = 131;
  const CleanupLock held = LockCleanup();
  ForEachRegisteredTemporary(held, [](const std::string& path) {
    std::string ignored;  // nothing is left to report to
    RemoveFileEntry(path, ignored);
  });
  // At once, the other threads left running: unlike the Linux cleanup, this one
  // does not stop them before its removal.
  TerminateProcess(GetCurrentProcess(), status);
  return TRUE;
}

}  // namespace

void InstallInterruptCleanup() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }
