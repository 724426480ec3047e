/*
 * Locks the output directory, then deletes the scratch cube and the staging files left in it and
 * in the debug folders. The lock has to come first: a run still at work has files of the same
 * names, which would be deleted under it.
 */
#include "src/output_directory.h"

#include "src/failure.h"
#include "src/output_file.h"
#include "src/output_file_system.h"
#include "src/radiance.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that is already gone counts as removed.
void RemoveLeftover(const std::string& path) {
  std::string reason;
  if (RemoveFileEntry(path, reason) == RemoveResult::kFailed) ThrowFileError("cannot remove", path, reason);
}

// Removes the staging files of `names` from `dir`; a directory that is not
// there holds none.
void RemoveStagingFiles(const std::string& dir, const std::vector<std::string>& names) {
  std::error_code error;
  fs::directory_iterator it(fs::u8path(dir.empty() ? "." : dir), error);
  // Gathered first, so that nothing is deleted while the directory is being iterated.
  std::vector<std::string> leftovers;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string entry = it->path().filename().u8string();
    // symlink_status does not follow links: a link to a directory is no directory here and can be
    // removed itself.
    if (entry[0] != '.' || fs::is_directory(it->symlink_status())) continue;
    for (const std::string& name : names) {
      if (IsStagingName(entry, name)) leftovers.push_back(dir + entry);
    }
  }
  for (const std::string& path : leftovers) RemoveLeftover(path);
}

}  // namespace

bool TakeOutputDirectory(const std::string& outDir, DirectoryLock& lock) {
  std::string reason;
  switch (lock.Lock(outDir, reason)) {
    case LockResult::kTaken:
      return false;
    case LockResult::kRefused:
      // Nothing is cleared, as the lock is not held.
      return true;
    case LockResult::kFailed:
      // Needs no break, since ThrowFileError does not return.
      ThrowFileError("cannot write", outDir + kLockFileName, reason);
    case LockResult::kLocked:
      break;
  }
  if (!fs::is_directory(fs::symlink_status(fs::u8path(outDir + kScratchName)))) RemoveLeftover(outDir + kScratchName);
  RemoveStagingFiles(outDir, std::vector<std::string>(std::begin(kOutputNames), std::end(kOutputNames)));
  std::vector<std::string> debugNames;
  for (int face = 0; face < 6; ++face) {
    for (int level = 0; level < kRadianceLevels; ++level) debugNames.push_back(DebugFaceName(face, level));
  }
  for (const char* debugDir : kDebugDirs) RemoveStagingFiles(outDir + debugDir, debugNames);
  return true;
}
