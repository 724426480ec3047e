#include "Lib/Util/lang_util.h"

#include "Lib/Util/lang_util_detail.h"
#include "tests/Core/repeated_text.h"
#include "tests/Util/lang_util_locales.h"

#include <boost/locale/generator.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using lang_util::Compare;
using lang_util::Contains;
using lang_util::EndsWith;
using lang_util::StartsWith;

TEST(LangUtilCollationTest, ComparesBaseLettersOnly) {
  struct Case {
    const char *a, *b;
    int expected;
  };
  const Case cases[] = {
      {"Äpfel", "apfel", 0}, {"STRASSE", "straße", 0}, {"Résumé", "resume", 0}, {"abc", "abc", 0},
      {"a", "zzzzzz", -1},   {"zzzzzz", "a", 1},       {"", "a", -1},           {"b", "Ä", 1},
  };
  for (const std::locale* loc : {&EnglishLocale(), &GermanLocale()}) {
    const lang_util::Collator collator(*loc);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << '"' << c.a << "\" vs \"" << c.b << '"');
      EXPECT_EQ(Compare(c.a, c.b, *loc), c.expected);
      EXPECT_EQ(collator.Compare(c.a, c.b), c.expected);
      // Keys order as their texts do.
      const int byKey = collator.Transform(c.a).compare(collator.Transform(c.b));
      EXPECT_EQ((byKey > 0) - (byKey < 0), c.expected);
    }
  }
}

TEST(LangUtilCollationTest, SearchesAtThePrimaryStrength) {
  struct Case {
    const char *a, *b;
    bool contains, startsWith, endsWith;
  };
  const Case cases[] = {
      {"Straße", "STRASSE", true, true, true},
      {"Äpfel und Birnen", "APFEL", true, true, false},
      {"Äpfel und Birnen", "UND", true, false, false},
      {"Äpfel und Birnen", "birnen", true, false, true},
      {"Äpfel", "", true, true, true},
      {"", "", true, true, true},
      {"", "a", false, false, false},
      {"ab", "abc", false, false, false},
      // Cyrillic letters share a lead byte that a key writes only once.
      {"абв", "бв", true, false, true},
      {"абв", "б", true, false, false},
      // The key of 不 holds the weight of r inside it.
      {"不", "r", false, false, false},
      {"x不", "r", false, false, false},
      // Malformed bytes carry no weight.
      {"\x80\xff" "ab\xc3", "AB", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.a << "\" and \"" << c.b << '"');
    EXPECT_EQ(Contains(c.a, c.b, EnglishLocale()), c.contains);
    EXPECT_EQ(StartsWith(c.a, c.b, EnglishLocale()), c.startsWith);
    EXPECT_EQ(EndsWith(c.a, c.b, EnglishLocale()), c.endsWith);
  }
}

// Every string of up to maxLength letters of alphabet.
std::vector<std::string> AllStrings(const std::vector<std::string>& alphabet, int maxLength) {
  std::vector<std::string> result{""};
  std::vector<std::string> previous{""};
  for (int length = 1; length <= maxLength; ++length) {
    std::vector<std::string> next;
    for (const std::string& s : previous)
      for (const std::string& letter : alphabet) next.push_back(s + letter);
    result.insert(result.end(), next.begin(), next.end());
    previous = std::move(next);
  }
  return result;
}

// Byte offsets of the code points of s, and its end.
std::vector<std::size_t> Boundaries(const std::string& s) {
  std::vector<std::size_t> result;
  for (std::size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u) result.push_back(i);
  return result;
}

// The searches agree with comparing b against the parts of a one by one.
TEST(LangUtilCollationTest, SearchesAgreeWithComparingEveryPart) {
  const std::vector<std::string> alphabet = {"a", "Ä", "r", "б", "в", "不", " "};
  const std::locale& loc = EnglishLocale();
  const std::vector<std::string> texts = AllStrings(alphabet, 3);
  const std::vector<std::string> needles = AllStrings(alphabet, 2);
  for (const std::string& a : texts) {
    const std::vector<std::size_t> at = Boundaries(a);
    for (const std::string& b : needles) {
      bool inside = false, prefix = false, suffix = false;
      for (std::size_t i = 0; i < at.size(); ++i) {
        for (std::size_t j = i; j < at.size(); ++j) {
          if (Compare(a.substr(at[i], at[j] - at[i]), b, loc) != 0) continue;
          inside = true;
          prefix |= i == 0;
          suffix |= j + 1 == at.size();
        }
      }
      SCOPED_TRACE(testing::Message() << '"' << a << "\" and \"" << b << '"');
      ASSERT_EQ(Contains(a, b, loc), inside);
      ASSERT_EQ(StartsWith(a, b, loc), prefix);
      ASSERT_EQ(EndsWith(a, b, loc), suffix);
    }
  }
}

// The keys of the suffixes of a that start at a code point, as the searches
// were first written: one whole sort key each.
std::set<std::string> WholeSuffixKeys(const std::string& a, const lang_util::Collator& collator) {
  std::set<std::string> keys{""};
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((static_cast<unsigned char>(a[i]) & 0xC0u) != 0x80u)
      keys.insert(collator.Transform(a.data() + i, a.data() + a.size()));
  return keys;
}

