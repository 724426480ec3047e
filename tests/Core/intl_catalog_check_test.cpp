// Catalogs built byte by byte, sound and spoilt, through GetTextInit and
// GetTextInitMods.
#include "Lib/Core/Intl.h"

#include "Lib/Util/ModRep.h"
#include "tests/Core/capture_cout.h"
#include "tests/Core/repeated_text.h"
#include "tests/Util/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

namespace {

const char* const kLocale = "de_DE.UTF-8";
const char* const kDomain = "main";

// A catalog keeps both ids of a plural entry, and likewise its forms, in one string with a NUL
// between them. The '\0' is added as a char, since a "\0" literal would append nothing.
std::string Plural(const std::string& one, const std::string& many) { return one + '\0' + many; }
// The forms count goes into nplurals as given and isn't matched against the expression, so a case
// can declare fewer forms than its expression yields.
std::string WithPlural(const std::string& expression, int forms = 2) {
  return "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=" + std::to_string(forms) +
         "; plural=" + expression + ";\n";
}
const std::string kHeader = WithPlural("(n != 1)");

// gettext's hash of a key (up to its first NUL).
std::uint32_t HashPjw(const std::string& key) {
  std::uint32_t hash = 0;
  // Stopping at the NUL means a plural entry is hashed by its singular id alone: "apple\0apples"
  // lands where "apple" does. The header's empty key hashes to 0.
  for (const char* p = key.c_str(); *p; ++p) {
    hash = (hash << 4) + static_cast<unsigned char>(*p);
    const std::uint32_t g = hash & 0xF0000000u;
    // Folds the top four bits into bits 4 to 7 and clears them, so the next shift by four loses
    // nothing. Short keys never get here: "ab" gives 97 * 16 + 98 = 1650.
    if (g) hash ^= (g >> 24) ^ g;
  }
  return hash;
}

// A catalog laid out as msgfmt lays it out: the header words, the table of
// original strings, the table of translations, the hash table, then the
// originals and the translations, each with its NUL.
class MoImage {
 public:
  // Entries keep the order given, and their index is the number that the skip reasons quote; the
  // header entry, with the empty id, is number 0 in these tests.
  MoImage(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian = false, bool hashed = true)
      : m_count(entries.size()), m_bigEndian(bigEndian) {
    // Starts from twice the entries plus one and goes up to a prime: 4 entries give 9, then 11
    // slots. Zero slots means no hash table, and the loop below leaves that zero alone.
    std::uint32_t slots = hashed ? 2 * m_count + 1 : 0;
    while (slots && !IsPrime(slots)) ++slots;
    // Both string tables together hold 2 * m_count entries, so the hash table starts right behind
    // them: at 28 + 8 * 8 = 92 for 4 entries.
    const std::size_t hash = Table(2 * m_count);
    // The fixed part has to exist before SetWord can write into it, as SetWord doesn't grow the
    // image. The zeros also mark every hash slot as empty. For 4 entries and 11 slots the strings
    // start at 92 + 44 = 136.
    bytes.assign(hash + 4 * slots, '\0');
    // Seven words fill the 28 bytes: magic number, revision, entry count, offsets of the two
    // string tables, then size and offset of the hash table. The cases below spoil them by byte
    // offset: 0, 4, 8, 16, 20 and 24.
    for (std::uint32_t word : {0x950412deu, 0u, m_count, 28u, Table(m_count), slots, std::uint32_t(hash)}) Append(word);
    for (int table = 0; table < 2; ++table) {
      for (std::uint32_t i = 0; i < m_count; ++i) {
        const std::string& s = table == 0 ? entries[i].first : entries[i].second;
        // The length leaves out the closing NUL but counts one inside a plural string:
        // "apple\0apples" has length 12.
        SetWord(Table(table * m_count + i), s.size());
        // The offset is the image's size before the string is appended, so this has to come ahead
        // of the append below.
        SetWord(Table(table * m_count + i) + 4, bytes.size());
        bytes += s + '\0';
      }
    }
    for (std::uint32_t i = 0; i < m_count && slots; ++i) {
      // The step lies between 1 and slots - 2. As the slot count is prime, repeated steps visit
      // each slot, and with more than twice as many slots as entries the search for a free one
      // ends. A reader must probe in the same way to find the key.
      const std::uint32_t h = HashPjw(entries[i].first), step = 1 + h % (slots - 2);
      std::uint32_t slot = h % slots;
      while (Word(hash + 4 * slot)) slot = (slot + step) % slots;
      // Slots hold the entry number plus one, because 0 stands for an empty slot. The header, with
      // hash 0, goes to slot 0 as the value 1.
      SetWord(hash + 4 * slot, i + 1);
    }
  }

