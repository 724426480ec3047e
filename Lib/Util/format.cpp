#include "Lib/Util/format.h"

#include <type_traits>

// The bound is checked before fmt formats anything, so this walk reads the
// replacement fields as fmt 9 does for built-in argument types (int, strings).
// Where fmt would reject the text, the walk stops: fmt then throws at that
// field, before it reaches any later one.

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
struct AboveBound {
  template <class T>
  bool operator()(T value) const {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                  !std::is_same_v<T, wchar_t>) {
      if constexpr (std::is_signed_v<T>)
        return value > kMaxFieldSize;
      else
        return value > static_cast<unsigned>(kMaxFieldSize);
    } else {
      return false;
    }
  }
};

class FieldWalk {
 public:
  FieldWalk(std::string_view format, fmt::format_args args) : m_text(format), m_args(args) {}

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
    if (id == Id::Auto) ++m_nextAutoId;
    if (Eat('}')) return true;
    if (!Eat(':')) return false;
    return Specs() && Eat('}');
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
    fmt::basic_format_arg<fmt::format_context> arg;
    if (id == Id::Auto) {
      arg = m_args.get(m_nextAutoId++);
    } else if (id == Id::Name) {
      arg = m_args.get(fmt::string_view(m_idText.data(), m_idText.size()));
    } else {
      int index = 0;
      for (char digit : m_idText) {
        index = index * 10 + (digit - '0');
        if (index > kMaxFieldSize) return false;  // beyond any argument list
      }
      arg = m_args.get(index);
    }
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

  // [[fill]align][sign][#][0][width][.precision][L][type]; stops at the '}'.
  bool Specs() {
    if (AtEnd()) return true;
    const std::size_t fill = CodePointLength(static_cast<unsigned char>(m_text[m_pos]));
    if (m_pos + fill < m_text.size() && IsAlign(m_text[m_pos + fill])) {
      if (m_text[m_pos] == '{') return false;
      m_pos += fill + 1;
    } else if (IsAlign(m_text[m_pos])) {
      ++m_pos;
    }
    if (AtEnd()) return true;
    const char sign = m_text[m_pos];
    if (sign == '+' || sign == '-' || sign == ' ') ++m_pos;
    Eat('#');
    Eat('0');
    if (!WidthOrPrecision()) return false;
    if (Eat('.')) {
      if (AtEnd() || (!IsDigit(m_text[m_pos]) && m_text[m_pos] != '{')) return false;
      if (!WidthOrPrecision()) return false;
    }
    Eat('L');
    if (!AtEnd() && m_text[m_pos] != '}') ++m_pos;  // the presentation type
    return true;
  }

  std::string_view m_text;
  fmt::format_args m_args;
  std::size_t m_pos = 0;
  int m_nextAutoId = 0;
  std::string_view m_idText;
};

}  // namespace

void CheckFieldSizes(std::string_view format, fmt::format_args args) { FieldWalk(format, args).Run(); }

}  // namespace format_detail
