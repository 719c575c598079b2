/*
 * Drives the scanner of CExpressionEngine by hand and checks the class, the literal value and the
 * name of the tokens it yields. The engine's fields are filled directly: text with a '$' end
 * marker, length and position, then the constants are cleared and one Advance makes the first
 * character current before NextToken is called. The scanner leaves its result in m_TokenClass,
 * with an identifier in m_TokenName and a literal in the m_Operands cell given by m_TokenIndex.
 * Those fields describe the current token only, so they are copied out before the next call.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expr/ExpressionEngine.h"
#include "expr/TokenClasses.h"

namespace {

// The defaults let a row name just the class, as in {CL_OP_PLUS}. The name is borrowed: it points
// to a string literal in the tables, or into the names vector filled by Scan, which must outlive
// the tokens.
struct Token {
    int cls;
    double re = 0.0;
    double im = 0.0;
    const char* name = "";
};

bool operator==(const Token& a, const Token& b)
{
    return a.cls == b.cls && a.re == b.re && a.im == b.im && std::strcmp(a.name, b.name) == 0;
}

// GoogleTest finds this operator through the token's namespace and prints tokens with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Token& t)
{
    return os << "{" << t.cls << " " << t.re << "+" << t.im << "i \"" << t.name << "\"}";
}

// Sets the engine up as Compile does and reads tokens up to the end marker
// or the first error token (which would repeat forever).
std::vector<Token> Scan(CExpressionEngine& engine, const char* text, std::vector<std::string>& names)
{
    const size_t len = std::strlen(text);
    std::memcpy(engine.m_Text, text, len);
    engine.m_Text[len] = '$';
    engine.m_Text[len + 1] = '\0';
    // The length counts the '$' marker but not the terminating zero.
    engine.m_Length = static_cast<int>(len) + 1;
    engine.m_Pos = 0;
    engine.ClearConstants();
    engine.Advance();
    std::vector<Token> tokens;
    // Tokens keep pointers into these strings, and a short string may hold its characters inside
    // the object, so a reallocation would leave the pointers dangling. The loop adds at most 64
    // names, so a vector that comes in empty does not grow.
    names.reserve(64);
    for (int guard = 0; guard < 64; ++guard) {
        engine.NextToken();
        Token t{engine.m_TokenClass};
        if (t.cls == CL_IDENTIF) {
            names.push_back(engine.m_TokenName);
            t.name = names.back().c_str();
        } else if (t.cls == CL_INTREG || t.cls == CL_REAL || t.cls == CL_COMPLEX) {
            const TypedValue& v = engine.m_Operands[engine.m_TokenIndex];
            t.re = v.value.re;
            t.im = v.value.im;
        }
        tokens.push_back(t);
        if (t.cls == CL_EOT || t.cls == CL_EROARE)
            break;
    }
    return tokens;
}

struct ScanRow {
    const char* text;
    std::vector<Token> tokens;
};

TEST(ScannerTest, TokenTable)
{
    const Token eot{CL_EOT};
    const Token err{CL_EROARE};
    // The longest identifier is 25 letters: one more turns the whole name into an error token. The
    // '+' after the 25 letters shows that scanning goes on normally behind a name of full length.
    const std::string letters26(26, 'a');
    const std::string letters25 = std::string(25, 'b') + "+";
    // A number, a sign and an imaginary part form one literal, so "3+4i" is a single token. A
    // number before a sign comes out as CL_REAL even without a point: "2+3" starts with a real 2,
    // "2*3" with an integer. An integer 0 before i reads like a bare i, while "0.0i" is zero.
    // Spaces vanish inside numbers and names, so "1 2" is 12. There is no exponent form: "1e5"
    // gives three tokens.
    const ScanRow rows[] = {
        {"z = z*z + c", {{CL_IDENTIF, 0, 0, "z"}, {CL_OP_ATRIBUIRE}, {CL_IDENTIF, 0, 0, "z"}, {CL_OP_MUL},
                            {CL_IDENTIF, 0, 0, "z"}, {CL_OP_PLUS}, {CL_IDENTIF, 0, 0, "c"}, eot}},
        {"3+4i", {{CL_COMPLEX, 3, 4}, eot}},
        {"3 + 4 i", {{CL_COMPLEX, 3, 4}, eot}},
        {"1-i", {{CL_COMPLEX, 1, -1}, eot}},
        {"1+0i", {{CL_COMPLEX, 1, 1}, eot}},
        {"1+0.0i", {{CL_COMPLEX, 1, 0}, eot}},
        {"i", {{CL_COMPLEX, 0, 1}, eot}},
        {"J", {{CL_COMPLEX, 0, 1}, eot}},
        {"0i", {{CL_COMPLEX, 0, 1}, eot}},
        {"0.0i", {{CL_COMPLEX, 0, 0}, eot}},
        {"2.5i", {{CL_COMPLEX, 0, 2.5}, eot}},
        {"1.+2i", {{CL_COMPLEX, 1, 2}, eot}},
        {"3-.5i", {{CL_COMPLEX, 3, -0.5}, eot}},
        {"1.5-2i", {{CL_COMPLEX, 1.5, -2}, eot}},
        {"0.5-i", {{CL_COMPLEX, 0.5, -1}, eot}},
        {"0.5+i", {{CL_COMPLEX, 0.5, 1}, eot}},
        {"2+3", {{CL_REAL, 2}, {CL_OP_PLUS}, {CL_INTREG, 3}, eot}},
        {"2*3", {{CL_INTREG, 2}, {CL_OP_MUL}, {CL_INTREG, 3}, eot}},
        {"1.5", {{CL_REAL, 1.5}, eot}},
        {"1.)", {err}},
        {"1.+z", {{CL_REAL, 1}, err}},
        {"2.5.3", {{CL_REAL, 2.5}, err}},
        {".5", {err}},
        {"ci", {{CL_IDENTIF, 0, 0, "ci"}, eot}},
        {"c*i", {{CL_IDENTIF, 0, 0, "c"}, {CL_OP_MUL}, {CL_COMPLEX, 0, 1}, eot}},
        {"iz", {{CL_COMPLEX, 0, 1}, {CL_IDENTIF, 0, 0, "z"}, eot}},
        {letters26.c_str(), {err}},
        {letters25.c_str(), {{CL_IDENTIF, 0, 0, "bbbbbbbbbbbbbbbbbbbbbbbbb"}, {CL_OP_PLUS}, eot}},
        {"#", {err}},
        {"^", {err}},
        {",", {err}},
        {"\xc3\xa9", {err}},
        {"", {eot}},
        {"z $ + 1", {{CL_IDENTIF, 0, 0, "z"}, eot}},
        {"z2", {{CL_IDENTIF, 0, 0, "z"}, {CL_INTREG, 2}, eot}},
        {"1 2", {{CL_INTREG, 12}, eot}},
        {"z z", {{CL_IDENTIF, 0, 0, "zz"}, eot}},
        {"2+z", {{CL_REAL, 2}, {CL_OP_PLUS}, {CL_IDENTIF, 0, 0, "z"}, eot}},
        {"1.5 + z", {{CL_REAL, 1.5}, {CL_OP_PLUS}, {CL_IDENTIF, 0, 0, "z"}, eot}},
        {"1e5", {{CL_INTREG, 1}, {CL_IDENTIF, 0, 0, "e"}, {CL_INTREG, 5}, eot}},
        {"z*z - 0.5 + 0.3i", {{CL_IDENTIF, 0, 0, "z"}, {CL_OP_MUL}, {CL_IDENTIF, 0, 0, "z"}, {CL_OP_MINUS},
                                 {CL_COMPLEX, 0.5, 0.3}, eot}},
        {"(z);", {{CL_DEL_PAR_DES}, {CL_IDENTIF, 0, 0, "z"}, {CL_DEL_PAR_INC}, {CL_DEL_PVIRGULA}, eot}},
        {"z/c", {{CL_IDENTIF, 0, 0, "z"}, {CL_OP_DIV}, {CL_IDENTIF, 0, 0, "c"}, eot}},
    };
    for (const ScanRow& row : rows) {
        SCOPED_TRACE(std::string("text \"") + row.text + "\"");
        CExpressionEngine engine;
        std::vector<std::string> names;
        EXPECT_EQ(Scan(engine, row.text, names), row.tokens);
    }
}

TEST(ScannerTest, LiteralTypeCodesAndCells)
{
    CExpressionEngine engine;
    std::vector<std::string> names;
    // Products keep the literals apart, where a sum such as 1.5+3i would be read as one. Literals
    // fill the cells from 10 upwards in reading order.
    Scan(engine, "2*1.5*3i", names);
    ASSERT_EQ(engine.m_ConstCount, 3);
    EXPECT_EQ(engine.m_Operands[10].type, VAL_INTEGER);
    EXPECT_EQ(engine.m_Operands[11].type, VAL_REAL);
    EXPECT_EQ(engine.m_Operands[12].type, VAL_COMPLEX);
}

TEST(ScannerTest, EndMarkerRepeatsAndErrorStaysCurrent)
{
    CExpressionEngine engine;
    std::vector<std::string> names;
    Scan(engine, "z", names);
    engine.NextToken();
    EXPECT_EQ(engine.m_TokenClass, CL_EOT);
    Scan(engine, "#", names);
    engine.NextToken();
    EXPECT_EQ(engine.m_TokenClass, CL_EROARE);
    // The character that caused the error is not consumed, which is why the next call meets it
    // again.
    EXPECT_EQ(engine.m_Char, '#');
}

TEST(ScannerTest, TheFiftyFirstLiteralHasNoCell)
{
    // The tokens are read without Scan here, because Scan would use the index -1 to look into
    // m_Operands.
    CExpressionEngine engine;
    std::string text;
    for (int k = 0; k < 51; ++k)
        text += "1+";
    text += "1";
    const size_t len = text.size();
    // 51 times "1+" and a last "1" make 103 characters and 52 literals.
    ASSERT_LE(len, 253u);
    std::memcpy(engine.m_Text, text.c_str(), len);
    engine.m_Text[len] = '$';
    engine.m_Length = static_cast<int>(len) + 1;
    engine.m_Pos = 0;
    engine.ClearConstants();
    engine.Advance();
    std::vector<int> indexes;
    for (int k = 0; k < 52; ++k) {
        engine.NextToken();  // literal
        indexes.push_back(engine.m_TokenIndex);
        engine.NextToken();  // "+" or the end
    }
    EXPECT_EQ(indexes.front(), 10);
    // The fiftieth literal takes the last cell, 10 + 49 = 59. Later ones get the index -1 and
    // leave the count at 50.
    EXPECT_EQ(indexes[49], 59);
    EXPECT_EQ(indexes[50], -1);
    EXPECT_EQ(indexes[51], -1);
    EXPECT_EQ(engine.m_ConstCount, 50);
}

TEST(ScannerTest, LongDigitRunsStayDefined)
{
    CExpressionEngine engine;
    std::vector<std::string> names;
    std::vector<Token> tokens = Scan(engine, "99999999999999999999", names);
    ASSERT_EQ(tokens.size(), 2u);
    // An integer part too large for an int stops at 2147483647.
    EXPECT_EQ(tokens[0], (Token{CL_INTREG, 2147483647.0}));
    tokens = Scan(engine, "0.12345678912345+99999999999.5555555555555i", names);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].cls, CL_COMPLEX);
    // The fraction keeps its first nine digits, so 0.12345678912345 becomes 0.123456789. The
    // comparison allows a few units in the last place, since joining integer part and fraction may
    // round.
    EXPECT_DOUBLE_EQ(tokens[0].re, 0.123456789);
    EXPECT_DOUBLE_EQ(tokens[0].im, 2147483647.555555555);
}

} // namespace
