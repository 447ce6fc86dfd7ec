// Small arithmetic helpers shared by the tracer's stages.
#pragma once

#include "Core.h"

#include <atomic>
#include <cmath>
#include <cstdint>

// a mod n in 0 … n − 1, also for negative a (n > 0).
inline int64_t tracerMod(int64_t a, int64_t n)
{
    int64_t r = a % n;
    return r < 0 ? r + n : r;
}

// a / b rounded toward minus infinity (b ≠ 0).
inline int64_t tracerFloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

template <typename T> inline int tracerSign(T v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// True when t lies in the cyclic range from s up to, but excluding, u.
inline bool tracerCyclic(int64_t s, int64_t t, int64_t u)
{
    return s <= u ? (s <= t && t < u) : (s <= t || t < u);
}

// A point of double coordinates.
struct OutlineDPoint {
    double x = 0;
    double y = 0;
};

inline OutlineDPoint operator-(OutlineDPoint a, OutlineDPoint b)
{
    return {a.x - b.x, a.y - b.y};
}

inline double crossProduct(OutlineDPoint u, OutlineDPoint v)
{
    return u.x * v.y - u.y * v.x;
}

inline double dotProduct(OutlineDPoint u, OutlineDPoint v)
{
    return u.x * v.x + u.y * v.y;
}

inline double pointLength(OutlineDPoint u)
{
    return std::sqrt(u.x * u.x + u.y * u.y);
}

// a + f·(b − a), per coordinate.
inline OutlineDPoint pointBetween(OutlineDPoint a, OutlineDPoint b, double f)
{
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}
