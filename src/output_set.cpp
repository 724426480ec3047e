/*
 * Owns each staged file by pointer, so references from Stage survive later growth of the vector.
 */
#include "src/output_set.h"

StagedFile& OutputSet::Stage(const std::string& path) {
  m_files.push_back(std::make_unique<StagedFile>(path));
  return *m_files.back();
}

void OutputSet::Commit() {
  const CleanupLock held = LockCleanup();
  for (const std::unique_ptr<StagedFile>& file : m_files) file->Commit(held);
}