  // The (length, offset) words of a string.
  std::size_t Original(std::uint32_t i) const { return Table(i); }
  // Gives the place of the length word; the offset word is 4 bytes further on. With 4 entries
  // Translation(1) is 28 + 8 * 5 = 68.
  std::size_t Translation(std::uint32_t i) const { return Table(m_count + i); }

  // Builds the word from its most significant byte down, which is the first byte in a big-endian
  // image and the last in a little-endian one. The cast to unsigned char keeps bytes from 0x80 up
  // from being sign-extended over the rest.
  std::uint32_t Word(std::size_t at) const {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = word << 8 | static_cast<unsigned char>(bytes[at + (m_bigEndian ? i : 3 - i)]);
    return word;
  }
  // Overwrites four bytes that must already exist. Here i counts from the least significant byte,
  // so the index is the mirror image of the one in Word.
  void SetWord(std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[at + (m_bigEndian ? 3 - i : i)] = char(word >> (8 * i));
  }

  // Public so that cases can cut the image or change single bytes. The accessors above don't check
  // bounds, so read the words needed before cutting.
  std::string bytes;

 private:
  static bool IsPrime(std::uint32_t n) {
    for (std::uint32_t d = 2; d * d <= n; ++d)
      if (n % d == 0) return false;
    // The loop doesn't run for 0 and 1, which are refused here.
    return n >= 2;
  }
  // Numbers both tables in one run: 0 to m_count - 1 are originals, the next m_count are
  // translations, and 2 * m_count is the first byte after them.
  std::uint32_t Table(std::uint32_t i) const { return 28 + 8 * i; }
  void Append(std::uint32_t word) {
    SetWord(m_written, word);
    m_written += 4;
  }

  std::uint32_t m_count;
  bool m_bigEndian;
  // Write position of Append, which serves the header only; strings are added at the end of bytes
  // instead.
  std::size_t m_written = 0;
};

// The directory carries the locale without its charset: "base" becomes
// "base/de_DE/LC_MESSAGES/main.mo". The same path is expected word for word in the skip lines.
std::string CatalogPath(const std::string& messagesPath) {
  return messagesPath + "/de_DE/LC_MESSAGES/" + kDomain + ".mo";
}
void WriteCatalog(const std::string& messagesPath, const MoImage& image) {
  WriteFile(CatalogPath(messagesPath), image.bytes);
}

// The cases rely on this order: 0 is the header, 1 "hello", 2 the text only this mod has, 3 the
// plural entry. The mod's name in each text shows which catalog answered a lookup.
MoImage ModCatalog(const std::string& mod, const std::string& header = kHeader, bool bigEndian = false) {
  return MoImage({{"", header},
                  {"hello", mod + " hello"},
                  {mod + " only", mod + " text"},
                  {Plural("apple", "apples"), Plural(mod + " Apfel", mod + " Äpfel")}},
                 bigEndian);
}

// Fixture with a sound base catalog already loaded, so a lookup that no mod answers gives a "base"
// text if the base has the id, and otherwise the id itself.
class IntlCatalogs : public testing::Test {
 protected:
  void SetUp() override {
    WriteCatalog("base", MoImage({{"", kHeader},
                                  {"hello", "base hello"},
                                  {Plural("apple", "apples"), Plural("base Apfel", "base Äpfel")}}));
    // Comes after the base catalog is written, so that there is something to load. No catalog
    // exists for the second domain, "extra".
    GetTextInit(kLocale, "base", kDomain, "extra");
  }
  // g_modLocales is global, and GetTextInitMods asserts that it is empty, so mods left behind
  // would fail a later test in the same process.
  void TearDown() override { GetTextClearMods(); }

