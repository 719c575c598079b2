// Token classes shared by the constant reader (CComplexParser) and the
// formula scanner of CExpressionEngine. The numbers are part of the
// contract between the two and must not change.
#pragma once

enum {
    CL_EROARE = 0,        // a character that cannot start or continue a token
    CL_OP_PLUS = 1,       // "+"
    CL_OP_MINUS = 2,      // "-"
    CL_OP_MUL = 3,        // "*"
    CL_OP_DIV = 4,        // "/"
    CL_OP_ATRIBUIRE = 5,  // "="
    CL_DEL_PAR_DES = 6,   // "("
    CL_DEL_PAR_INC = 7,   // ")"
    CL_DEL_PVIRGULA = 8,  // ";"
    CL_CHAR = 9,          // one letter; only the constant reader makes it
    CL_INTREG = 10,       // integer literal
    CL_REAL = 11,         // real literal
    CL_STRING = 12,       // reserved, never produced
    CL_COMPLEX = 13,      // complex literal
    CL_IDENTIF = 14,      // a name
    CL_EOT = 15,          // the end marker "$"
};
