// The engine's tables and the recursive-descent compiler.
//
// The program is postfix code: the left-hand variable is pushed first, the
// expression above it, then ASSIGN moves the expression's value into slot 0.
// The first error ends the compile; what was emitted before it stays, and
// is by construction a prefix that evaluates without harm: an operator is
// only emitted after both of its operands, and every push is checked
// against the cell and stack limits before it is stored.
#include <cstring>

#include "expr/ExpressionEngine.h"
#include "expr/TokenClasses.h"

CExpressionEngine::CExpressionEngine()
    : m_Error(0), m_PC(0), m_SP(0), m_ConstCount(0), m_CodeCount(0), m_VarCount(0),
      m_Operands(), m_Code(), m_VarNames(), m_Stack(), m_TokenName(), m_TokenClass(CL_EROARE),
      m_TokenIndex(-1), m_Length(0), m_Pos(0), m_Char(0), m_Text(), m_Depth(0), m_MaxDepth(0)
{
    ClearCode();
    ClearConstants();
    ClearVariables();
}

int CExpressionEngine::AddVariable(const char* name, int type, CComplex value)
{
    if (m_VarCount >= MAX_VARIABLES || name == nullptr || std::strlen(name) >= NAME_SIZE)
        return 0;
    std::strcpy(m_VarNames[m_VarCount], name);
    m_Operands[m_VarCount].type = type;
    m_Operands[m_VarCount].value = value;
    ++m_VarCount;
    return 1;
}

int CExpressionEngine::FindVariable(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int k = 0; k < m_VarCount; ++k)
        if (std::strcmp(m_VarNames[k], name) == 0)
            return k;
    return -1;
}

int CExpressionEngine::AddConstant(int type, CComplex value)
{
    if (m_ConstCount >= MAX_CONSTANTS)
        return 0;
    m_Operands[MAX_VARIABLES + m_ConstCount].type = type;
    m_Operands[MAX_VARIABLES + m_ConstCount].value = value;
    ++m_ConstCount;
    return 1;
}

int CExpressionEngine::Emit(int opcode)
{
    if (m_CodeCount >= MAX_CODE)
        return 0;
    m_Code[m_CodeCount++] = opcode;
    return 1;
}

int CExpressionEngine::EmitWithOperand(int opcode, int operand)
{
    // An instruction and its operand are never split across the limit.
    if (m_CodeCount + 1 >= MAX_CODE)
        return 0;
    m_Code[m_CodeCount++] = opcode;
    m_Code[m_CodeCount++] = operand;
    return 1;
}

void CExpressionEngine::ClearCode()
{
    for (int& cell : m_Code)
        cell = OPC_EMPTY;
    m_CodeCount = 0;
}

void CExpressionEngine::ClearConstants()
{
    for (int k = MAX_VARIABLES; k < MAX_OPERANDS; ++k)
        m_Operands[k] = TypedValue{VAL_COMPLEX, CComplex(0.0, 0.0)};
    m_ConstCount = 0;
}

void CExpressionEngine::ClearVariables()
{
    for (int k = 0; k < MAX_VARIABLES; ++k) {
        m_VarNames[k][0] = '\0';
        m_Operands[k] = TypedValue{VAL_COMPLEX, CComplex(0.0, 0.0)};
    }
    m_VarCount = 0;
}

void CExpressionEngine::EmitOp(int opcode)
{
    if (!Emit(opcode)) {
        m_Error = ERR_TOO_MANY_CELLS;
        return;
    }
    m_Depth += g_Opcodes[opcode].stackEffect;
}

void CExpressionEngine::EmitPush(int opcode, int operand)
{
    if (m_Depth + 1 > MAX_STACK) {
        m_Error = ERR_TOO_DEEP;
        return;
    }
    if (!EmitWithOperand(opcode, operand)) {
        m_Error = ERR_TOO_MANY_CELLS;
        return;
    }
    if (++m_Depth > m_MaxDepth)
        m_MaxDepth = m_Depth;
}