  // Initialises the mods and returns what went to standard error.
  std::string InitMods(const std::vector<std::pair<std::string, int>>& mods) {
    m_rep.Refresh({});
    // Lives until the return, so the text is copied out before the stream gets its own buffer
    // back. Everything written to std::cerr lands here, which lets the tests compare the whole
    // output.
    CerrCapture capture;
    GetTextInitMods(m_rep, mods);
    return capture.Text();
  }

  ScratchDir m_scratch;
  ModRep m_rep{"staging/", "userdata/"};
};

struct SpoiltCase {
  const char* name;
  // A function, so that an image is built when its test runs and not when the cases are
  // registered.
  std::function<MoImage()> catalog;
  std::string reason;  // of the skip line; "" for none
};
// GoogleTest finds this by argument type and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const SpoiltCase& c, std::ostream* os) { *os << c.name; }

// Starts from a catalog that the "Sound" case shows to be accepted, so the change made by the
// callback is the only reason for a refusal.
MoImage Spoilt(const std::function<void(MoImage&)>& spoil) {
  MoImage image = ModCatalog("Bad");
  spoil(image);
  return image;
}

// "Bad" lies between two sound mods: the others load whichever side of it
// they are, and its texts come from the next locale or are the ids.
class IntlSpoiltCatalog : public IntlCatalogs, public testing::WithParamInterface<SpoiltCase> {};

TEST_P(IntlSpoiltCatalog, IsSkippedWithOneLine) {
  WriteCatalog("mods/Good1/res/strings", ModCatalog("Good1"));
  WriteCatalog("mods/Bad/res/strings", GetParam().catalog());
  // Holds neither "hello" nor the plural entry. Lookups of those go past this mod to Bad, or to
  // Good1 once Bad is skipped.
  WriteCatalog("mods/Good2/res/strings", MoImage({{"", kHeader}, {"Good2 only", "Good2 text"}}));
  const std::string errors = InitMods({{"Good1", -1}, {"Bad", -1}, {"Good2", -1}});
  // A skipped catalog still leaves a locale for its mod, so the count is 3 for sound and spoilt
  // cases alike.
  ASSERT_EQ(g_modLocales.size(), 3u);
  EXPECT_EQ(GetText("Good2 only"), "Good2 text");
  // The two sound cases: nothing is reported, and Bad answers ahead of Good1 because later mods
  // take precedence. INT_MIN differs from 1 and so picks the second form.
  if (GetParam().reason.empty()) {
    EXPECT_EQ(errors, "");
    EXPECT_EQ(GetText("hello"), "Bad hello");
    EXPECT_EQ(GetTextN("apple", "apples", INT_MIN), "Bad Äpfel");
    return;
  }
  // Comparing the whole output also proves that the line appears once and that neither good mod is
  // reported.
  EXPECT_EQ(errors, "Skipped catalog \"" + CatalogPath("mods/Bad/res/strings") + "\": " + GetParam().reason + "\n");
  EXPECT_EQ(GetText("hello"), "Good1 hello");
  // Only the skipped catalog has this id, so it comes back untranslated.
  EXPECT_EQ(GetText("Bad only"), "Bad only");
  // Under (n != 1) just the count 1 takes "Apfel"; zero, negative counts and both ends of int take
  // "Äpfel".
  for (int n : {INT_MIN, -1, 0, 1, 2, INT_MAX})
    EXPECT_EQ(GetTextN("apple", "apples", n), "Good1 " + std::string(n == 1 ? "Apfel" : "Äpfel"));
  // With the mods gone the base still answers, so the skip left it intact.
  GetTextClearMods();
  EXPECT_EQ(GetText("hello"), "base hello");
}

// Revision 0x20001 reads as 2.1: major in the upper 16 bits, minor in the lower. A translation
// table 8 bytes before the end has room for one of its four entries, a hash table 4 bytes before
// it for one of 11 slots. Byte 8 of the hash table is slot 2, and entry 5 doesn't exist among
// four. A hash table of two slots would make the step's h % (slots - 2) a division by zero. Taking
// off the last byte removes only the NUL of translation 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntlSpoiltCatalog,
    testing::Values(
        SpoiltCase{"Sound", [] { return ModCatalog("Bad"); }, ""},
        SpoiltCase{"BigEndianIsSound", [] { return ModCatalog("Bad", kHeader, true); }, ""},
        SpoiltCase{"Empty", [] { return Spoilt([](MoImage& m) { m.bytes.clear(); }); },
                   "shorter than the 28-byte header"},
        SpoiltCase{"CutInItsHeader", [] { return Spoilt([](MoImage& m) { m.bytes.resize(27); }); },
                   "shorter than the 28-byte header"},
        SpoiltCase{"CutInItsLastString", [] { return Spoilt([](MoImage& m) { m.bytes.pop_back(); }); },
                   "translation 3 past the end of the file"},
        SpoiltCase{"BadMagic", [] { return Spoilt([](MoImage& m) { m.SetWord(0, 0x950412df); }); }, "bad magic number"},
        SpoiltCase{"UnknownRevision", [] { return Spoilt([](MoImage& m) { m.SetWord(4, 0x20001); }); },
                   "unknown format revision 2.1"},
        SpoiltCase{"NoEntries", [] { return Spoilt([](MoImage& m) { m.SetWord(8, 0); }); }, "no header entry"},
        SpoiltCase{"TranslationTablePastTheEnd",
                   [] { return Spoilt([](MoImage& m) { m.SetWord(16, m.bytes.size() - 8); }); },
                   "table of translations past the end of the file"},
        SpoiltCase{"HashTableOfTwoSlots", [] { return Spoilt([](MoImage& m) { m.SetWord(20, 2); }); },
                   "hash table of size 2"},
        SpoiltCase{"HashTablePastTheEnd", [] { return Spoilt([](MoImage& m) { m.SetWord(24, m.bytes.size() - 4); }); },
                   "hash table past the end of the file"},
        SpoiltCase{"HashSlotNamesNoEntry", [] { return Spoilt([](MoImage& m) { m.SetWord(m.Word(24) + 8, 5); }); },
                   "hash slot 2 names entry 5"},
        SpoiltCase{"KeyOffsetAtTheEnd",
                   [] { return Spoilt([](MoImage& m) { m.SetWord(m.Original(1) + 4, m.bytes.size()); }); },
                   "original string 1 past the end of the file"},
        SpoiltCase{"KeyOffsetFarBeyondTheEnd",
                   [] { return Spoilt([](MoImage& m) { m.SetWord(m.Original(1) + 4, 0xFFFFFFF0u); }); },
                   "original string 1 past the end of the file"},
        SpoiltCase{"ValueOffsetPlusLengthWraps",
                   [] {
                     return Spoilt([](MoImage& m) {
                       // Offset plus length comes to 2^32 + 2, which is 2 in 32-bit arithmetic and
                       // would look as if it lay inside the file. The constant needs 64 bits; the
                       // result fits the 32-bit word again.
                       m.SetWord(m.Translation(1), 0x100000000 - m.Word(m.Translation(1) + 4) + 2);
                     });
                   },
                   "translation 1 past the end of the file"},
        SpoiltCase{"ValueWithoutItsNul",
                   [] {
                     // Offset plus length is the byte just after the text, where its NUL stands.
                     // Length and offset stay within the file, so only the missing terminator is
                     // at fault.
                     return Spoilt(
                         [](MoImage& m) { m.bytes[m.Word(m.Translation(1) + 4) + m.Word(m.Translation(1))] = 'x'; });
                   },
                   "translation 1 not NUL-terminated"},
        SpoiltCase{"ValuesSharingOneText",
                   [] {
                     MoImage image({{"", kHeader}, {"a", std::string(300, 'a')}, {"b", "b"}});
                     // Length and offset are both copied, so entry 2 points at the 300 bytes of
                     // entry 1. Each string on its own is in bounds and NUL-terminated; only
                     // comparing them shows the overlap.
                     image.SetWord(image.Translation(2), image.Word(image.Translation(1)));
                     image.SetWord(image.Translation(2) + 4, image.Word(image.Translation(1) + 4));
                     return image;
                   },
                   "strings overlap"},
        SpoiltCase{"NoCharset", [] { return ModCatalog("Bad", "Content-Type: text/plain\n"); },
                   "no charset in the header"},
        SpoiltCase{"UnknownCharset", [] { return ModCatalog("Bad", "Content-Type: text/plain; charset=CHARSET\n"); },
                   "unknown charset \"CHARSET\""},
        SpoiltCase{"UnknownCharsetOfControlBytes",
                   [] { return ModCatalog("Bad", "Content-Type: text/plain; charset=\x1B[2J\\\n"); },
                   "unknown charset \"\\x1B[2J\\x5C\""},
        SpoiltCase{"InvalidUtf8InATranslation",
                   [] {
                     // 0xC3 opens a two-byte sequence, but "(" isn't a continuation byte.
                     return MoImage({{"", kHeader}, {"hello", "Bad \xC3("}});
                   },
                   "translation 1 not valid in UTF-8"},
        SpoiltCase{"InvalidUtf8InAnOriginal",
                   [] {
                     // These three bytes would encode the surrogate U+D800, which UTF-8 doesn't
                     // allow. Ids are checked as well as translations.
                     return MoImage({{"", kHeader}, {"hello \xED\xA0\x80", "Bad hello"}});
                   },
                   "original string 1 not valid in UTF-8"},
        SpoiltCase{"PluralLiteralOutOfRange", [] { return ModCatalog("Bad", WithPlural("2147483648/-1")); },
                   "plural expression: literal out of range at byte 0"},
        SpoiltCase{"PluralModuloMinusOne", [] { return ModCatalog("Bad", WithPlural("n%-1")); },
                   "plural expression: \"/\" or \"%\" not followed by a positive literal at byte 2"},
        SpoiltCase{"PluralDivideByMinusOne", [] { return ModCatalog("Bad", WithPlural("n/-1")); },
                   "plural expression: \"/\" or \"%\" not followed by a positive literal at byte 2"},
        SpoiltCase{"PluralNestedTooDeeply",
                   [] { return ModCatalog("Bad", WithPlural(Repeated("(", 64) + "n" + Repeated(")", 64))); },
                   "plural expression: nested deeper than 64 levels at byte 63"},
        SpoiltCase{"PluralTenThousandParentheses",
                   [] { return ModCatalog("Bad", WithPlural(Repeated("(", 10000) + "n" + Repeated(")", 10000))); },
                   "plural expression: longer than 1024 bytes"},
        SpoiltCase{"PluralUnaryMinuses", [] { return ModCatalog("Bad", WithPlural(Repeated("-", 100000) + "n")); },
                   "plural expression: longer than 1024 bytes"},
        SpoiltCase{"PluralNestedConditionals",
                   [] { return ModCatalog("Bad", WithPlural(Repeated("n?", 100000) + "1" + Repeated(":0", 100000))); },
                   "plural expression: longer than 1024 bytes"},
        SpoiltCase{"PluralMillionTerms", [] { return ModCatalog("Bad", WithPlural(Repeated("n+", 1000000) + "n")); },
                   "plural expression: longer than 1024 bytes"}),
    [](const testing::TestParamInfo<SpoiltCase>& info) { return std::string(info.param.name); });

