// Where a host's mods lie on disk.
//
// A mod is named by a prefixed name and an int version. The prefix tells its
// tree: none for "mods/", '_' a DLC under "dlcs/", '?' staging, '!' user data,
// '*' a Steam Workshop item (the name after it is the workshop id). Names come
// from outside (a host's mod list, workshop ids): GetModDir and GetDlcDir
// assert on a name that could leave its tree ("", ".", "..", or holding '/',
// '\\' or NUL after the prefix), and the scans list no such name.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

extern const std::string g_modPrefix;        // ""
extern const std::string g_dlcPrefix;        // "_"
extern const std::string g_stagingPrefix;    // "?"
extern const std::string g_workshopPrefix;   // "*"
extern const std::string g_userdataPrefix;   // "!"

class ModRep {
 public:
  // Both paths must be non-empty and end in '/'.
  ModRep(std::string stagingPath, std::string userdataModPath);

  // Rescans the mods, staging and user-data trees and registers the workshop
  // items (id, directory ending in '/'); an id that is not all decimal digits
  // is skipped. A tree that cannot be read prints the exception report on
  // standard output and throws io::ReadException with the path that failed.
  // On failure the previous state stays.
  void Refresh(const std::vector<std::pair<std::string, std::string>>& workshopItems);

  // The mod's directory, ending in '/'; derived, not looked up on disk (but
  // for a workshop item, which must have been registered).
  std::string GetModDir(const std::string& name, int version) const;
  std::string GetModDir(const std::pair<std::string, int>& mod) const { return GetModDir(mod.first, mod.second); }
  std::string GetDlcDir(const std::string& dlcName) const;

  // A string test on path, not a containment check: no links are resolved.
  // A path with a ".." component counts as outside, and so does one in a
  // directory that GetModDir gives for no mod. On true, outName is the
  // prefixed directory name of the mod the path lies in.
  bool IsModDirPath(const std::string& path, std::string& outName) const;

  // The workshop page link and the id of a workshop item whose id is all
  // digits, else "".
  std::string GetModUrl(const std::string& name, int version) const;
  std::string GetWorkshopId(const std::string& name, int version) const;
  // 0 mods tree or DLC, 1 staging, 2 user data, 3 workshop.
  int GetModSource(const std::string& name) const;
  std::vector<std::pair<std::string, int>> GetStagingMods() const;

  // What the last Refresh found; versions ascending, -1 first.
  const std::vector<std::pair<std::string, std::vector<int>>>& GetModVersions() const { return m_modVersions; }
  // The DLCs, then every mod version.
  const std::vector<std::pair<std::string, int>>& GetModsAndDlcs() const { return m_modsAndDlcs; }
  const std::vector<std::pair<std::string, int>>& GetModList() const { return m_modList; }

 private:
  std::string m_modPath;
  std::string m_dlcPath;
  std::string m_stagingPath;
  std::string m_userdataModPath;
  std::unordered_map<std::string, std::string> m_workshopId2path;
  std::vector<std::string> m_dlcNames;
  std::vector<std::pair<std::string, std::vector<int>>> m_modVersions;
  std::vector<std::pair<std::string, int>> m_modsAndDlcs;
  std::vector<std::pair<std::string, int>> m_modList;
};
