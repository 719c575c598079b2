// CExpressionEngine: compiles a formula "name = expression" over complex
// values into postfix code and runs it on a small stack machine.
//
// Everything lives in fixed arrays inside the object: 10 variables, 50
// literals, 200 code cells, 60 stack slots. Compile returns an error code
// that indexes g_ErrorMessages. Whatever the text, nothing is written past a
// table and the program left behind, even after a refused compile, can be
// evaluated without taking from an empty stack or pushing past a full one.
//
// Scanner: EngineScanner.cpp. Compiler: EngineCompiler.cpp.
// Evaluator: EngineEvaluator.cpp.
#pragma once

#include "expr/Complex.h"
#include "expr/Opcodes.h"
#include "expr/TextLimit.h"

struct TypedValue {
    int type = VAL_COMPLEX;
    CComplex value;
};

// Error codes of Compile. 0 to 6 are the language's own; 7 and above are
// the engine's limits.
enum {
    ERR_NONE = 0,
    ERR_IDENTIFIER_MISSING = 1,
    ERR_ASSIGN_MISSING = 2,
    ERR_END_EXPECTED = 3,
    ERR_PAREN_EXPECTED = 4,
    ERR_UNKNOWN_IDENTIFIER = 5,
    ERR_EXPRESSION = 6,
    ERR_TEXT_TOO_LONG = 7,
    ERR_TOO_MANY_CONSTANTS = 8,
    ERR_TOO_MANY_CELLS = 9,
    ERR_TOO_DEEP = 10,
    ERR_COUNT
};

// One row per error code, standing at the code's index.
struct ErrorText {
    int code;
    const char* text;
};
extern const ErrorText g_ErrorMessages[];

// The message of a compile error code; a code outside the table gets a
// generic text rather than a read past it.
const char* ErrorMessage(int code);

class CExpressionEngine {
public:
    static constexpr int MAX_VARIABLES = 10;
    static constexpr int MAX_CONSTANTS = 50;
    static constexpr int MAX_OPERANDS = MAX_VARIABLES + MAX_CONSTANTS;
    static constexpr int MAX_CODE = 200;
    static constexpr int MAX_STACK = 60;
    static constexpr int MAX_TEXT = MAX_TEXT_LENGTH;
    static constexpr int NAME_SIZE = 25;        // a variable's name and its zero byte
    static constexpr int TOKEN_NAME_SIZE = 26;  // a formula's name and its zero byte

    CExpressionEngine();
    virtual ~CExpressionEngine() = default;
    CExpressionEngine(const CExpressionEngine&) = delete;
    CExpressionEngine& operator=(const CExpressionEngine&) = delete;

    // Compiles `text`; returns the error code, also left in m_Error. A null
    // pointer reads as the empty text.
    int Compile(const char* text);

    // Table operations: 1 when done, 0 (nothing changed) when the table is
    // full or the argument is out of range.
    int AddVariable(const char* name, int type, CComplex value);
    int FindVariable(const char* name) const;
    int AddConstant(int type, CComplex value);
    int Emit(int opcode);
    int EmitWithOperand(int opcode, int operand);
    void ClearCode();
    void ClearConstants();
    void ClearVariables();

    // Evaluation protocol: SetVariable for each input, Reset, Evaluate.
    int SetVariable(int index, int type, CComplex value);
    void Reset();
    CComplex Evaluate();

    int m_Error;
    int m_PC;
    int m_SP;
    int m_ConstCount;
    int m_CodeCount;
    int m_VarCount;
    TypedValue m_Operands[MAX_OPERANDS];
    int m_Code[MAX_CODE];
    char m_VarNames[MAX_VARIABLES][NAME_SIZE];
    TypedValue m_Stack[MAX_STACK];

    // Scanner state; meaningful only during Compile.
    char m_TokenName[TOKEN_NAME_SIZE];
    int m_TokenClass;
    int m_TokenIndex;
    int m_Length;
    int m_Pos;
    char m_Char;
    char m_Text[MAX_TEXT + 2];

    // Stack slots the emitted code occupies at this point, and the most it
    // ever occupies: kept while compiling so that a formula deeper than the
    // stack is refused before it can run.
    int m_Depth;
    int m_MaxDepth;

    // Scanner: Advance loads the next non-blank character, NextToken reads
    // the token that starts at m_Char. Compile sets up the text and calls them.
    void Advance();
    void NextToken();

private:
    // Grammar. Each routine returns at once once m_Error is set.
    void Statement();
    void Expression();
    void ExpressionRest();
    void Term();
    void TermRest();
    void Factor();

    // Emitting with the limits enforced: set m_Error on the first refusal.
    void EmitOp(int opcode);
    void EmitPush(int opcode, int operand);
};
