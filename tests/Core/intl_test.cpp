/*
 * Runs the lookup functions against real catalogs compiled with msgfmt. The fixture writes a base
 * and three mods to a scratch directory and loads the base; each test then chooses the mods to put
 * on top. Lookups go from the last mod to the first, then to the base, and end at the id. The
 * mods' locales are global state that has to be cleared before mods can be loaded again.
 */
#include "Lib/Core/Intl.h"

#include "Lib/Core/exc_util.h"
#include "Lib/Util/ModRep.h"
#include "tests/Core/capture_cout.h"
#include "tests/Util/scratch_dir.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/locale/localization_backend.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// One catalog entry; a plural entry has a plural id and one text per form.
struct Entry {
  std::string context;
  std::string id;
  // Empty for an entry without plural forms; WriteCatalog decides by this which kind of entry to
  // write.
  std::string plural;
  std::vector<std::string> texts;
};
Entry Text(const std::string& id, const std::string& text) { return Entry{"", id, "", {text}}; }
Entry Plural(const std::string& id, const std::string& plural, const std::string& one, const std::string& many) {
  return Entry{"", id, plural, {one, many}};
}
Entry InContext(const std::string& context, const std::string& id, const std::string& text) {
  return Entry{context, id, "", {text}};
}

// Escapes quotes and backslashes for a PO file, so that a"b is written as "a\"b" and doesn't end
// the string early.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

const char* const kLocale = "de_DE.UTF-8";
const char* const kDomain = "main";
const char* const kSecondDomain = "extra";

