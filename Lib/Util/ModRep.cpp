#include "Lib/Util/ModRep.h"

#include "Lib/Core/exc_report.h"
#include "Lib/Util/io/FileIO.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>

// Constructed in this order at start-up, destroyed in reverse at exit.
const std::string g_modPrefix = "";
const std::string g_dlcPrefix = "_";
const std::string g_stagingPrefix = "?";
const std::string g_workshopPrefix = "*";
const std::string g_userdataPrefix = "!";

// These checks report fixed lines, which logs of programs sharing the library expect.
#define MODREP_ASSERT_AT(expr, line) \
  ((expr) ? static_cast<void>(0) : ::AssertFailed(#expr, __FILE__, (line), __PRETTY_FUNCTION__))

namespace {
using Found = std::unordered_map<std::string, std::vector<int>>;

// Names come from outside: one that is not a single plain path element could
// leave its tree.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string ModDir(const std::string& tree, const std::string& modName, int version) {
  LIB_ASSERT(IsPlainName(modName));
  return version == -1 ? tree + modName + "/" : tree + modName + "_" + std::to_string(version) + "/";
}

bool HasParentComponent(const std::string& path) {
  for (std::size_t begin = 0; begin <= path.size();) {
    std::size_t end = path.find('/', begin);
    if (end == std::string::npos) end = path.size();
    if (path.compare(begin, end - begin, "..") == 0) return true;
    begin = end + 1;
  }
  return false;
}

// An empty directory holds nothing; one without a final '/' holds itself and what lies below it.
bool IsInWorkshopDir(const std::string& path, const std::string& dir) {
  if (dir.empty() || path.compare(0, dir.size(), dir) != 0) return false;
  return path.size() == dir.size() || dir.back() == '/' || path[dir.size()] == '/';
}

bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsPrefixChar(char c) { return c == '_' || c == '?' || c == '*' || c == '!'; }

// (name, version) for an entry name_version whose version is in plain decimal:
// only the form to_string gives back, no sign, no leading zeros, nothing behind.
std::optional<std::pair<std::string, int>> SplitVersion(const std::string& entry) {
  const std::size_t split = entry.rfind('_');
  if (split == std::string::npos) return std::nullopt;
  const char* const first = entry.data() + split + 1;
  const char* const last = entry.data() + entry.size();
  int version = 0;
  const auto [end, error] = std::from_chars(first, last, version);
  if (error != std::errc() || end != last || version < 0 || std::to_string(version) != std::string(first, last))
    return std::nullopt;
  return std::make_pair(entry.substr(0, split), version);
}

// (name, version) for a directory name_version holding "mod.lua"; (entry, -1)
// for any other entry.
std::pair<std::string, int> ParseModDirName(const std::string& dir, const std::string& entry) {
  std::optional<std::pair<std::string, int>> mod = SplitVersion(entry);
  if (!mod || !boost::filesystem::exists(dir + entry + "/mod.lua")) return {entry, -1};
  return std::move(*mod);
}

// Whatever Boost reports fails the refresh the way the io functions fail: the
// report on standard output, then io::ReadException with the path it could
// not read.
void ScanModDir(const std::string& dir, const std::string& prefix, bool strict, Found& found) {
  try {
    if (!boost::filesystem::exists(dir)) return;
    for (const std::string& entry : io::GetSubDirs(dir, true)) {
      if (IsPrefixChar(entry[0])) continue;
      std::pair<std::string, int> mod = ParseModDirName(dir, entry);
      if (strict && mod.second < 0) continue;
      // Every listed name must be one GetModDir takes.
      if (!IsPlainName(mod.first)) continue;
      found[prefix + mod.first].push_back(mod.second);
    }
  } catch (const boost::filesystem::filesystem_error& e) {
    std::cout << exc_util::GetUnhandledExceptionReport().text << std::endl;
    THROW_WITH_LOCATION(io::ReadException() << error_infos::io::FileName(e.path1().string())
                                            << error_infos::ErrorMessage("Filesystem error"));
  }
}

enum class TreeKind { Mods, Dlcs, Versioned };

// Whether GetModDir gives the directory entry of such a tree for some mod.
bool IsModDirName(TreeKind kind, const std::string& entry) {
  if (kind == TreeKind::Mods) return IsPlainName(entry) && !IsPrefixChar(entry[0]);
  const std::optional<std::pair<std::string, int>> mod = SplitVersion(entry);
  return mod && IsPlainName(mod->first) && (kind != TreeKind::Dlcs || mod->second == 1);
}

const char* const kWorkshopPageLink = "steam://url/CommunityFilePage/";
}  // namespace

ModRep::ModRep(std::string stagingPath, std::string userdataModPath)
    : m_modPath("mods/"),
      m_dlcPath("dlcs/"),
      m_stagingPath(std::move(stagingPath)),
      m_userdataModPath(std::move(userdataModPath)) {
  MODREP_ASSERT_AT(!m_modPath.empty() && m_modPath.back() == '/', 73);
  MODREP_ASSERT_AT(!m_dlcPath.empty() && m_dlcPath.back() == '/', 74);
  MODREP_ASSERT_AT(!m_stagingPath.empty() && m_stagingPath.back() == '/', 75);
  MODREP_ASSERT_AT(!m_userdataModPath.empty() && m_userdataModPath.back() == '/', 76);
}

void ModRep::Refresh(const std::vector<std::pair<std::string, std::string>>& workshopItems) {
  // Everything is built aside and swapped in at the end, so a failure keeps the previous state.
  Found found;
  ScanModDir(m_modPath, g_modPrefix, false, found);
  ScanModDir(m_stagingPath, g_stagingPrefix, true, found);
  ScanModDir(m_userdataModPath, g_userdataPrefix, true, found);
  for (auto& entry : found) std::sort(entry.second.begin(), entry.second.end());

  std::unordered_map<std::string, std::string> workshopId2path;
  for (const auto& item : workshopItems) {
    // Any other id would carry a path, or no id at all, into the mod's name.
    if (!IsDigits(item.first)) continue;
    const std::string key = g_workshopPrefix + item.first;
    const auto pr2 = workshopId2path.emplace(key, item.second);
    MODREP_ASSERT_AT(pr2.second, 98);
    const auto pr3 = found.emplace(key, std::vector<int>{1});
    MODREP_ASSERT_AT(pr3.second, 101);
  }

  // Sorted by name, so hosts see the same order on every run.
  std::vector<std::pair<std::string, std::vector<int>>> modVersions(found.begin(), found.end());
  std::sort(modVersions.begin(), modVersions.end());
  std::vector<std::pair<std::string, int>> modsAndDlcs;
  std::vector<std::pair<std::string, int>> modList;
  for (const std::string& dlc : m_dlcNames) modsAndDlcs.emplace_back(g_dlcPrefix + dlc, 1);
  for (const auto& mod : modVersions) {
    for (int version : mod.second) {
      modsAndDlcs.emplace_back(mod.first, version);
      modList.emplace_back(mod.first, version);
    }
  }

  m_workshopId2path.swap(workshopId2path);
  m_modVersions.swap(modVersions);
  m_modsAndDlcs.swap(modsAndDlcs);
  m_modList.swap(modList);
}

std::string ModRep::GetModDir(const std::string& name, int version) const {
  MODREP_ASSERT_AT(!name.empty(), 128);
  MODREP_ASSERT_AT(version >= -1, 129);
  switch (name[0]) {
    case '_':
      MODREP_ASSERT_AT(version == 1, 133);
      return GetDlcDir(name.substr(1));
    case '?':
      MODREP_ASSERT_AT(version >= 0, 138);
      return ModDir(m_stagingPath, name.substr(1), version);
    case '*': {
      MODREP_ASSERT_AT(version == 1, 143);
      const auto it = m_workshopId2path.find(name);
      MODREP_ASSERT_AT(it != m_workshopId2path.end(), 145);
      return it->second;
    }
    case '!':
      MODREP_ASSERT_AT(version >= 0, 150);
      return ModDir(m_userdataModPath, name.substr(1), version);
    default:
      return ModDir(m_modPath, name, version);
  }
}

std::string ModRep::GetDlcDir(const std::string& dlcName) const { return ModDir(m_dlcPath, dlcName, 1); }

bool ModRep::IsModDirPath(const std::string& path, std::string& outName) const {
  if (HasParentComponent(path)) return false;
  struct Tree {
    const std::string& dir;
    const std::string& prefix;
    TreeKind kind;
  };
  const Tree trees[] = {{m_modPath, g_modPrefix, TreeKind::Mods},
                        {m_dlcPath, g_dlcPrefix, TreeKind::Dlcs},
                        {m_stagingPath, g_stagingPrefix, TreeKind::Versioned},
                        {m_userdataModPath, g_userdataPrefix, TreeKind::Versioned}};
  for (const Tree& tree : trees) {
    if (path.compare(0, tree.dir.size(), tree.dir) != 0) continue;
    const std::size_t pos1 = path.find('/', tree.dir.size());
    MODREP_ASSERT_AT(pos1 != std::string::npos, 172);
    const std::string entry = path.substr(tree.dir.size(), pos1 - tree.dir.size());
    if (!IsModDirName(tree.kind, entry)) continue;
    outName = tree.prefix + entry;
    return true;
  }
  for (const auto& item : m_workshopId2path) {
    if (!IsInWorkshopDir(path, item.second)) continue;
    outName = item.first + "_1";
    return true;
  }
  return false;
}

std::string ModRep::GetModUrl(const std::string& name, int) const {
  MODREP_ASSERT_AT(!name.empty(), 206);
  if (name[0] != '*') return std::string();
  const std::string id = name.substr(1);
  return IsDigits(id) ? kWorkshopPageLink + id : std::string();
}

std::string ModRep::GetWorkshopId(const std::string& name, int) const {
  MODREP_ASSERT_AT(!name.empty(), 216);
  if (name[0] != '*') return std::string();
  const std::string id = name.substr(1);
  return IsDigits(id) ? id : std::string();
}

int ModRep::GetModSource(const std::string& name) const {
  if (name.empty()) return 0;
  switch (name[0]) {
    case '*': return 3;
    case '?': return 1;
    case '!': return 2;
    default: return 0;
  }
}

std::vector<std::pair<std::string, int>> ModRep::GetStagingMods() const {
  std::vector<std::pair<std::string, int>> mods;
  for (const auto& mod : m_modList) {
    if (mod.first[0] == '?' && mod.second >= 0) mods.push_back(mod);
  }
  return mods;
}
