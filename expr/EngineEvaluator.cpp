// The stack machine. One dispatch per instruction; the four arithmetic
// opcodes share one shape: combine top and second, give the result the
// larger type code, clear the vacated slot.
//
// Compile never leaves a program that underflows or overflows the stack,
// but the code cells are public: an instruction that would take from an
// empty stack, push past a full one or address a cell that does not exist
// stops the run instead, so no table is ever read or written out of range.
#include "expr/ExpressionEngine.h"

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

CComplex CExpressionEngine::Evaluate()
{
    const int end = m_CodeCount < MAX_CODE ? m_CodeCount : MAX_CODE;
    while (m_PC < end) {
        if (m_PC < 0)
            break;
        const int opcode = m_Code[m_PC];
        switch (opcode) {
        case OPC_EMPTY:
        case OPC_NOP:
            ++m_PC;
            continue;
        case OPC_ASSIGN:
            if (m_SP < 2 || m_SP > MAX_STACK)
                break;
            m_Stack[m_SP - 2] = m_Stack[m_SP - 1];
            --m_SP;
            m_Stack[m_SP] = TypedValue{VAL_COMPLEX, CComplex(0.0, 0.0)};
            ++m_PC;
            continue;
        case OPC_ADD:
        case OPC_SUB:
        case OPC_MUL:
        case OPC_DIV: {
            if (m_SP < 2 || m_SP > MAX_STACK)
                break;
            const TypedValue& top = m_Stack[m_SP - 1];
            const TypedValue& second = m_Stack[m_SP - 2];
            CComplex r;
            switch (opcode) {
            case OPC_ADD: r = top.value + second.value; break;
            case OPC_SUB: r = second.value - top.value; break;
            case OPC_MUL: r = top.value * second.value; break;
            default: r = second.value / top.value; break;
            }
            const int type = top.type > second.type ? top.type : second.type;
            --m_SP;
            m_Stack[m_SP] = TypedValue{VAL_COMPLEX, CComplex(0.0, 0.0)};
            m_Stack[m_SP - 1] = TypedValue{type, r};
            ++m_PC;
            continue;
        }
        case OPC_PUSHCONST:
        case OPC_PUSHVAR: {
            if (m_PC + 1 >= MAX_CODE || m_SP < 0 || m_SP >= MAX_STACK)
                break;
            const int cell = m_Code[m_PC + 1];
            if (cell < 0 || cell >= MAX_OPERANDS)
                break;
            m_Stack[m_SP++] = m_Operands[cell];
            m_PC += 2;
            continue;
        }
        default:
            break;
        }
        // Only a malformed instruction gets here: end the run where it stands.
        m_PC = end;
        break;
    }
    return m_Stack[0].value;
}
