// The escape test without the square root.
//
// sqrt is correctly rounded and therefore monotonic, so the set of squared
// moduli m with sqrt(m) > bound is everything from one smallest value t
// upwards. `m >= t` then decides exactly what `sqrt(m) > bound` decides, for
// every m including infinity and NaN. A plain `m > bound * bound` does not:
// for a bound of 2 it misses 4 + 1 ulp, whose root still rounds to 2.
#pragma once

// The smallest double t with sqrt(t) > bound: 0 for a negative bound (every
// number escapes, NaN never does), +infinity when only an infinite modulus
// exceeds the bound, and NaN for a NaN or infinite bound (nothing escapes).
double EscapeThreshold(double bound);
