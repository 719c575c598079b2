/*
 * Computes a complex value's modulus directly: 3 + 4i gives 5.
 */
#include "expr/Complex.h"

#include <cmath>

double CComplex::Modulus() const
{
    return std::sqrt(re * re + im * im);
}
