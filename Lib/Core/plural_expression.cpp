#include "Lib/Core/plural_expression.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

enum class Token { End, N, Number, Not, And, Or, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
                   Plus, Minus, Times, Divide, Modulo, Question, Colon, Open, Close, Other };

struct Refusal {
  std::string reason;
};

// Recursive descent over the subset, one function per precedence level of
// Boost.Locale's grammar; the levels it has and the subset lacks (| ^ & << >>)
// sit between && and == there, so leaving them out changes no precedence.
// Each function returns the height of the tree it read.
class Parser {
 public:
  explicit Parser(const std::string& text) : m_text(text.c_str()) { Next(); }

  void Whole() {
    Conditional(1);
    if (m_token != Token::End) Unexpected();
  }

 private:
  // Tokens as Boost.Locale cuts them: blanks skipped, two-character
  // operators before one-character ones, any 'n' the variable.
  void Next() {
    while (*m_at && std::strchr(" \t\r\n", *m_at)) ++m_at;
    m_start = m_at;
    static const struct {
      const char* text;
      Token token;
    } pairs[] = {{"<<", Token::Other}, {">>", Token::Other},        {"&&", Token::And},          {"||", Token::Or},
                 {"<=", Token::LessEqual}, {">=", Token::GreaterEqual}, {"==", Token::Equal}, {"!=", Token::NotEqual}};
    for (const auto& pair : pairs) {
      if (std::strncmp(m_at, pair.text, 2) == 0) {
        m_at += 2;
        m_token = pair.token;
        return;
      }
    }
    if (*m_at >= '0' && *m_at <= '9') return Literal();
    const char c = *m_at;
    m_token = Single(c);
    if (c) ++m_at;
  }

  static Token Single(char c) {
    switch (c) {
      case '\0': return Token::End;
      case 'n': return Token::N;
      case '!': return Token::Not;
      case '<': return Token::Less;
      case '>': return Token::Greater;
      case '+': return Token::Plus;
      case '-': return Token::Minus;
      case '*': return Token::Times;
      case '/': return Token::Divide;
      case '%': return Token::Modulo;
      case '?': return Token::Question;
      case ':': return Token::Colon;
      case '(': return Token::Open;
      case ')': return Token::Close;
      default: return Token::Other;
    }
  }

  // Boost.Locale reads literals with strtol in base 0 and keeps an int: a
  // leading 0 would make it octal (or hex), a larger value would wrap.
  void Literal() {
    long long value = 0;
    for (; *m_at >= '0' && *m_at <= '9'; ++m_at) {
      value = std::min<long long>(value * 10 + (*m_at - '0'), LLONG_MAX / 100);
    }
    if (m_at - m_start > 1 && *m_start == '0') Refuse("literal with a leading zero");
    if (value > INT_MAX) Refuse("literal out of range");
    m_token = Token::Number;
    m_value = value;
  }

  [[noreturn]] void Refuse(const std::string& what) const {
    throw Refusal{what + " at byte " + std::to_string(m_start - m_text)};
  }
  [[noreturn]] void Unexpected() const {
    if (m_token == Token::End) throw Refusal{"unexpected end"};
    const auto byte = static_cast<unsigned char>(*m_start);
    if (byte < 0x20 || byte > 0x7E) Refuse("unexpected byte " + std::to_string(byte));
    Refuse("unexpected \"" + std::string(m_start, m_at) + "\"");
  }
  void Expect(Token token) {
    if (m_token != token) Unexpected();
    Next();
  }

  // Checked before each recursion, so the parser's own stack stays bounded too.
  void Enter(int level) const {
    if (level > kMaxPluralDepth) Refuse("nested deeper than " + std::to_string(kMaxPluralDepth) + " levels");
  }
  int Node(int height) const {
    Enter(height);
    return height;
  }

  int Conditional(int level) {
    const int condition = Or(level);
    if (m_token != Token::Question) return condition;
    Enter(level + 1);
    Next();
    const int then = Conditional(level + 1);
    Expect(Token::Colon);
    const int otherwise = Conditional(level + 1);
    return Node(1 + std::max({condition, then, otherwise}));
  }

  // A left-associative chain of operand (op operand)*.
  template <class Operand, class IsOperator>
  int Chain(int level, Operand operand, IsOperator isOperator) {
    int height = (this->*operand)(level);
    while (isOperator(m_token)) {
      Next();
      height = Node(1 + std::max(height, (this->*operand)(level)));
    }
    return height;
  }

  int Or(int level) {
    return Chain(level, &Parser::And, [](Token t) { return t == Token::Or; });
  }
  int And(int level) {
    return Chain(level, &Parser::Equality, [](Token t) { return t == Token::And; });
  }
  int Equality(int level) {
    return Chain(level, &Parser::Relation, [](Token t) { return t == Token::Equal || t == Token::NotEqual; });
  }
  int Relation(int level) {
    return Chain(level, &Parser::Sum, [](Token t) {
      return t == Token::Less || t == Token::Greater || t == Token::LessEqual || t == Token::GreaterEqual;
    });
  }
  int Sum(int level) {
    return Chain(level, &Parser::Product, [](Token t) { return t == Token::Plus || t == Token::Minus; });
  }

  // Only a literal of at least 1 may follow / and %: Boost.Locale gives 0
  // for a division by 0, but INT_MIN / -1 traps.
  int Product(int level) {
    int height = Unary(level);
    while (m_token == Token::Times || m_token == Token::Divide || m_token == Token::Modulo) {
      const Token op = m_token;
      Next();
      int right = 1;
      if (op == Token::Times) {
        right = Unary(level);
      } else {
        if (m_token != Token::Number || m_value < 1) Refuse("\"/\" or \"%\" not followed by a positive literal");
        Next();
      }
      height = Node(1 + std::max(height, right));
    }
    return height;
  }

  int Unary(int level) {
    if (m_token != Token::Not) return Primary(level);
    Enter(level + 1);
    Next();
    return Node(1 + Unary(level + 1));
  }

  int Primary(int level) {
    switch (m_token) {
      case Token::N:
      case Token::Number: Next(); return 1;
      case Token::Open: {
        Enter(level + 1);
        Next();
        const int inner = Conditional(level + 1);
        Expect(Token::Close);
        return Node(1 + inner);
      }
      default: Unexpected();
    }
  }

  const char* const m_text;
  const char* m_at = m_text;
  const char* m_start = m_text;
  Token m_token = Token::End;
  long long m_value = 0;
};

}  // namespace

std::string PluralExpressionFault(const std::string& expression) {
  const std::size_t length = std::strlen(expression.c_str());
  if (length > kMaxPluralLength) return "longer than " + std::to_string(kMaxPluralLength) + " bytes";
  try {
    Parser(expression).Whole();
  } catch (const Refusal& refusal) {
    return refusal.reason;
  }
  return "";
}
