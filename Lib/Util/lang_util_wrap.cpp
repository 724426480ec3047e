#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/range/iterator_range.hpp>

namespace lang_util {

namespace {
using Iterator = std::string::const_iterator;

// Removes the trailing white space of line and returns how many bytes went.
int TrimRight(std::string& line, const std::locale& loc) {
  const std::size_t before = line.size();
  boost::algorithm::trim_right_if(line, boost::algorithm::is_space(loc));
  return static_cast<int>(before - line.size());
}

// The line-break segments of [begin, end), every byte in one of them: Boost
// leaves invalid bytes at the end of a text out of its last segment, and
// they go to that segment here.
std::vector<boost::iterator_range<Iterator>> Segments(Iterator begin, Iterator end, detail::LineBreaks& breaks) {
  if (begin == end) return {};
  std::vector<std::size_t> ends;
  breaks.Find(&*begin, &*begin + (end - begin), ends);
  std::vector<boost::iterator_range<Iterator>> result;
  Iterator from = begin;
  for (const std::size_t offset : ends) {
    result.emplace_back(from, begin + offset);
    from = begin + offset;
  }
  if (from != end) {
    if (result.empty())
      result.emplace_back(from, end);
    else
      result.back() = boost::make_iterator_range(result.back().begin(), end);
  }
  return result;
}

void Wrap1(Iterator begin, Iterator end, int width, const std::function<int(const std::string&)>& measure,
           const std::locale& loc, detail::LineBreaks& breaks, std::vector<std::string>& lines,
           std::vector<int>& trimmed) {
  lines.emplace_back();
  trimmed.push_back(0);
  // 64 bits: a measure of huge widths cannot overflow the running total.
  std::int64_t rem = width;
  bool first = true;
  for (const auto& piece : Segments(begin, end, breaks)) {
    const std::string whole(piece.begin(), piece.end());
    std::string content = whole;
    boost::algorithm::trim_right_if(content, boost::algorithm::is_space(loc));
    const int w1 = measure(content);
    const int w2 = measure(whole);
    // An over-wide first segment stays on the first line rather than
    // leaving an empty line before it.
    if (w1 > rem && !first) {
      trimmed.back() = TrimRight(lines.back(), loc);
      lines.emplace_back();
      trimmed.push_back(0);
      rem = width;
    }
    lines.back() += whole;
    rem -= w2;
    first = false;
  }
  trimmed.back() = TrimRight(lines.back(), loc);
  if (!(lines.size() == trimmed.size())) detail::AssertFailedAt("lines.size() == trimmed.size()", 99, __PRETTY_FUNCTION__);
}
}  // namespace

std::vector<std::string> Wrap(const std::string& text, int width, const std::function<int(const std::string&)>& measure,
                              std::vector<int>& trimmed, const std::locale& loc) {
  std::vector<boost::iterator_range<Iterator>> paragraphs;
  boost::algorithm::split(paragraphs, text, boost::algorithm::is_any_of("\n"), boost::algorithm::token_compress_off);
  trimmed.clear();
  detail::LineBreaks breaks(loc);
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    Wrap1(paragraphs[i].begin(), paragraphs[i].end(), width, measure, loc, breaks, lines, trimmed);
    if (i + 1 < paragraphs.size()) ++trimmed.back();
  }
  return lines;
}

}  // namespace lang_util
