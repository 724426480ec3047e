// The output directory of a run, taken for the run alone: locked
// (directory_lock.h), then cleared of what a killed run left there.
#pragma once

#include "src/directory_lock.h"

#include <string>

// The names a run writes below outDir: the scratch cube, the three cubes and
// the two folders of debug faces.
constexpr const char* kScratchName = "tmp_skybox.dds";
constexpr const char* kOutputNames[] = {"skybox.dds", "sun.dds", "shadow.dds"};
constexpr const char* kDebugDirs[] = {"debug/sun/", "debug/shadow/"};

// Locks `outDir` into `lock`; false when another run holds it. With the lock
// taken, removes the scratch cube and every staging file of the tool's own
// outputs (outputs and debug faces) that a killed run left; any other name,
// however like them, stays. A directory that takes no file at all (missing,
// not writable) is left unlocked and untouched: every output fails there
// and says why. Other failures throw "cannot write <lock file>: <reason>"
// or "cannot remove <path>: <reason>".
bool TakeOutputDirectory(const std::string& outDir, DirectoryLock& lock);