// Letters that join (Czech ch, Thai ํา and prevowels, カー, digits where they
// collate as numbers), weigh nothing (marks, controls, spaces where the locale
// shifts them), share a lead byte (б в), and bytes that are not UTF-8: every
// suffix key is found, whole and by its first bytes, and b's only where a
// whole key begins with it or equals it.
TEST(LangUtilCollationTest, SuffixKeysAgreeWithWholeKeys) {
  const std::vector<std::string> pieces = {"a",      "c",      "h",      "C",      "б",      "в",      "не",   "不",
                                           " ",      "-",      "0",      "1",      "カ",     "ー",     "ゝ",   "é",
                                           "\u1EA1", "\u0301", "\u0306", "\u0308", "\u0323", "\u0E4D", "\u0E32",
                                           "\u0E40", "\u0E01", "\x01",   "\xff",   "\xc3",   "\xe2\x82"};
  std::mt19937 random(24);
  const auto text = [&](int most) {
    std::string s;
    for (int n = std::uniform_int_distribution<int>(0, most)(random); n > 0; --n)
      s += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    return s;
  };
  for (const char* name : {"en_US.UTF-8", "cs_CZ.UTF-8", "ja_JP.UTF-8", "th_TH.UTF-8", "vi_VN.UTF-8", "zh_CN.UTF-8",
                           "en_US.UTF-8@colNumeric=yes"}) {
    const std::locale loc = boost::locale::generator()(name);
    const lang_util::Collator collator(loc);
    for (int i = 0; i < 1000; ++i) {
      const std::string a = text(16), b = text(3);
      SCOPED_TRACE(testing::Message() << name << ": \"" << a << "\" and \"" << b << '"');
      lang_util::detail::SuffixKeys keys(loc, a);
      const std::set<std::string> whole = WholeSuffixKeys(a, collator);
      for (const std::string& key : whole) {
        ASSERT_TRUE(keys.Find(key, true)) << testing::PrintToString(key);
        ASSERT_TRUE(keys.Find(key.substr(0, 1), false)) << testing::PrintToString(key);
        ASSERT_TRUE(keys.Find(key, false)) << testing::PrintToString(key);
      }
      const std::string keyB = collator.Transform(b);
      const bool begins =
          std::any_of(whole.begin(), whole.end(), [&](const std::string& key) { return key.rfind(keyB, 0) == 0; });
      ASSERT_EQ(keys.Find(keyB, false), begins);
      ASSERT_EQ(keys.Find(keyB, true), whole.count(keyB) == 1);
    }
  }
}

// Work is counted in sort keys and key parts made, each of which ICU stops
// once it has the bytes asked for.
struct ScalingCase {
  const char* name;
  const char* locale;
  std::string text, needle;  // the needle is in no suffix
  std::size_t mostKeys;
};

void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

class LangUtilCollationScalingTest : public testing::TestWithParam<ScalingCase> {};

TEST_P(LangUtilCollationScalingTest, MakesAKeyPartPerLetterAtMost) {
  const ScalingCase& c = GetParam();
  const std::locale loc = boost::locale::generator()(c.locale);
  lang_util::detail::SuffixKeys keys(loc, c.text);
  const std::string keyB = lang_util::Collator(loc).Transform(c.needle);
  EXPECT_FALSE(keys.Find(keyB, false));
  EXPECT_LE(keys.KeysMade(), c.mostKeys);
}

const std::size_t kLetters = 100000;

INSTANTIATE_TEST_SUITE_P(
    Texts, LangUtilCollationScalingTest,
    testing::Values(
        // One part per suffix, and one key to find that a letter weighs something.
        ScalingCase{"Words", "en_US.UTF-8", Repeated("abc d", kLetters / 5), "zz", kLetters + 5},
        ScalingCase{"Cyrillic", "ru_RU.UTF-8", Repeated("абв", kLetters / 3), "zz", kLetters + 3},
        // Parts of doubling length where the needle's beginning matches: 16,
        // 32, 64 and all of its 100-odd bytes at every fifth suffix.
        ScalingCase{"LongNeedle", "en_US.UTF-8", Repeated("abc d", kLetters / 5), Repeated("abc d", 20) + "z",
                    kLetters + 5 + 3 * kLetters / 5},
        // Weightless letters start no key part of their own.
        ScalingCase{"CombiningMarks", "en_US.UTF-8", "a" + Repeated("\u0301", kLetters), "zz", 3},
        ScalingCase{"MarksBetweenLetters", "en_US.UTF-8", Repeated("a\u0301\u0308", kLetters / 3), "zz",
                    kLetters / 3 + 3},
        ScalingCase{"Controls", "en_US.UTF-8", "a" + Repeated("\x01", kLetters), "zz", 3},
        ScalingCase{"ShiftedSpaces", "th_TH.UTF-8", "\u0E01" + Repeated(" ", kLetters), "zz", 3}),
    [](const testing::TestParamInfo<ScalingCase>& info) { return std::string(info.param.name); });

TEST(LangUtilCollationTest, ConvertsCaseWithFullMappings) {
  const std::locale& loc = GermanLocale();
  EXPECT_EQ(lang_util::ToUpper("straße", loc), "STRASSE");
  EXPECT_EQ(lang_util::ToLower("ÄPFEL UND BIRNEN", loc), "äpfel und birnen");
  EXPECT_EQ(lang_util::ToTitle("äpfel und birnen", loc), "Äpfel Und Birnen");
}

TEST(LangUtilCollationTest, RefusesALocaleWithoutBoostLocaleFacets) {
  const std::locale& classic = std::locale::classic();
  EXPECT_THROW(lang_util::Collator{classic}, std::bad_cast);
  EXPECT_THROW(Compare("a", "b", classic), std::bad_cast);
  EXPECT_THROW(Contains("a", "b", classic), std::bad_cast);
  EXPECT_THROW(StartsWith("a", "b", classic), std::bad_cast);
  EXPECT_THROW(EndsWith("a", "b", classic), std::bad_cast);
  EXPECT_THROW(lang_util::ToLower("A", classic), std::bad_cast);
  EXPECT_THROW(lang_util::ToTitle("a", classic), std::bad_cast);
  EXPECT_THROW(lang_util::ToUpper("a", classic), std::bad_cast);
}

}  // namespace
