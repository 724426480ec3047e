#include "Lib/Util/format.h"

#include <algorithm>
#include <climits>

// The bound is checked before fmt formats anything, so this walk reads the
// replacement fields as fmt 9 does: the format of each field (after its ":") by the
// grammar of its argument's formatter. Where fmt would reject the text, the
// walk stops: fmt then throws at that field, before it reaches any later one.

namespace format_detail {
namespace {

[[noreturn]] void TooBig() { throw fmt::format_error("number is too big"); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsAlign(char c) { return c == '<' || c == '>' || c == '^'; }

// Bytes of the UTF-8 sequence that c starts, as fmt counts them for a fill.
std::size_t CodePointLength(unsigned char c) {
  if (c < 0xC0) return 1;
  if (c < 0xE0) return 2;
  if (c < 0xF0) return 3;
  if (c < 0xF8) return 4;
  return 1;
}

// True for a width or precision that fmt would accept from an argument and
// that exceeds the bound; fmt itself rejects non-integers and negative values.
// fmt's trait counts __int128 and unsigned __int128, std::is_integral may not.
struct AboveBound {
  template <class T>
  bool operator()(T value) const {
    if constexpr (fmt::detail::is_integer<T>::value)
      return value > static_cast<T>(kMaxFieldSize);
    else
      return false;
  }
};

class FieldWalk {
 public:
  FieldWalk(std::string_view format, fmt::format_args args, const SpecGrammar* grammars, std::size_t argCount)
      : m_text(format), m_args(args), m_grammars(grammars), m_argCount(argCount) {}

  void Run() {
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos++];
      if (c == '{') {
        if (!Field()) return;
      } else if (c == '}') {
        if (!Eat('}')) return;
      }
    }
  }

 private:
  enum class Id { Auto, Index, Name, Bad };

