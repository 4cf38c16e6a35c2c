// Test-side byte building: replies and GETSYSINFO data parts, written by hand
// from the wire layout so that the decoders are checked against it.
#ifndef MF4410_TESTS_PROTOCOL_WIRE_BYTES_H
#define MF4410_TESTS_PROTOCOL_WIRE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/writer.h"

namespace mf4410::test {

class Bytes
{
public:
	Bytes &u8(std::uint8_t v)
	{
		data_.push_back(std::byte{v});
		return *this;
	}
	Bytes &u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
	Bytes &u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v)); }
	Bytes &text(std::string_view t)
	{
		for (char c : t)
			u8(static_cast<std::uint8_t>(c));
		return *this;
	}
	// `t` NUL-padded (or cut) to exactly `width` bytes.
	Bytes &fixed(std::string_view t, std::size_t width)
	{
		for (std::size_t i = 0; i < width; ++i)
			u8(i < t.size() ? static_cast<std::uint8_t>(t[i]) : 0);
		return *this;
	}
	Bytes &sep() { return u8(':'); }
	Bytes &append(std::span<const std::byte> more)
	{
		data_.insert(data_.end(), more.begin(), more.end());
		return *this;
	}

	const std::vector<std::byte> &data() const { return data_; }
	operator std::span<const std::byte>() const { return data_; }

private:
	std::vector<std::byte> data_;
};

// What `write(wire::Writer &)` writes, into a writer sized by counting as
// the exchange sizes its requests; empty when it wrote more the second time.
template <class Write>
std::vector<std::byte> Written(Write &&write)
{
	wire::Writer out(wire::CountBytes(write));
	write(out);
	if (!out.ok())
		return {};
	const std::span<const std::byte> payload = out.payload();
	return {payload.begin(), payload.end()};
}

struct TestParam {
	std::string name;
	std::uint16_t type = 0;
	bool writable = false;
	bool is_signed = false;
	std::int32_t minimum = 0;
	std::int32_t maximum = 0;
	std::uint16_t divide_flag = 0;
	std::uint16_t scale = 1;
	std::uint16_t unit = 0;
	std::int16_t exponent = 0;
	std::string on_state;  // type 1, up to 8 bytes
	std::string off_state; // type 1, up to 8 bytes
};

struct TestSlot {
	std::int16_t slot = 0;
	std::vector<std::uint16_t> board_params;
	std::vector<std::vector<std::uint16_t>> channel_params;
};

inline void AppendIndexList(Bytes &out, const std::vector<std::uint16_t> &list)
{
	out.u16(static_cast<std::uint16_t>(list.size())).sep();
	for (std::uint16_t index : list)
		out.u16(index);
	out.sep();
}

// The data part of a GETSYSINFO reply.
inline Bytes EncodeSysInfo(const std::vector<TestParam> &params, const std::vector<TestSlot> &slots)
{
	Bytes out;
	out.u16(static_cast<std::uint16_t>(params.size())).sep();
	for (const TestParam &p : params) {
		out.fixed(p.name, 10);
		out.u32(std::uint32_t{p.type} << 16 | (p.writable ? 0x8000u : 0u) | (p.is_signed ? 0x4000u : 0u));
		if (p.type == 1) {
			out.fixed(p.on_state, 8).fixed(p.off_state, 8).u16(0);
		} else {
			out.u32(static_cast<std::uint32_t>(p.minimum)).u32(static_cast<std::uint32_t>(p.maximum));
			out.u16(p.divide_flag).u16(p.scale).u16(p.unit).u16(static_cast<std::uint16_t>(p.exponent)).u16(0);
		}
	}
	out.sep().u16(static_cast<std::uint16_t>(slots.size())).sep();
	for (const TestSlot &s : slots)
		out.u16(static_cast<std::uint16_t>(s.slot));
	out.sep();
	for (const TestSlot &s : slots)
		out.u16(static_cast<std::uint16_t>(s.channel_params.size()));
	out.sep();
	for (const TestSlot &s : slots) {
		AppendIndexList(out, s.board_params);
		for (const auto &channel : s.channel_params)
			AppendIndexList(out, channel);
	}
	return out;
}

} // namespace mf4410::test

#endif // MF4410_TESTS_PROTOCOL_WIRE_BYTES_H
