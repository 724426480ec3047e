#include "Lib/Util/lang_util.h"

#include "Lib/Core/Intl.h"
#include "Lib/Util/format.h"
#include "Lib/Util/lang_util_detail.h"

#include <boost/locale/formatting.hpp>

#include <cstdio>
#include <sstream>
#include <string>

namespace lang_util {

namespace {
boost::locale::date_time OnDate(boost::locale::date_time dt, boost::gregorian::date d) {
  namespace period = boost::locale::period;
  // All three fields in one set: set one by one, each would normalise, and
  // on a 31st 14 February would first become 3 March.
  dt = period::year(d.year()) + period::month(d.month() - 1) + period::day(d.day());
  return dt;
}

// The C runtime's offset from UTC in local, as a zone ICU reads. ICU takes TZ
// only as a zone name: under a POSIX rule such as "EST5EDT,M3.2.0,M11.1.0"
// its own zone stays UTC while the runtime's local dates follow the rule.
std::string RuntimeZone(const std::tm& local) {
  const long offset = local.tm_gmtoff;
  const long magnitude = offset < 0 ? -offset : offset;
  char zone[32];
  std::snprintf(zone, sizeof zone, "GMT%c%02ld:%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                magnitude / 60 % 60, magnitude % 60);
  return zone;
}

std::string Write(std::int64_t t, std::ios_base& (*display)(std::ios_base&), const std::string& zone,
                  const std::locale& loc) {
  std::ostringstream out;
  out.imbue(loc);
  out << display << boost::locale::as::time_zone(zone) << t;
  return out.str();
}
}  // namespace

namespace detail {
boost::locale::date_time ToDateTimeAt(boost::gregorian::date d, const std::locale& loc, double baseTime) {
  return OnDate(boost::locale::date_time(baseTime, boost::locale::calendar(loc)), d);
}
}  // namespace detail

boost::locale::date_time ToDateTime(boost::gregorian::date d, const std::locale& loc) {
  return OnDate(boost::locale::date_time(boost::locale::calendar(loc)), d);
}

std::string FormatDate(boost::gregorian::date d, int style, const std::locale& loc) {
  namespace as = boost::locale::as;
  std::ostringstream out;
  out.imbue(loc);
  out << as::date;
  switch (style) {
    case 0: out << as::date_short; break;
    case 1: out << as::date_medium; break;
    case 2: out << as::date_long; break;
    case 3: out << as::date_full; break;
    case 4: out << as::ftime("%Y-%m-%d"); break;
    default: break;
  }
  out << ToDateTime(d, loc);
  return out.str();
}

std::string FormatTime(std::int64_t t, const std::locale& loc) {
  std::ostringstream out;
  out.imbue(loc);
  out << boost::locale::as::time << t;
  return out.str();
}

std::string FormatDateTime(std::int64_t t, std::int64_t now, const std::locale& loc) {
  const boost::gregorian::date day = DateFromTime(t);
  const boost::gregorian::date today = DateFromTime(now);
  const std::string zone = RuntimeZone(ThreadSafeLocalTime(&t));
  if (day == today)
    return Format(GetText("Today, {time}"), fmt::arg("time", Write(t, boost::locale::as::time, zone, loc)));
  if (day + boost::gregorian::days(1) == today)
    return Format(GetText("Yesterday, {time}"), fmt::arg("time", Write(t, boost::locale::as::time, zone, loc)));
  return Write(t, boost::locale::as::datetime, zone, loc);
}

}  // namespace lang_util
