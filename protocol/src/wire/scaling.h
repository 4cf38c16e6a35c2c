// Conversion between the crate's raw 32-bit values and the caller's floats.
#ifndef MF4410_PROTOCOL_SRC_WIRE_SCALING_H
#define MF4410_PROTOCOL_SRC_WIRE_SCALING_H

#include <cstdint>

#include "wire/sys_info.h"

namespace mf4410::wire {

// Raw crate value to the caller's float, for a numeric parameter.  Divide flag
// set: the raw value as unsigned 32-bit divided by the scale; a scale of 0
// gives +infinity (NaN for a raw 0) instead of trapping.  Divide flag clear:
// the raw value as signed 32-bit multiplied by the scale.  Computed in double
// precision and rounded to float once.
float RawToValue(const ParamDesc &desc, std::uint32_t raw) noexcept;

// The caller's float to the raw crate value, for a numeric parameter: value
// times the scale (divide flag set) or value divided by the scale (clear),
// plus 0.5, truncated toward zero, in double precision.  A result outside the
// signed 32-bit range saturates to INT32_MIN or INT32_MAX (so does a division
// by a scale of 0, by the sign of the value); NaN gives 0.
std::int32_t ValueToRaw(const ParamDesc &desc, float value) noexcept;

// Truncates toward zero, saturating at the signed 32-bit limits; NaN gives 0.
std::int32_t TruncateToInt32(double value) noexcept;

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_SCALING_H
