// The file-system operations behind StagedFile and ScratchFile, each
// platform's own. None follows a link: a link is created, replaced or removed
// itself, its target untouched. Failures give the system's reason as text.
#pragma once

#include <string>

enum class CreateResult { kCreated, kNameTaken, kFailed };

// Creates an empty regular file where nothing is.
CreateResult CreateNewFile(const std::string& path, std::string& reason);

// Whether path names a directory itself (not a link to one).
bool IsDirectoryEntry(const std::string& path);

// Renames from over to, replacing what is there, as one step.
bool RenameOver(const std::string& from, const std::string& to, std::string& reason);

// kMissing and kFailed both give the reason.
enum class RemoveResult { kRemoved, kMissing, kFailed };

RemoveResult RemoveFileEntry(const std::string& path, std::string& reason);