TEST_F(IntlCatalogs, ADirectoryInPlaceOfACatalogIsSkipped) {
  // The path exists but is a directory, so this gets a skip line, unlike a mod that has no catalog
  // at all.
  MakeDir(CatalogPath("mods/Bad/res/strings"));
  EXPECT_EQ(InitMods({{"Bad", -1}}),
            "Skipped catalog \"" + CatalogPath("mods/Bad/res/strings") + "\": cannot be read\n");
  EXPECT_EQ(GetText("hello"), "base hello");
}

TEST_F(IntlCatalogs, ATranslationTheLocaleCannotHoldIsSkipped) {
  // Replaces the UTF-8 locale of SetUp and has to come before InitMods, so that the mods are
  // checked against the new charset.
  GetTextInit("de_DE.ISO-8859-1", "base", kDomain, "extra");
  WriteCatalog("mods/Euro/res/strings", MoImage({{"", kHeader}, {"price", "5 €"}}));
  WriteCatalog("mods/Umlaut/res/strings", MoImage({{"", kHeader}, {"hello", "Grüß"}}));
  // ISO-8859-1 has "ü" and "ß" but no euro sign, so only Euro is refused. The reason gives the
  // charset in lower case, unlike the locale name.
  EXPECT_EQ(InitMods({{"Euro", -1}, {"Umlaut", -1}}), "Skipped catalog \"" + CatalogPath("mods/Euro/res/strings") +
                                                          "\": translation 1 cannot be written in iso-8859-1\n");
  EXPECT_EQ(GetText("price"), "price");
  // Texts come out in the locale's charset: one byte each for "ü" and "ß", where the catalog has
  // two.
  EXPECT_EQ(GetText("hello"), "Gr\xFC\xDF");
}