// Compiles entries into dir/de_DE/LC_MESSAGES/<domain>.mo with msgfmt.
void WriteCatalog(const std::string& dir, const std::string& domain, const std::vector<Entry>& entries) {
  const std::string messages = dir + "/de_DE/LC_MESSAGES/";
  // The header declares two forms, so plural entries need exactly two texts: the first for n = 1,
  // the second for every other count.
  std::string po =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n";
  for (const Entry& e : entries) {
    po += "\n";
    // PO syntax wants msgctxt ahead of its msgid. An entry without a context gets no such line, as
    // an empty context isn't the same as none.
    if (!e.context.empty()) po += "msgctxt " + Quoted(e.context) + "\n";
    po += "msgid " + Quoted(e.id) + "\n";
    if (e.plural.empty()) {
      po += "msgstr " + Quoted(e.texts.at(0)) + "\n";
    } else {
      po += "msgid_plural " + Quoted(e.plural) + "\n";
      for (std::size_t i = 0; i < e.texts.size(); ++i) po += "msgstr[" + std::to_string(i) + "] " + Quoted(e.texts[i]) + "\n";
    }
  }
  WriteFile(messages + domain + ".po", po);
  // The single quotes keep the shell from splitting paths that contain blanks.
  const std::string command = std::string("'") + ENVCUBE_MSGFMT + "' -o '" + messages + domain + ".mo' '" + messages + domain + ".po'";
  // A failed ASSERT only returns from this function, which must therefore return void. The caller
  // goes on, but the test is marked as failed.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Each ctest case runs in a process of its own, so this sees the start-up state.
TEST(IntlBeforeInit, ReturnsTheIdUnchanged) {
  EXPECT_EQ(GetText("Grüße x"), "Grüße x");
  EXPECT_EQ(GetText(""), "");
  EXPECT_EQ(GetTextD("Grüße x"), "Grüße x");
  EXPECT_EQ(GetTextC("menü", "Öffnen"), "Öffnen");
  // Without a catalog the plural choice is simply n == 1 or not, so 0 takes the plural id. The %1%
  // is left in place for the caller.
  EXPECT_EQ(GetTextN("ein Äpfel", "%1% Äpfel", 1), "ein Äpfel");
  EXPECT_EQ(GetTextN("ein Äpfel", "%1% Äpfel", 0), "%1% Äpfel");
  EXPECT_EQ(GetTextN("ein Äpfel", "%1% Äpfel", 2), "%1% Äpfel");
}

TEST(IntlBackend, IcuIsAvailable) {
  // Lists the backends Boost.Locale was built with, whichever of them is in use.
  const std::vector<std::string> backends = boost::locale::localization_backend_manager::global().get_all_backends();
  EXPECT_NE(std::find(backends.begin(), backends.end(), "icu"), backends.end());
}

// A base catalog and mods A, B, C in the mods tree, given in that order, so C
// has the highest precedence.
class Intl : public testing::Test {
 protected:
  void SetUp() override {
    WriteCatalog("base", kDomain,
                 {Text("hello", "base hello"), Text("only base", "base only"), Text("same", "base same"),
                  Plural("apple", "apples", "base Apfel", "base Äpfel"), Text("Open", "base Öffnen"),
                  InContext("file", "Open", "base Öffnen (Datei)")});
    WriteCatalog("base", kSecondDomain, {Text("hello", "base extra hello"), Text("extra only", "base extra only")});
    WriteCatalog("mods/A/res/strings", kDomain, {Text("hello", "A hello"), Text("not in C", "A not in C")});
    WriteCatalog("mods/B/res/strings", kDomain,
                 {Text("hello", "B hello"), Text("not in C", "B not in C"), Text("same", "B same"),
                  Plural("apple", "apples", "B Apfel", "B Äpfel"), Plural("pear", "pears", "B Birne", "B Birnen")});
    WriteCatalog("mods/B/res/strings", kSecondDomain, {Text("hello", "B extra hello")});
    // C's catalog maps ids to themselves, which must not hide B's texts.
    WriteCatalog("mods/C/res/strings", kDomain,
                 {Text("hello", "C hello"), Text("same", "same"), Plural("apple", "apples", "apples", "C Äpfel"),
                  Plural("pear", "pears", "C Birne", "pear"), InContext("menu", "Open", "C Öffnen (Menü)")});
    // The base is loaded here, once its files exist; mods are left to InitMods, so a test can also
    // look at the base alone.
    GetTextInit(kLocale, "base", kDomain, kSecondDomain);
  }
  void TearDown() override { GetTextClearMods(); }

  void InitMods(const std::vector<std::pair<std::string, int>>& mods,
                const std::vector<std::pair<std::string, std::string>>& workshopItems = {}) {
    // The repository must know the workshop items before GetTextInitMods looks up the mods'
    // directories.
    m_rep.Refresh(workshopItems);
    GetTextInitMods(m_rep, mods);
  }

  ScratchDir m_scratch;
  ModRep m_rep{"staging/", "userdata/"};
};

struct LookupCase {
  const char* name;
  // Deferred, because the lookup has to run after the fixture has loaded the catalogs.
  std::function<std::string()> lookup;
  std::string expected;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class IntlLookup : public Intl, public testing::WithParamInterface<LookupCase> {};

TEST_P(IntlLookup, TakesTheHighestPrecedenceTranslation) {
  InitMods({{"A", -1}, {"B", -1}, {"C", -1}});
  // A has no plural entries, and A and C have no second-domain catalog, yet each of the three mods
  // adds one locale.
  EXPECT_EQ(g_modLocales.size(), 3u);
  EXPECT_EQ(GetParam().lookup(), GetParam().expected);
}

// A text equal to either id counts as missing. For "apple" with 1, C has "apples", the plural id,
// so B's "B Apfel" is taken; for "pear" with 2, C has "pear", the singular id, so "B Birnen". An
// unknown context gives the id, even though "Open" without a context is translated.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntlLookup,
    testing::Values(
        LookupCase{"LastModFirst", [] { return GetText("hello"); }, "C hello"},
        LookupCase{"NextModWhenLastLacksIt", [] { return GetText("not in C"); }, "B not in C"},
        LookupCase{"BaseWhenNoModHasIt", [] { return GetText("only base"); }, "base only"},
        LookupCase{"IdWhenNoCatalogHasIt", [] { return GetText("nowhere ü"); }, "nowhere ü"},
        LookupCase{"EmptyId", [] { return GetText(""); }, ""},
        LookupCase{"TranslationEqualToIdFallsThrough", [] { return GetText("same"); }, "B same"},
        LookupCase{"PluralFromLastMod", [] { return GetTextN("apple", "apples", 3); }, "C Äpfel"},
        LookupCase{"PluralEqualToPluralIdFallsThrough", [] { return GetTextN("apple", "apples", 1); }, "B Apfel"},
        LookupCase{"PluralEqualToSingularIdFallsThrough", [] { return GetTextN("pear", "pears", 2); }, "B Birnen"},
        LookupCase{"PluralIdWhenNoCatalogHasIt", [] { return GetTextN("nowhere", "nowheres", 2); }, "nowheres"},
        LookupCase{"ContextFromMod", [] { return GetTextC("menu", "Open"); }, "C Öffnen (Menü)"},
        LookupCase{"ContextFromBase", [] { return GetTextC("file", "Open"); }, "base Öffnen (Datei)"},
        LookupCase{"NoContext", [] { return GetText("Open"); }, "base Öffnen"},
        LookupCase{"UnknownContext", [] { return GetTextC("edit", "Open"); }, "Open"},
        LookupCase{"SecondDomainFromMod", [] { return GetTextD("hello"); }, "B extra hello"},
        LookupCase{"SecondDomainFromBase", [] { return GetTextD("extra only"); }, "base extra only"},
        LookupCase{"SecondDomainOnly", [] { return GetTextD("only base"); }, "only base"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(Intl, BaseAloneWithoutMods) {
  EXPECT_EQ(GetText("hello"), "base hello");
  EXPECT_EQ(GetTextN("apple", "apples", 1), "base Apfel");
  EXPECT_EQ(GetTextD("hello"), "base extra hello");
}

TEST_F(Intl, EqualDomainNamesShareOneDomain) {
  // Initialises again with one name for both domains. GetTextD then reads the main catalog, and
  // "extra only" stays untranslated because the "extra" catalog isn't loaded.
  GetTextInit(kLocale, "base", kDomain, kDomain);
  InitMods({{"B", -1}});
  EXPECT_EQ(GetTextD("not in C"), "B not in C");
  EXPECT_EQ(GetTextD("only base"), "base only");
  EXPECT_EQ(GetTextD("extra only"), "extra only");
}

TEST_F(Intl, ModsWithoutCatalogsAddNoLocale) {
  MakeDir("mods/D");
  MakeDir("mods/E/res");
  WriteCatalog("ws/123/res/strings", kDomain, {Text("hello", "123 hello")});
  WriteCatalog("ws/124/res/strings", kDomain, {Text("only base", "124 only")});
  // A workshop directory without a trailing '/' gets "res/strings" glued to
  // its last component: "ws/123res/strings".
  InitMods({{"D", -1}, {"*124", 1}, {"E", -1}, {"*123", 1}, {"missing", 2}}, {{"123", "ws/123"}, {"124", "ws/124/"}});
  // Only item 124 counts: D has no "res", E has an empty one, "missing" has no directory, and the
  // path made for 123 doesn't exist.
  EXPECT_EQ(g_modLocales.size(), 1u);
  EXPECT_EQ(GetText("hello"), "base hello");
  EXPECT_EQ(GetText("only base"), "124 only");
}

TEST_F(Intl, SecondInitModsFailsItsAssertion) {
  InitMods({{"A", -1}});
  // The assertion prints to std::cout as well as throwing, and both are checked below.
  CoutCapture capture;
  try {
    InitMods({{"B", -1}, {"C", -1}});
    // Reached only if the second call didn't throw.
    ADD_FAILURE() << "no assertion";
  } catch (const AssertException& e) {
    const std::string* message = boost::get_error_info<error_infos::ErrorMessage>(e);
    // ASSERT rather than EXPECT, since the pointer is dereferenced next.
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(*message, "Assertion `g_modLocales.empty()' failed.");
    const int* line = boost::get_error_info<boost::throw_line>(e);
    ASSERT_NE(line, nullptr);
    // Tied to where the assertion stands in Lib/Core/Intl.cpp: if it moves there, this number and
    // the one in the next check have to follow.
    EXPECT_EQ(*line, 39);
    EXPECT_NE(capture.Text().find("Lib/Core/Intl.cpp:39: "), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("GetTextInitMods"), std::string::npos) << capture.Text();
  }
  // The failed call added neither B nor C, and A still answers.
  EXPECT_EQ(g_modLocales.size(), 1u);
  EXPECT_EQ(GetText("hello"), "A hello");
}

TEST_F(Intl, ClearModsLeavesTheBase) {
  // Clearing with no mods loaded must be harmless, as TearDown does so after tests that load none.
  GetTextClearMods();
  EXPECT_TRUE(g_modLocales.empty());
  InitMods({{"C", -1}});
  EXPECT_EQ(GetText("hello"), "C hello");
  GetTextClearMods();
  EXPECT_TRUE(g_modLocales.empty());
  EXPECT_EQ(GetText("hello"), "base hello");
  // Loading again after a clear passes the emptiness assertion, and nothing of C is left to hide
  // A's text.
  InitMods({{"A", -1}});
  EXPECT_EQ(GetText("hello"), "A hello");
}

}  // namespace