int CExpressionEngine::Compile(const char* text)
{
    if (text == nullptr)
        text = "";
    m_PC = 0;
    m_SP = 0;
    m_ConstCount = 0;
    m_CodeCount = 0;
    m_Pos = 0;
    m_Depth = 0;
    m_MaxDepth = 0;
    ClearCode();
    ClearConstants();

    const size_t len = std::strlen(text);
    if (len > static_cast<size_t>(MAX_TEXT)) {
        // Refused whole: cutting a formula would silently change its meaning.
        m_Text[0] = '$';
        m_Text[1] = '\0';
        m_Length = 1;
        m_Error = ERR_TEXT_TOO_LONG;
        return m_Error;
    }
    std::memcpy(m_Text, text, len);
    // "$" ends the text for the scanner; one inside the formula ends it early.
    m_Text[len] = '$';
    m_Text[len + 1] = '\0';
    m_Length = static_cast<int>(len) + 1;

    m_Error = ERR_NONE;
    Statement();
    return m_Error;
}

// statement -> NAME '=' expression EOT
void CExpressionEngine::Statement()
{
    Advance();
    NextToken();
    if (m_TokenClass != CL_IDENTIF) {
        m_Error = ERR_IDENTIFIER_MISSING;
        return;
    }
    const int target = FindVariable(m_TokenName);
    if (target < 0) {
        m_Error = ERR_UNKNOWN_IDENTIFIER;
        return;
    }
    EmitPush(OPC_PUSHVAR, target);
    if (m_Error)
        return;
    NextToken();
    if (m_TokenClass != CL_OP_ATRIBUIRE) {
        m_Error = ERR_ASSIGN_MISSING;
        return;
    }
    NextToken();
    Expression();
    if (m_Error)
        return;
    if (m_TokenClass == CL_EOT)
        EmitOp(OPC_ASSIGN);
    else
        m_Error = ERR_END_EXPECTED;
}

// expression -> term expressionRest
void CExpressionEngine::Expression()
{
    Term();
    if (!m_Error)
        ExpressionRest();
}

// expressionRest -> { ('+' | '-') term }
void CExpressionEngine::ExpressionRest()
{
    while (!m_Error && (m_TokenClass == CL_OP_PLUS || m_TokenClass == CL_OP_MINUS)) {
        const int op = m_TokenClass == CL_OP_PLUS ? OPC_ADD : OPC_SUB;
        NextToken();
        Term();
        if (m_Error)
            return;
        EmitOp(op);
    }
}

// term -> factor termRest
void CExpressionEngine::Term()
{
    Factor();
    if (!m_Error)
        TermRest();
}

// termRest -> { ('*' | '/') factor }
void CExpressionEngine::TermRest()
{
    while (!m_Error && (m_TokenClass == CL_OP_MUL || m_TokenClass == CL_OP_DIV)) {
        const int op = m_TokenClass == CL_OP_MUL ? OPC_MUL : OPC_DIV;
        NextToken();
        Factor();
        if (m_Error)
            return;
        EmitOp(op);
    }
}

// factor -> NAME | literal | '(' expression ')'
void CExpressionEngine::Factor()
{
    switch (m_TokenClass) {
    case CL_IDENTIF: {
        const int index = FindVariable(m_TokenName);
        if (index < 0) {
            m_Error = ERR_UNKNOWN_IDENTIFIER;
            return;
        }
        EmitPush(OPC_PUSHVAR, index);
        if (!m_Error)
            NextToken();
        return;
    }
    case CL_INTREG:
    case CL_REAL:
    case CL_COMPLEX:
        // The literal found the constants table full: it has no cell to push.
        if (m_TokenIndex < 0) {
            m_Error = ERR_TOO_MANY_CONSTANTS;
            return;
        }
        EmitPush(OPC_PUSHCONST, m_TokenIndex);
        if (!m_Error)
            NextToken();
        return;
    case CL_DEL_PAR_DES:
        NextToken();
        Expression();
        if (m_Error)
            return;
        if (m_TokenClass == CL_DEL_PAR_INC)
            NextToken();
        else
            m_Error = ERR_PAREN_EXPECTED;
        return;
    default:
        // An operand was expected; the token is left unconsumed.
        m_Error = ERR_EXPRESSION;
        return;
    }
}