// A base catalog that fails its check leaves the ids.
TEST_F(IntlCatalogs, ASpoiltBaseCatalogIsSkipped) {
  MoImage image({{"", kHeader}, {"hello", "base hello"}});
  // Two entries get five slots; the word at byte 20 now claims one.
  image.SetWord(20, 1);
  WriteCatalog("base", image);
  // Set up before the second GetTextInit, since a base catalog is reported while it is being
  // loaded. The sound catalog from SetUp has been overwritten by then.
  CerrCapture capture;
  GetTextInit(kLocale, "base", kDomain, "extra");
  EXPECT_EQ(capture.Text(), "Skipped catalog \"" + CatalogPath("base") + "\": hash table of size 1\n");
  EXPECT_EQ(GetText("hello"), "hello");
}

// The same texts from catalogs in both byte orders, with and without a hash
// table (Boost.Locale then copies the catalog into a map of its own).
struct LayoutCase {
  bool bigEndian;
  bool hashed;
};
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << (c.bigEndian ? "BigEndian" : "LittleEndian") << (c.hashed ? "Hashed" : "Unhashed");
}
// Uses the base fixture too, so a mod text that couldn't be found would show up as a base text or
// as the id.
class IntlCatalogLayout : public IntlCatalogs, public testing::WithParamInterface<LayoutCase> {};