  bool AtEnd() const { return m_pos >= m_text.size(); }
  bool Eat(char c) {
    if (AtEnd() || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
  }

  // After '{'; on success stops after the field's closing '}'.
  bool Field() {
    if (AtEnd()) return false;
    if (Eat('{')) return true;  // an escaped brace
    if (Eat('}')) {
      ++m_nextAutoId;
      return true;
    }
    const Id id = ArgId();
    if (id == Id::Bad) return false;
    const int index = ArgIndex(id);
    if (index < 0 || static_cast<std::size_t>(index) >= m_argCount) return false;
    if (Eat('}')) return true;
    if (!Eat(':')) return false;
    return Specs(m_grammars[index]) && Eat('}');
  }

  // The argument an id read by ArgId names, -1 for none; an automatic id
  // takes the next index.
  int ArgIndex(Id id) {
    if (id == Id::Auto) return m_nextAutoId++;
    if (id == Id::Name) return m_args.get_id(fmt::string_view(m_idText.data(), m_idText.size()));
    long long index = 0;
    for (char digit : m_idText) index = std::min<long long>(index * 10 + (digit - '0'), INT_MAX);
    return static_cast<int>(index);
  }

  // An argument id ahead of '}' or ':'; the text of a name or index is kept.
  Id ArgId() {
    if (AtEnd()) return Id::Bad;
    const char c = m_text[m_pos];
    if (c == '}' || c == ':') return Id::Auto;
    const std::size_t begin = m_pos;
    if (IsDigit(c)) {
      if (c == '0') {
        ++m_pos;
      } else {
        while (!AtEnd() && IsDigit(m_text[m_pos])) ++m_pos;
      }
      m_idText = m_text.substr(begin, m_pos - begin);
      if (AtEnd() || (m_text[m_pos] != '}' && m_text[m_pos] != ':')) return Id::Bad;
      return Id::Index;
    }
    if (!IsNameStart(c)) return Id::Bad;
    do {
      ++m_pos;
    } while (!AtEnd() && (IsNameStart(m_text[m_pos]) || IsDigit(m_text[m_pos])));
    m_idText = m_text.substr(begin, m_pos - begin);
    return Id::Name;
  }

  // A literal width or precision; fmt's own overflow check gives the same text.
  void Number() {
    int value = 0;
    while (!AtEnd() && IsDigit(m_text[m_pos])) {
      value = value * 10 + (m_text[m_pos++] - '0');
      if (value > kMaxFieldSize) TooBig();
    }
  }

  // After the '{' of a width or precision taken from an argument.
  bool DynamicSpec() {
    const Id id = ArgId();
    if (id == Id::Bad || !Eat('}')) return false;
    const int index = ArgIndex(id);
    if (index < 0) return false;
    const fmt::basic_format_arg<fmt::format_context> arg = m_args.get(index);
    if (!arg) return false;
    if (fmt::visit_format_arg(AboveBound(), arg)) TooBig();
    return true;
  }

  bool WidthOrPrecision() {
    if (AtEnd()) return true;
    if (IsDigit(m_text[m_pos])) {
      Number();
      return true;
    }
    if (Eat('{')) return DynamicSpec();
    return true;
  }

  // After a '.'.
  bool Precision() {
    if (AtEnd() || (!IsDigit(m_text[m_pos]) && m_text[m_pos] != '{')) return false;
    return WidthOrPrecision();
  }

  // [fill]align, where the fill is one code point.
  bool FillAndAlign() {
    if (AtEnd()) return true;
    const std::size_t fill = CodePointLength(static_cast<unsigned char>(m_text[m_pos]));
    if (m_pos + fill < m_text.size() && IsAlign(m_text[m_pos + fill])) {
      if (m_text[m_pos] == '{') return false;
      m_pos += fill + 1;
    } else if (IsAlign(m_text[m_pos])) {
      ++m_pos;
    }
    return true;
  }

  // Each stops at the field's '}'.
  bool Specs(SpecGrammar grammar) {
    switch (grammar) {
      case SpecGrammar::Standard: return StandardSpecs();
      case SpecGrammar::Duration: return DurationSpecs(false);
      case SpecGrammar::FloatDuration: return DurationSpecs(true);
      case SpecGrammar::Calendar: Eat(':'); return ChronoDirectives();
    }
    return false;
  }

  bool StandardSpecs() {
    if (!FillAndAlign()) return false;
    if (AtEnd()) return true;
    const char sign = m_text[m_pos];
    if (sign == '+' || sign == '-' || sign == ' ') ++m_pos;
    Eat('#');
    Eat('0');
    if (!WidthOrPrecision()) return false;
    if (Eat('.') && !Precision()) return false;
    Eat('L');
    if (!AtEnd() && m_text[m_pos] != '}') ++m_pos;  // the presentation type
    return true;
  }

  // fmt refuses a precision for a duration of integers.
  bool DurationSpecs(bool floating) {
    if (!FillAndAlign() || !WidthOrPrecision()) return false;
    if (Eat('.') && (!floating || !Precision())) return false;
    Eat('L');
    return ChronoDirectives();
  }

  // Text and %-directives (%E and %O take one letter more); a '}' that ends a
  // directive is an error to fmt.
  bool ChronoDirectives() {
    while (!AtEnd() && m_text[m_pos] != '}') {
      if (m_text[m_pos++] != '%') continue;
      if (AtEnd() || m_text[m_pos] == '}') return false;
      const char directive = m_text[m_pos++];
      if (directive == 'E' || directive == 'O') {
        if (AtEnd() || m_text[m_pos] == '}') return false;
        ++m_pos;
      }
    }
    return true;
  }

  std::string_view m_text;
  fmt::format_args m_args;
  const SpecGrammar* m_grammars;
  std::size_t m_argCount;
  std::size_t m_pos = 0;
  int m_nextAutoId = 0;
  std::string_view m_idText;
};

}  // namespace

void CheckFieldSizes(std::string_view format, fmt::format_args args, const SpecGrammar* grammars,
                     std::size_t argCount) {
  FieldWalk(format, args, grammars, argCount).Run();
}

}  // namespace format_detail
