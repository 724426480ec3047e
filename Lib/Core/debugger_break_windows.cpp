// Windows: a breakpoint only when a debugger is attached. A debugger that
// passes the breakpoint on, or one that detached a moment before, must not end
// the process, so a handler that runs after the debugger steps over the trap.
#include "Lib/Core/exc_util.h"

#include <windows.h>

namespace {
LONG CALLBACK StepOverOwnTrap(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  if (record.ExceptionCode != EXCEPTION_BREAKPOINT) return EXCEPTION_CONTINUE_SEARCH;
  // Resume after the one-byte int3 that raised it.
  info->ContextRecord->Rip = reinterpret_cast<DWORD64>(record.ExceptionAddress) + 1;
  return EXCEPTION_CONTINUE_EXECUTION;
}
}  // namespace

namespace exc_util {
void BreakIntoDebugger() {
  if (!IsDebuggerPresent()) return;
  void* handler = AddVectoredExceptionHandler(1, StepOverOwnTrap);
  if (!handler) return;
  __asm__ volatile("int3");
  RemoveVectoredExceptionHandler(handler);
}
}  // namespace exc_util