TEST_P(IntlCatalogLayout, GivesTheSameTexts) {
  // A context is joined to its id by byte 4, so "menu\4Open" and "Open" are separate keys with
  // separate texts. The plural entry tests a key whose hash covers only its first part.
  WriteCatalog("mods/M/res/strings", MoImage({{"", kHeader},
                                              {"hello", "M hello"},
                                              {"menu\4Open", "M Öffnen"},
                                              {"Open", "M Öffnen (Datei)"},
                                              {Plural("apple", "apples"), Plural("M Apfel", "M Äpfel")}},
                                             GetParam().bigEndian, GetParam().hashed));
  EXPECT_EQ(InitMods({{"M", -1}}), "");
  EXPECT_EQ(GetText("hello"), "M hello");
  EXPECT_EQ(GetTextC("menu", "Open"), "M Öffnen");
  EXPECT_EQ(GetText("Open"), "M Öffnen (Datei)");
  EXPECT_EQ(GetTextN("apple", "apples", 1), "M Apfel");
  EXPECT_EQ(GetTextN("apple", "apples", 7), "M Äpfel");
  EXPECT_EQ(GetText("missing"), "missing");
}

INSTANTIATE_TEST_SUITE_P(Layouts, IntlCatalogLayout,
                         testing::Values(LayoutCase{false, true}, LayoutCase{true, true}, LayoutCase{false, false},
                                         LayoutCase{true, false}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so what PrintTo writes must keep to them. The four flag pairs give
                           // four different names, as it requires.
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

// Accepted plural expressions pick the forms C++ computes for them, at the
// edges of int too. Boost.Locale takes a negative form as form 0 and a form
// past the last as no translation.
struct PluralCase {
  const char* name;
  const char* expression;
  int forms;
  // The expression written again as C++ code; it supplies the expected form, so the two must be
  // changed together.
  std::function<int(int)> form;
};
void PrintTo(const PluralCase& c, std::ostream* os) { *os << c.name; }
class IntlPluralForms : public IntlCatalogs, public testing::WithParamInterface<PluralCase> {};

TEST_P(IntlPluralForms, FollowTheExpression) {
  std::string forms;
  // Gives "form 0", NUL, "form 1" and so on, as many as nplurals declares. The NUL is built as a
  // one-character string because "\0" would add nothing.
  for (int i = 0; i < GetParam().forms; ++i) forms += (i ? std::string(1, '\0') : "") + "form " + std::to_string(i);
  WriteCatalog("plural", MoImage({{"", WithPlural(GetParam().expression, GetParam().forms)},
                                  {Plural("apple", "apples"), forms}}));
  CerrCapture capture;
  GetTextInit(kLocale, "plural", kDomain, "extra");
  EXPECT_EQ(capture.Text(), "");
  // Holds both ends of int, negative counts, and the teens and hundreds where the Russian and
  // Arabic rules change.
  for (int n : {INT_MIN, INT_MIN + 1, -101, -1, 0, 1, 2, 3, 5, 11, 12, 21, 22, 25, 101, 111, 1000000, INT_MAX}) {
    const int form = GetParam().form(n);
    // For "n%5" with 3 forms, 3 gives form 3, past the last, so "apples" is expected; -1 gives
    // form -1, which becomes "form 0". A count of 1 falls back to the singular id.
    const std::string expected =
        form < GetParam().forms ? "form " + std::to_string(std::max(form, 0)) : (n == 1 ? "apple" : "apples");
    EXPECT_EQ(GetTextN("apple", "apples", n), expected) << "n = " << n;
  }
}

// "Quotients" goes below zero: for n = 1 it is 0 + 0 - 1 = -1, hence form 0. For n = 0, !(n%7) is
// 1 and the result is 0 + 2 - 1 = 1. Its 8 forms are more than it can reach, so it never falls
// back to an id.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntlPluralForms,
    testing::Values(
        PluralCase{"Germanic", "(n != 1)", 2, [](int n) { return n != 1; }},
        PluralCase{"French", "n>1", 2, [](int n) { return n > 1; }},
        PluralCase{"Single", "0", 1, [](int) { return 0; }},
        PluralCase{"Russian", "(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)", 3,
                   [](int n) {
                     // 21 gives form 0, 22 form 1; 11 and 12 give form 2, as the teens are
                     // excluded by the n % 100 tests.
                     return n % 10 == 1 && n % 100 != 11                                    ? 0
                            : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1
                                                                                            : 2;
                   }},
        PluralCase{
            "Arabic", "n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5", 6,
            [](int n) {
              // 3 gives form 3, 111 leaves 11 and gives form 4, and 101 leaves 1, which no earlier
              // test takes, so form 5.
              return n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : n % 100 >= 3 && n % 100 <= 10 ? 3 : n % 100 >= 11 ? 4 : 5;
            }},
        PluralCase{"Quotients", "n/10%3 + !(n%7) * 2 - 1", 8, [](int n) { return n / 10 % 3 + !(n % 7) * 2 - 1; }},
        PluralCase{"OutOfRangeFormsFallBack", "n%5", 3, [](int n) { return n % 5; }}),
    [](const testing::TestParamInfo<PluralCase>& info) { return std::string(info.param.name); });

}  // namespace
