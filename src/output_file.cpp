#include "src/output_file.h"

#include "src/failure.h"
#include "src/output_file_system.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace {

[[noreturn]] void ThrowCannotWrite(const std::string& path, const std::string& reason) {
  ThrowFileError("cannot write", path, reason);
}

// A hidden name in the directory of `path`: ".<name>.<6 random characters>".
std::string TempName(const std::string& path, std::mt19937& random) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
  for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
  return name;
}

}  // namespace

StagedFile::StagedFile(std::string path) : m_path(std::move(path)) {
  // Found now rather than at the rename, before the output is made.
  if (IsDirectoryEntry(m_path)) ThrowCannotWrite(m_path, std::strerror(EISDIR));
  std::mt19937 random(std::random_device{}());
  std::string reason;
  for (int attempt = 0;; ++attempt) {
    m_temp = TempName(m_path, random);
    const CreateResult created = CreateNewFile(m_temp, reason);
    if (created == CreateResult::kCreated) return;
    if (created == CreateResult::kFailed || attempt == 99) ThrowCannotWrite(m_path, reason);
  }
}

StagedFile::~StagedFile() {
  std::string ignored;
  if (!m_committed) RemoveFileEntry(m_temp, ignored);
}

void StagedFile::Commit() {
  std::string reason;
  if (!RenameOver(m_temp, m_path, reason)) ThrowCannotWrite(m_path, reason);
  m_committed = true;
}

ScratchFile::ScratchFile(std::string path) : m_path(std::move(path)) {
  std::string reason;
  if (RemoveFileEntry(m_path, reason) == RemoveResult::kFailed) ThrowCannotWrite(m_path, reason);
  if (CreateNewFile(m_path, reason) != CreateResult::kCreated) ThrowCannotWrite(m_path, reason);
}

ScratchFile::~ScratchFile() {
  std::string ignored;
  if (!m_removed) RemoveFileEntry(m_path, ignored);
}

void ScratchFile::Remove() {
  m_removed = true;
  std::string reason;
  if (RemoveFileEntry(m_path, reason) != RemoveResult::kRemoved) ThrowFileError("cannot remove", m_path, reason);
}
