// The stack machine over values: the walk of StackMachine.h with moves that
// combine the slots' values, give an arithmetic result the larger type code
// of its operands and clear every vacated slot.
#include "expr/ExpressionEngine.h"
#include "expr/StackMachine.h"

int CExpressionEngine::SetVariable(int index, int type, CComplex value)
{
    if (index < 0 || index >= MAX_VARIABLES)
        return 0;
    m_Operands[index].type = type;
    m_Operands[index].value = value;
    return 1;
}

void CExpressionEngine::Reset()
{
    // The stack's contents are left as they are; Evaluate overwrites what it uses.
    m_PC = 0;
    m_SP = 0;
}

namespace {

struct ValueMachine {
    TypedValue* stack;
    const TypedValue* operands;

    void Assign(int sp)
    {
        stack[sp - 2] = stack[sp - 1];
        stack[sp - 1] = TypedValue{VAL_COMPLEX, CComplex(0.0, 0.0)};
    }
    void Arithmetic(const OpcodeInfo& op, int sp)
    {
        const TypedValue& top = stack[sp - 1];
        const TypedValue& second = stack[sp - 2];
        const CComplex r = op.operation(top.value, second.value);
        const int type = top.type > second.type ? top.type : second.type;
        stack[sp - 1] = TypedValue{VAL_COMPLEX, CComplex(0.0, 0.0)};
        stack[sp - 2] = TypedValue{type, r};
    }
    void Push(int sp, int cell) { stack[sp] = operands[cell]; }
};

} // namespace

CComplex CExpressionEngine::Evaluate()
{
    ValueMachine machine{m_Stack, m_Operands};
    RunStackMachine(m_Code, m_CodeCount, m_PC, m_SP, machine);
    return m_Stack[0].value;
}
