#include "Lib/Core/Intl.h"

#include "Lib/Core/checked_catalog_reader.h"
#include "Lib/Core/exc_util.h"
#include "Lib/Util/ModRep.h"

#include <boost/filesystem/operations.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/gnu_gettext.hpp>
#include <boost/locale/info.hpp>
#include <boost/locale/message.hpp>

#include <functional>

// Constructed in this order at start-up, destroyed in reverse at exit.
std::string g_localeName;
std::string g_messageDomain;
std::string g_secondDomain;
std::locale g_baseLocale;
std::vector<std::locale> g_modLocales;

namespace {
using Message = boost::locale::basic_message<char>;

// The generator would let Boost.Locale read the catalogs itself, unchecked:
// it makes every facet but the message facets, which are made here as its
// backend makes them, with the catalogs read through CheckedCatalogReader.
// The first domain gets index 0; an equal second one is not added again.
std::locale Generate(const std::string& messagesPath) {
  namespace gettext = boost::locale::gnu_gettext;
  boost::locale::generator generator;
  generator.categories(boost::locale::all_categories & ~boost::locale::message_facet);
  const std::locale locale = generator.generate(std::locale::classic(), g_localeName);

  const auto& info = std::use_facet<boost::locale::info>(locale);
  gettext::messages_info messages;
  messages.language = info.language();
  messages.country = info.country();
  messages.variant = info.variant();
  messages.encoding = info.encoding();
  messages.domains.emplace_back(g_messageDomain);
  if (g_secondDomain != g_messageDomain) messages.domains.emplace_back(g_secondDomain);
  messages.paths.push_back(messagesPath);
  CheckedCatalogReader reader;  // the facets read their catalogs while they are made
  messages.callback = std::ref(reader);
  const std::locale narrow(locale, gettext::create_messages_facet<char>(messages));
  return std::locale(narrow, gettext::create_messages_facet<wchar_t>(messages));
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
