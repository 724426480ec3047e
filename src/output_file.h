// How outputs reach the disk. A run that fails part-way leaves every output of
// an earlier run as it was, and no file of its own behind; so does an
// interrupted one (interrupt_cleanup.h), while it stages or scratches.
#pragma once

#include "src/interrupt_cleanup.h"

#include <string>

// Whether `entry` (a file name) is a staging name that StagedFile makes for
// an output named `name`: "." + name + "." and six of its random characters.
bool IsStagingName(const std::string& entry, const std::string& name);

// A new, empty file beside `path`, created without following any link, that
// an output is written to and that replaces `path` only once it is complete
// (a symbolic link at `path` is replaced, its target untouched). Removed
// unless committed; registered for removal by an interruption until then.
// Failures throw "cannot write <path>: <reason>".
class StagedFile {
 public:
  explicit StagedFile(std::string path);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Where the output is to be written.
  const std::string& TempPath() const { return m_temp; }
  // Renames the written file over `path`, with the cleanup lock held.
  void Commit(const CleanupLock& held);

 private:
  std::string m_path;
  std::string m_temp;
  bool m_committed = false;
};

// A scratch file at a fixed path: whatever is there is removed first and the
// file created anew, so that a link there is never followed; removed again on
// every way out. Failures throw "cannot write <path>: <reason>".
class ScratchFile {
 public:
  explicit ScratchFile(std::string path);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // The removal at the end of a run; throws "cannot remove <path>: <reason>".
  void Remove();

 private:
  std::string m_path;
  bool m_removed = false;
};
