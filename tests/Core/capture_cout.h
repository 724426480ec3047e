/*
 * Swaps a stream's buffer for a string buffer during an object's life and puts the old one back at
 * its end, so nested captures must end in reverse order.
 */
#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Redirects a stream into a string for the life of the object.
class StreamCapture {
 public:
  explicit StreamCapture(std::ostream& stream) : m_stream(stream), m_old(stream.rdbuf(m_buffer.rdbuf())) {}
  ~StreamCapture() { m_stream.rdbuf(m_old); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;
  std::string Text() const { return m_buffer.str(); }

 private:
  std::ostream& m_stream;
  // Must stay declared before m_old: members are initialised in this order, and m_old's
  // initialiser already hands this buffer to the stream.
  std::ostringstream m_buffer;
  std::streambuf* m_old;
};

class CoutCapture : public StreamCapture {
 public:
  CoutCapture() : StreamCapture(std::cout) {}
};

class CerrCapture : public StreamCapture {
 public:
  CerrCapture() : StreamCapture(std::cerr) {}
};
