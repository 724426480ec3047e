#pragma once

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

// A fresh temporary directory that is the current directory for the life of
// the object, so relative trees ("mods/") land inside it.
class ScratchDir {
 public:
  ScratchDir()
      : m_previous(boost::filesystem::current_path()),
        m_path(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("envcube-%%%%-%%%%-%%%%")) {
    boost::filesystem::create_directories(m_path);
    boost::filesystem::current_path(m_path);
  }
  ~ScratchDir() {
    boost::filesystem::current_path(m_previous);
    boost::system::error_code ignored;
    boost::filesystem::remove_all(m_path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  boost::filesystem::path m_previous;
  boost::filesystem::path m_path;
};

// Writes a file (relative to the current directory), creating its parents.
inline void WriteFile(const std::string& path, const std::string& content = std::string()) {
  const boost::filesystem::path file(path);
  if (file.has_parent_path()) boost::filesystem::create_directories(file.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline void MakeDir(const std::string& path) { boost::filesystem::create_directories(path); }
