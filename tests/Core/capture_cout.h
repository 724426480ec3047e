#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Redirects std::cout into a string for the life of the object.
class CoutCapture {
 public:
  CoutCapture() : m_old(std::cout.rdbuf(m_buffer.rdbuf())) {}
  ~CoutCapture() { std::cout.rdbuf(m_old); }
  std::string Text() const { return m_buffer.str(); }

 private:
  std::ostringstream m_buffer;
  std::streambuf* m_old;
};
