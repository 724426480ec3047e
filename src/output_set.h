// The outputs of one run, each staged as it is written and all moved into
// place together once the run has succeeded: a run that fails or is
// interrupted before that leaves the earlier set whole, never a new
// skybox.dds beside an old sun.dds. Staged files not committed are removed
// with the set.
#pragma once

#include "src/output_file.h"

#include <memory>
#include <string>
#include <vector>

class OutputSet {
 public:
  // A staged file for `path`, kept by the set; throws as StagedFile does.
  StagedFile& Stage(const std::string& path);

  // Renames every staged file over its path, in staging order, with the
  // cleanup lock held so that an interruption waits for the whole set. A
  // rename the system refuses throws "cannot write <path>: <reason>".
  void Commit();

 private:
  std::vector<std::unique_ptr<StagedFile>> m_files;
};
