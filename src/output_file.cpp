/*
 * Creates, renames and removes the temporary files that outputs pass through, keeping the
 * interruption's registry in step with the disk. Each creation and its registration, and each
 * removal or rename and its forgetting, happen under one hold of the cleanup lock, so an
 * interruption sees both or neither. TempName and IsStagingName share one alphabet and length, so
 * that leftovers can be recognized later.
 */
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

const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomChars = 6;

// A hidden name in the directory of `path`: ".<name>.<6 random characters>".
std::string TempName(const std::string& path, std::mt19937& random) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".";
  // Both bounds are inclusive and sizeof counts the terminating null: 37 - 2 = 35, the index of
  // '9'.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
  for (std::size_t i = 0; i < kRandomChars; ++i) name += kChars[pick(random)];
  return name;
}

}  // namespace

bool IsStagingName(const std::string& entry, const std::string& name) {
  // For "sun.dds" nameEnd is 8, the index of the second dot, and the entry must have 8 + 1 + 6 =
  // 15 characters, as ".sun.dds.a1b2c3" has.
  const std::size_t nameEnd = 1 + name.size();
  return entry.size() == nameEnd + 1 + kRandomChars && entry[0] == '.' && entry.compare(1, name.size(), name) == 0 &&
         entry[nameEnd] == '.' && entry.find_first_not_of(kChars, nameEnd + 1) == std::string::npos;
}

StagedFile::StagedFile(std::string path) : m_path(std::move(path)) {
  // Found now rather than at the rename, before the output is made.
  if (IsDirectoryEntry(m_path)) ThrowCannotWrite(m_path, std::strerror(EISDIR));
  std::mt19937 random(std::random_device{}());
  std::string reason;
  const CleanupLock held = LockCleanup();
  for (int attempt = 0;; ++attempt) {
    m_temp = TempName(m_path, random);
    const CreateResult created = CreateNewFile(m_temp, reason);
    if (created == CreateResult::kCreated) {
      RegisterTemporary(held, m_temp);
      return;
    }
    // Only a taken name is tried again, with new random characters, up to 100 attempts in all.
    if (created == CreateResult::kFailed || attempt == 99) ThrowCannotWrite(m_path, reason);
  }
}

StagedFile::~StagedFile() {
  if (m_committed) return;
  const CleanupLock held = LockCleanup();
  std::string ignored;
  RemoveFileEntry(m_temp, ignored);
  ForgetTemporary(held, m_temp);
}

void StagedFile::Commit(const CleanupLock& held) {
  std::string reason;
  // When this throws, m_committed is still false and the destructor removes the temporary.
  if (!RenameOver(m_temp, m_path, reason)) ThrowCannotWrite(m_path, reason);
  ForgetTemporary(held, m_temp);
  m_committed = true;
}

ScratchFile::ScratchFile(std::string path) : m_path(std::move(path)) {
  const CleanupLock held = LockCleanup();
  std::string reason;
  if (RemoveFileEntry(m_path, reason) == RemoveResult::kFailed) ThrowCannotWrite(m_path, reason);
  // The name is fixed, so one taken again since the removal is an error, not a reason to retry.
  if (CreateNewFile(m_path, reason) != CreateResult::kCreated) ThrowCannotWrite(m_path, reason);
  RegisterTemporary(held, m_path);
}

ScratchFile::~ScratchFile() {
  if (m_removed) return;
  const CleanupLock held = LockCleanup();
  std::string ignored;
  RemoveFileEntry(m_path, ignored);
  ForgetTemporary(held, m_path);
}

void ScratchFile::Remove() {
  // Set before anything can throw, so that the destructor does not try a second time.
  m_removed = true;
  const CleanupLock held = LockCleanup();
  std::string reason;
  const RemoveResult removed = RemoveFileEntry(m_path, reason);
  ForgetTemporary(held, m_path);
  // A scratch file that has already vanished is reported too, unlike in the constructor.
  if (removed != RemoveResult::kRemoved) ThrowFileError("cannot remove", m_path, reason);
}
