#include "Lib/Core/Intl.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/ModRep.h"

#include <boost/filesystem/operations.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

// Constructed in this order at start-up, destroyed in reverse at exit.
std::string g_localeName;
std::string g_messageDomain;
std::string g_secondDomain;
std::locale g_baseLocale;
std::vector<std::locale> g_modLocales;

namespace {
using Message = boost::locale::basic_message<char>;

// The first domain added gets index 0; an equal second one is not added again.
std::locale Generate(const std::string& messagesPath) {
  boost::locale::generator generator;
  generator.add_messages_domain(g_messageDomain);
  generator.add_messages_domain(g_secondDomain);
  generator.add_messages_path(messagesPath);
  return generator.generate(std::locale::classic(), g_localeName);
}

bool HasCatalogs(const std::locale& locale) { return std::has_facet<boost::locale::message_format<char>>(locale); }
}  // namespace

void GetTextInit(const std::string& localeName, const std::string& messagesPath, const std::string& domain1,
                 const std::string& domain2) {
  g_localeName = localeName;
  g_messageDomain = domain1;
  g_secondDomain = domain2;
  g_baseLocale = Generate(messagesPath);
}

void GetTextInitMods(const ModRep& modRep, const std::vector<std::pair<std::string, int>>& mods) {
  // A fixed line, which logs of programs sharing the library expect.
  if (!g_modLocales.empty()) AssertFailed("g_modLocales.empty()", __FILE__, 39, __PRETTY_FUNCTION__);
  for (auto mod = mods.rbegin(); mod != mods.rend(); ++mod) {
    const std::string catalogs = modRep.GetModDir(*mod) + "res/strings";
    if (boost::filesystem::exists(catalogs)) g_modLocales.push_back(Generate(catalogs));
  }
}

void GetTextClearMods() { g_modLocales.clear(); }

namespace {
// Without a message facet (the start-up locale) Boost.Locale would drop the
// bytes outside 1-126 from the text it returns untranslated.
std::string Translate(const Message& message, const std::locale& locale, const char* untranslated) {
  return HasCatalogs(locale) ? message.str(locale, 0) : untranslated;
}

// The first mod locale that translates wins; a text equal to its id is no
// translation. Otherwise the base locale's text, whatever it is.
template <class Text, class IsTranslation>
std::string FirstTranslation(const Text& text, const IsTranslation& isTranslation) {
  for (const std::locale& locale : g_modLocales) {
    std::string result = text(locale);
    if (isTranslation(result)) return result;
  }
  return text(g_baseLocale);
}
}  // namespace

std::string GetText(const char* id) {
  const Message message(id);
  return FirstTranslation([&](const std::locale& locale) { return Translate(message, locale, id); },
                          [&](const std::string& text) { return text != id; });
}

std::string GetTextD(const char* id) {
  return FirstTranslation(
      [&](const std::locale& locale) {
        return HasCatalogs(locale) ? boost::locale::dgettext(g_secondDomain.c_str(), id, locale) : std::string(id);
      },
      [&](const std::string& text) { return text != id; });
}

std::string GetTextN(const char* singular, const char* plural, int n) {
  const Message message(singular, plural, n);
  return FirstTranslation([&](const std::locale& locale) { return Translate(message, locale, n == 1 ? singular : plural); },
                          [&](const std::string& text) { return text != singular && text != plural; });
}

std::string GetTextC(const char* context, const char* id) {
  const Message message(context, id);
  return FirstTranslation([&](const std::locale& locale) { return Translate(message, locale, id); },
                          [&](const std::string& text) { return text != id; });
}
