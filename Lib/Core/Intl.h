// Translated texts from gettext catalogs: a base catalog, with the catalogs
// of mods layered over it (the last mod of the host's list first).
//
// Catalogs come from mods and may be wrong or missing: a missing catalog, a
// mod without "res/strings" or a catalog lacking an id gives the next
// locale's text or the id itself, never an error. Lookups do no formatting.
// Nothing is locked: initialise and clear while no other thread looks up.
#pragma once

#include <locale>
#include <string>
#include <utility>
#include <vector>

class ModRep;

// Base catalogs under messagesPath/<locale>/LC_MESSAGES/<domain>.mo; domain1
// is the one GetText, GetTextN and GetTextC look up, domain2 GetTextD's.
void GetTextInit(const std::string& localeName, const std::string& messagesPath, const std::string& domain1,
                 const std::string& domain2);
// One locale per mod (prefixed name, version) whose directory holds
// "res/strings"; asserts that no mod locales are in place.
void GetTextInitMods(const ModRep& modRep, const std::vector<std::pair<std::string, int>>& mods);
void GetTextClearMods();

// Before GetTextInit these return the id (for GetTextN the singular for n == 1,
// else the plural).
std::string GetText(const char* id);
std::string GetTextD(const char* id);
std::string GetTextN(const char* singular, const char* plural, int n);
std::string GetTextC(const char* context, const char* id);

// The state behind the lookups; only the functions above change it.
extern std::string g_localeName;
extern std::string g_messageDomain;
extern std::string g_secondDomain;
extern std::locale g_baseLocale;
extern std::vector<std::locale> g_modLocales;  // front: highest precedence
