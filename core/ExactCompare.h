#pragma once

// Floating-point equality that is meant to be exact: a value compared with the very value it was
// set from (a flag kept as a number, a zero that means "none", a time stored this frame), or a
// tie that the arithmetic produces exactly (a fraction of exactly one half). Every such test goes
// through here, so the compiler's float-equality warning keeps pointing at the comparisons that
// would need a tolerance.
namespace vd
{
template <typename T>
constexpr bool exactlyEqual (T a, T b) noexcept
{
#if defined(__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
    return a == b;
#if defined(__GNUC__)
 #pragma GCC diagnostic pop
#endif
}
} // namespace vd
