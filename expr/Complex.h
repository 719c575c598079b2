// CComplex: the complex value every part of the program computes with.
//
// The arithmetic is written out in one fixed order on plain doubles, so a
// picture is reproducible to the last bit on every build. Division by zero
// (or by a value whose squared modulus is not a number) is not an error: it
// yields 0 + 0i, which keeps the fractal loops free of special cases.
#pragma once

class CComplex {
public:
    double re;
    double im;

    constexpr CComplex() : re(0.0), im(0.0) {}
    constexpr CComplex(double real, double imag) : re(real), im(imag) {}
    constexpr CComplex(const CComplex&) = default;
    virtual ~CComplex() = default;

    CComplex& operator=(const CComplex&) = default;
    CComplex& operator=(double x)
    {
        re = x;
        im = 0.0;
        return *this;
    }

    // sqrt(re*re + im*im) without scaling: overflow to infinity is wanted,
    // because an infinite modulus is what makes a point escape.
    double Modulus() const;
};

inline CComplex operator+(const CComplex& a, const CComplex& b)
{
    return CComplex(a.re + b.re, a.im + b.im);
}

inline CComplex operator-(const CComplex& a, const CComplex& b)
{
    return CComplex(a.re - b.re, a.im - b.im);
}

inline CComplex operator*(const CComplex& a, const CComplex& b)
{
    return CComplex(a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im);
}

inline CComplex operator/(const CComplex& a, const CComplex& b)
{
    const double d = b.re * b.re + b.im * b.im;
    // d != d catches NaN without <cmath>; both cases give 0 + 0i by design.
    if (d == 0.0 || d != d)
        return CComplex(0.0, 0.0);
    return CComplex((a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d);
}
