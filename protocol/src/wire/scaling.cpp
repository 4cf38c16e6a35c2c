/*
 * Converts between raw 32-bit crate values and floats by a per-parameter scale, dividing or
 * multiplying by the divide flag. TruncateToInt32 saturates the way back.
 */
#include "wire/scaling.h"

#include <cmath>
#include <limits>

namespace mf4410::wire {

float RawToValue(const ParamDesc &desc, std::uint32_t raw) noexcept
{
	if (desc.divide_flag != 0) {
		if (desc.scale == 0) {
			return raw == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
		}
		// E.g. raw 1500 with scale 1000 gives 1.5.
		return static_cast<float>(static_cast<double>(raw) / desc.scale);
	}
	return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(raw)) * desc.scale);
}

std::int32_t ValueToRaw(const ParamDesc &desc, float value) noexcept
{
	const double v = value;
	double scaled;
	if (desc.divide_flag != 0) {
		scaled = v * desc.scale;
	} else if (desc.scale == 0) {
		scaled = std::isnan(v) || v == 0.0 ? 0.0 : std::copysign(std::numeric_limits<double>::infinity(), v);
	} else {
		scaled = v / desc.scale;
	}
	// Adding 0.5 and truncating rounds non-negative results to the nearest integer: e.g. 1.26 with
	// scale 10 under the divide flag gives 12.6 + 0.5 = 13.1, so 13. A negative result, e.g.
	// -12.6, gives -12.1 and so -12.
	return TruncateToInt32(scaled + 0.5);
}

std::int32_t TruncateToInt32(double value) noexcept
{
	// Anything strictly between these bounds truncates into range; e.g. -2147483648.5 becomes
	// INT32_MIN.
	constexpr double kAboveMax = 2147483648.0;  // 2^31
	constexpr double kBelowMin = -2147483649.0; // -2^31 - 1
	if (std::isnan(value))
		return 0;
	if (value >= kAboveMax)
		return std::numeric_limits<std::int32_t>::max();
	if (value <= kBelowMin)
		return std::numeric_limits<std::int32_t>::min();
	return static_cast<std::int32_t>(value);
}

} // namespace mf4410::wire
