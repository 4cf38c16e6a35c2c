// The emulator driven with raw frames written out here, byte by byte, on
// addresses of 127.0.1.0/24.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "cratesim/emulator.hpp"

namespace {

using cratesim::Bytes;
using namespace std::chrono_literals;

// The loopback /24 from which each fixture's emulator takes its address; EmulatorStart shows that
// two emulators get distinct addresses in it, and that a range outside loopback or wider than /24
// is refused.
constexpr const char *kRange = "127.0.1.0/24";
// The password holds a colon and a space. The login test succeeds with it and refuses
// "LOGIN:operator:s3cret", so the emulator takes everything after the user's ':' as the password.
// RawClient::login spells out these same values, so the two must change together.
const cratesim::Credentials kCredentials{"operator", "s3cret:with colon"};

// Copies the characters as raw bytes and adds no terminator; embedded NULs survive only when the
// string_view was built with an explicit length, as the descriptor names are.
Bytes bytes(std::string_view text)
{
	return Bytes(text.begin(), text.end());
}

// Takes the left operand by value, extends it and returns it, so chains such as header +
// bytes(":") + key build new buffers and leave named ones untouched.
Bytes operator+(Bytes a, const Bytes &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// Big-endian 16-bit field: word(0x0312) gives {0x03, 0x12}. A negative value passes through as
// two's complement, so -2 becomes 0xFFFE.
Bytes word(std::uint16_t v)
{
	return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}
// Big-endian 32-bit field, high word first: dword(65537) gives {0, 1, 0, 1}.
Bytes dword(std::uint32_t v)
{
	return word(static_cast<std::uint16_t>(v >> 16)) + word(static_cast<std::uint16_t>(v));
}

// A bare TCP client: whole frames out, whole frames in, 5 s at most per read.
class RawClient
{
public:
	// The connect result is recorded, not asserted, so a test can check connected() itself. The
	// port is always cratesim::kPort; only the address varies.
	explicit RawClient(const std::string &address)
	{
		fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in where{};
		where.sin_family = AF_INET;
		where.sin_port = htons(cratesim::kPort);
		inet_pton(AF_INET, address.c_str(), &where.sin_addr);
		connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&where), sizeof where) == 0;
	}
	~RawClient() { ::close(fd_); }

	bool connected() const { return connected_; }

	// MSG_NOSIGNAL keeps a send to a peer that has already closed from raising SIGPIPE. An ASSERT
	// inside a void helper ends only this helper on a short send, not the calling test.
	void send_raw(const Bytes &data)
	{
		ASSERT_EQ(::send(fd_, data.data(), data.size(), MSG_NOSIGNAL), ssize_t(data.size()));
	}
	// A frame is a 4-byte big-endian length followed by the payload; an empty payload goes out as
	// four zero bytes.
	void send_frame(const Bytes &payload) { send_raw(dword(static_cast<std::uint32_t>(payload.size())) + payload); }

	// Up to `count` bytes, fewer when the peer closes; nullopt on time-out.
	std::optional<Bytes> read_bytes(std::size_t count, std::chrono::milliseconds timeout = 5000ms)
	{
		// The deadline is fixed once, so the whole read, across partial recvs, stays within
		// timeout. Each recv is capped at what is still missing, so bytes of a following frame
		// stay in the socket.
		Bytes got;
		const auto deadline = std::chrono::steady_clock::now() + timeout;
		while (got.size() < count) {
			const auto left =
			    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
			pollfd p{fd_, POLLIN, 0};
			// A time-out or a poll error gives nullopt. This is kept apart from a peer close,
			// which ends the loop with a short or empty vector.
			if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
				return std::nullopt;
			std::uint8_t buffer[4096];
			const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got.size()), 0);
			// recv returns 0 on an orderly close. Returning what arrived so far lets a caller
			// compare a truncated reply byte by byte, as the close_inside_reply case does.
			if (n <= 0)
				break;
			got.insert(got.end(), buffer, buffer + n);
		}
		return got;
	}

	// The payload of the next frame; nullopt on time-out or a closed connection.
	std::optional<Bytes> read_frame(std::chrono::milliseconds timeout = 5000ms)
	{
		// A header shorter than 4 bytes means the peer closed inside a frame; it is treated the
		// same as a time-out.
		const auto header = read_bytes(4, timeout);
		if (!header || header->size() != 4)
			return std::nullopt;
		// The length is decoded big-endian, mirroring dword: {0, 0, 0, 2} gives n = 2.
		const std::uint32_t n =
		    (std::uint32_t((*header)[0]) << 24) | ((*header)[1] << 16) | ((*header)[2] << 8) | (*header)[3];
		auto payload = read_bytes(n, timeout);
		if (!payload || payload->size() != n)
			return std::nullopt;
		return payload;
	}

	// True when the peer has closed the connection (within 5 s).
	bool closed_by_peer()
	{
		// An empty but present result means recv saw end of stream before any byte. A data byte or
		// a time-out both give false.
		const auto rest = read_bytes(1);
		return rest && rest->empty();
	}

	// One request, one reply, in lockstep. A reply left unread would be taken as the answer to the
	// next request.
	std::optional<Bytes> exchange(const Bytes &payload)
	{
		send_frame(payload);
		return read_frame();
	}

	// Logs in with `kCredentials` and returns the session key bytes.
	Bytes login()
	{
		// A successful reply is 16 bytes: "LOGIN:" (6) + status word 0 (2) + ":ok:" (4) + the 4
		// key bytes. The key is therefore the last four bytes; any other size gives an empty key,
		// which open_session flags.
		const auto reply = exchange(bytes("LOGIN:operator:s3cret:with colon"));
		if (!reply || reply->size() != 16)
			return {};
		return Bytes(reply->end() - 4, reply->end());
	}

private:
	// Stays -1 if socket() fails; the destructor closes whatever is stored here.
	int fd_ = -1;
	bool connected_ = false;
};

// A crate small enough to write its GETSYSINFO reply out by hand: a board in
// slot 2 of 3 slots, with a board parameter and two channels that share the
// "V0Set" descriptor; channel 1 also has "Pw".
cratesim::Crate small_crate()
{
	// V0Set is shared by both channels, so GETSYSINFO must list it once and let both channel lists
	// refer to its index.
	cratesim::ParamDesc v0set;
	v0set.name = "V0Set";
	v0set.writable = true;
	v0set.minimum = 0;
	v0set.maximum = 30000;
	v0set.divide = 1;
	v0set.scale = 10;
	v0set.unit = cratesim::Unit::volt;
	cratesim::ParamDesc pw;
	pw.name = "Pw";
	pw.type = cratesim::ParamType::on_off;
	pw.writable = true;
	pw.on_text = "OnOnOnOn"; // all 8 bytes used: no NUL on the wire
	pw.off_text = "Off";
	cratesim::ParamDesc temp;
	temp.name = "Temp";
	temp.is_signed = true;
	temp.minimum = -20;
	temp.maximum = 100;
	temp.unit = cratesim::Unit::celsius;
	// The unit and the exponent travel as words in the descriptor; this -3 goes out as
	// word(0xFFFD).
	temp.exponent = -3;

	// In GETSYSINFO, descriptor indices follow first appearance, board first: Temp is 0, V0Set 1,
	// Pw 2.
	cratesim::Board board;
	board.model = "R4810";
	board.description = "test board";
	board.serial = 777;
	board.firmware = 0x0312;
	board.params.params = {{temp, 25}};
	board.channels.resize(2);
	board.channels[0].name = "A";
	board.channels[0].params.params = {{v0set, 1000}};
	board.channels[1].name = "B";
	board.channels[1].params.params = {{v0set, 2000}, {pw, 0}};

	cratesim::Crate crate;
	// Three slots with only slot 2 filled. GETCRATEMAP reports the empty slots as ':' plus a 0
	// byte, and a SETCHPARAM on slot 1 is refused with 105.
	crate.slots.resize(3);
	crate.slots[2] = board;
	return crate;
}

class EmulatorTest : public ::testing::Test
{
protected:
	// The crate is built and the emulator started in the constructor, so every TEST_F gets a fresh
	// model and its own address.
	explicit EmulatorTest(cratesim::Crate crate = small_crate()) : crate_(std::move(crate), kCredentials)
	{
		crate_.start_in_range(kRange);
	}

	// A logged-in client and its request header for `command`.
	struct Session {
		// unique_ptr keeps the socket owned by exactly one Session when it is returned by value.
		std::unique_ptr<RawClient> client;
		Bytes key;
		// Every request after LOGIN starts with the name, ':' and the 4 raw key bytes. A key byte
		// may be ':' or 0, so status_of skips a fixed count of bytes instead of searching for the
		// next ':'.
		Bytes header(std::string_view command) const { return bytes(command) + bytes(":") + key; }
	};
	// EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed
	// login is reported here, and the test goes on with an empty key.
	Session open_session()
	{
		Session s{std::make_unique<RawClient>(crate_.address()), {}};
		EXPECT_TRUE(s.client->connected());
		s.key = s.client->login();
		EXPECT_EQ(s.key.size(), 4u);
		return s;
	}

	// Tests read and change the model behind the wire through crate() and edit(), to check that a
	// write landed or was refused.
	cratesim::Emulator crate_;
};

// The two status bytes of a reply to any command but LOGIN: behind the name,
// ':', the 4 key bytes and ':'.
Bytes status_of(const Bytes &reply)
{
	// The first ':' ends the command name. The 8 bytes after it are ':', four key bytes, ':' and
	// the two status bytes. A shorter reply, or one with no ':', gives an empty result, which the
	// callers' size checks catch.
	const auto name_end = std::find(reply.begin(), reply.end(), ':');
	if (reply.end() - name_end < 8)
		return {};
	return Bytes(name_end + 6, name_end + 8);
}

// The reply to a successful request without data.
Bytes ok_reply(const Bytes &header)
{
	// A success echoes the request header, then ':', status 0 and ":ok"; any data follows after
	// one more ':'.
	return header + bytes(":") + word(0) + bytes(":ok");
}

TEST_F(EmulatorTest, LoginChecksCredentialsAndHandsOutDistinctKeys)
{
	RawClient first(crate_.address());
	// The login is written out here, not done through login(), so that the whole 16-byte reply is
	// checked and not only the key.
	const auto reply = first.exchange(bytes("LOGIN:operator:s3cret:with colon"));
	ASSERT_TRUE(reply);
	ASSERT_EQ(reply->size(), 16u);
	EXPECT_EQ(Bytes(reply->begin(), reply->end() - 4), bytes("LOGIN:") + word(0) + bytes(":ok:"));
	const Bytes key1(reply->end() - 4, reply->end());

	RawClient second(crate_.address());
	const Bytes key2 = second.login();
	ASSERT_EQ(key2.size(), 4u);
	// The keys only have to differ; nothing here fixes how they are made.
	EXPECT_NE(key1, key2);

	// Each connection is served with its own key only.
	EXPECT_EQ(first.exchange(bytes("LOGOUT:") + key2),
	          bytes("LOGOUT:") + key2 + bytes(":") + word(103) + bytes(":Not logged in"));
	// The connection stays open after LOGOUT, so the next exchange on it still gets a reply.
	EXPECT_EQ(first.exchange(bytes("LOGOUT:") + key1), ok_reply(bytes("LOGOUT:") + key1));
	// After the logout the old key is refused.
	EXPECT_EQ(status_of(*first.exchange(bytes("GETCRATEMAP:") + key1)), word(103));

	// Each wrong form gets a fresh connection: no password, a user name differing only in case, a
	// missing password field, and no fields at all.
	for (const char *wrong : {"LOGIN:operator:s3cret", "LOGIN:Operator:s3cret:with colon", "LOGIN:operator", "LOGIN"}) {
		SCOPED_TRACE(wrong);
		RawClient third(crate_.address());
		const auto refused = third.exchange(bytes(wrong));
		ASSERT_TRUE(refused);
		ASSERT_GE(refused->size(), 9u);
		// A refusal still echoes "LOGIN:", then a nonzero status word, then ':' and a message,
		// hence more than 9 bytes.
		const std::string echo(refused->begin(), refused->begin() + 6);
		EXPECT_EQ(echo, "LOGIN:");
		EXPECT_NE(word(0), Bytes(refused->begin() + 6, refused->begin() + 8));
		EXPECT_GT(refused->size(), 9u) << "a refusal carries a message";
	}
}

TEST_F(EmulatorTest, SysInfoDescribesEveryDescriptorOnceAndEachSlotsLists)
{
	auto s = open_session();
	// GETSYSINFO takes an empty argument, so the request ends in ':'.
	const Bytes header = s.header("GETSYSINFO") + bytes(":");
	const auto reply = s.client->exchange(header);

	// A descriptor is a 10-byte NUL-padded name followed by fixed fields. The signed minimum -20
	// and the exponent -3 go out in two's complement, and the explicit length keeps the NULs in
	// the string.
	const Bytes temp = bytes(std::string("Temp\0\0\0\0\0\0", 10)) + dword(0x00004000) + dword(std::uint32_t(-20)) +
	                   dword(100) + word(0) + word(1) + word(4) + word(std::uint16_t(-3)) + word(0);
	const Bytes v0set = bytes(std::string("V0Set\0\0\0\0\0", 10)) + dword(0x00008000) + dword(0) + dword(30000) +
	                    word(1) + word(10) + word(2) + word(0) + word(0);
	// An on/off descriptor carries its two 8-byte texts where a numeric one has its range.
	// "OnOnOnOn" fills its field with no NUL, while "Off" is padded.
	const Bytes pw = bytes(std::string("Pw\0\0\0\0\0\0\0\0", 10)) + dword(0x00018000) + bytes("OnOnOnOn") +
	                 bytes(std::string("Off\0\0\0\0\0", 8)) + word(0);
	// After the status come the descriptor count and the descriptors, then the count of filled
	// slots (1). Each filled slot then gives its number, its channel count, the board's index list
	// and one index list per channel, each list led by its length.
	const Bytes expected = s.header("GETSYSINFO") + bytes(":") + word(0) + bytes(":ok:") +      //
	                       word(3) + bytes(":") + temp + v0set + pw + bytes(":") +              // descriptors
	                       word(1) + bytes(":") + word(2) + bytes(":") + word(2) + bytes(":") + // slot 2 of 2 channels
	                       word(1) + bytes(":") + word(0) + bytes(":") +                        // board: Temp
	                       word(1) + bytes(":") + word(1) + bytes(":") +                        // channel 0: V0Set
	                       word(2) + bytes(":") + word(1) + word(2) + bytes(":");               // channel 1: V0Set, Pw
	EXPECT_EQ(reply, expected);
}

TEST_F(EmulatorTest, ChannelValueWriteIsCheckedAndReadBack)
{
	auto s = open_session();
	// The SETCHPARAM argument is the slot word, the parameter name, the raw dword value, then a
	// counted list of channel words.
	const Bytes set = s.header("SETCHPARAM") + bytes(":") + word(2) + bytes(":V0Set:");
	// Channels 1 and 0 in that order, raw value 0x3A3A (two ':' bytes in the value).
	EXPECT_EQ(s.client->exchange(set + dword(0x3A3A) + bytes(":") + word(2) + bytes(":") + word(1) + word(0)),
	          ok_reply(s.header("SETCHPARAM")));
	// Channels 0 then 1 are asked for; the reply holds one dword per channel in request order,
	// both 0x3A3A since the write covered both.
	const Bytes get =
	    s.header("GETCHPARAM") + bytes(":") + word(2) + bytes(":V0Set:") + word(2) + bytes(":") + word(0) + word(1);
	EXPECT_EQ(s.client->exchange(get), ok_reply(s.header("GETCHPARAM")) + bytes(":") + dword(0x3A3A) + dword(0x3A3A));
	// The wire value reaches the model as the raw number, not scaled.
	EXPECT_EQ(crate_.crate().slots[2]->channels[1].params.find("V0Set")->value, 0x3A3Au);

	struct Refusal {
		const char *what;
		Bytes request;
		std::uint16_t status;
	};
	// Each case has its own status: 30001 exceeds the 30000 maximum; channel index 2 does not
	// exist; slot 1 is empty; channel 0 has no Pw; and a count of 3 is followed by only two words.
	const Refusal refusals[] = {
	    {"above maximum", set + dword(30001) + bytes(":") + word(1) + bytes(":") + word(0), 109},
	    {"channel 2 of 2", set + dword(5) + bytes(":") + word(2) + bytes(":") + word(0) + word(2), 106},
	    {"empty slot",
	     s.header("SETCHPARAM") + bytes(":") + word(1) + bytes(":V0Set:") + dword(5) + bytes(":") + word(1) +
	         bytes(":") + word(0),
	     105},
	    {"Pw only on channel 1",
	     s.header("SETCHPARAM") + bytes(":") + word(2) + bytes(":Pw:") + dword(1) + bytes(":") + word(2) + bytes(":") +
	         word(1) + word(0),
	     107},
	    {"count beyond the list", set + dword(5) + bytes(":") + word(3) + bytes(":") + word(0) + word(1), 102},
	};
	for (const auto &refusal : refusals) {
		SCOPED_TRACE(refusal.what);
		const auto reply = s.client->exchange(refusal.request);
		ASSERT_TRUE(reply);
		EXPECT_EQ(status_of(*reply), word(refusal.status));
	}
	// Nothing a refused write named has changed.
	const auto after = crate_.crate();
	// Channel 0 still holds the accepted 0x3A3A and channel 1's Pw is still 0, so the refused
	// writes left the channels they named unchanged.
	EXPECT_EQ(after.slots[2]->channels[0].params.find("V0Set")->value, 0x3A3Au);
	EXPECT_EQ(after.slots[2]->channels[1].params.find("Pw")->value, 0u);
}

TEST_F(EmulatorTest, MalformedRequestsGetAStatusAndTheConnectionGoesOn)
{
	auto s = open_session();
	// Cases: an empty payload, a lowercase name, no key, a short key, an unknown command, missing
	// fields, a count of 60000 with no words behind it, trailing data after an argument-less
	// command, SETCHNAME without its list, and 300 bytes with no ':'.
	const Bytes requests[] = {
	    {},
	    bytes("getcratemap:") + s.key,
	    bytes("GETCRATEMAP"),
	    bytes("GETCRATEMAP:\x01\x02"),
	    s.header("NOSUCHCMD"),
	    s.header("GETCHPARAM") + bytes(":") + word(2),
	    s.header("GETCHPARAM") + bytes(":") + word(2) + bytes(":V0Set:") + word(60000) + bytes(":"),
	    s.header("GETCRATEMAP") + bytes(":junk"),
	    s.header("SETCHNAME") + bytes(":") + word(2) + bytes(":name"),
	    bytes(std::string(300, 'A')),
	};
	for (const auto &request : requests) {
		SCOPED_TRACE(std::string(request.begin(), request.end()));
		const auto reply = s.client->exchange(request);
		ASSERT_TRUE(reply);
		// Whatever the echo, the status follows it and is not 0, and a message follows the status.
		EXPECT_EQ(status_of(*reply).size(), 2u);
		EXPECT_NE(status_of(*reply), word(0));
		// The offset counts ':', 4 key bytes, ':', 2 status bytes and ':' after the name (8
		// bytes). The reply must run past that, so at least one message byte exists.
		EXPECT_GT(reply->size(),
		          static_cast<std::size_t>(std::find(reply->begin(), reply->end(), ':') - reply->begin()) + 9);
	}
	// A name holding ':' is still found by the counted channel list behind it.
	EXPECT_EQ(s.client->exchange(s.header("SETCHNAME") + bytes(":") + word(2) + bytes(":a:b:") + word(1) + bytes(":") +
	                             word(1)),
	          ok_reply(s.header("SETCHNAME")));
	// The name "a:b" holds a ':', yet the count and channel word at the end were found as the
	// list. The name therefore ends where the list behind it begins, not at its first ':'.
	EXPECT_EQ(crate_.crate().slots[2]->channels[1].name, "a:b");

	// A client that leaves inside a frame harms no one else.
	{
		// The header promises 40 bytes, but only 2 follow before the destructor closes the socket.
		RawClient leaving(crate_.address());
		leaving.send_raw({0, 0, 0, 40, 'G', 'E'});
	}
	{
		RawClient oversized(crate_.address());
		// With a length of 0x7FFFFFFF the emulator closes this connection rather than waiting for
		// the payload. The LOGOUT below shows that the first session is still served.
		oversized.send_raw({0x7F, 0xFF, 0xFF, 0xFF});
		EXPECT_TRUE(oversized.closed_by_peer());
	}
	EXPECT_EQ(s.client->exchange(s.header("LOGOUT")), ok_reply(s.header("LOGOUT")));
}

TEST_F(EmulatorTest, SurvivesRandomArgumentsToEveryCommand)
{
	auto s = open_session();
	// Every listed command gets random arguments. KILL_2 comes without KILL_1 right before it
	// except by chance.
	const char *commands[] = {"GETSYSINFO", "TSTBDPRES",    "GETCRATEMAP", "GETSYSCOMP", "GETCHNAME",    "SETCHNAME",
	                          "GETCHPARAM", "SETCHPARAM",   "GETBDPARAM",  "GETACTLOG",  "SETSYSNAME",   "SETGENCFG",
	                          "SETIPADDR",  "SETKBUSCRNUM", "GETGRPCOMP",  "ADDCHTOGRP", "REMCHFROMGRP", "KILL_2"};
	// The fixed seed makes the 720 requests (40 rounds × 18 commands) the same on every run, so a
	// failure reproduces.
	std::mt19937 random(2527);
	std::uniform_int_distribution<int> length(0, 24);
	// Bytes that tend to form fields: separators, small numbers, letters.
	const Bytes alphabet{':', 0, 1, 2, 0xFF, 'V', '0', 'S', 'e', 't', 'P', 'w'};
	std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
	for (int round = 0; round < 40; ++round) {
		for (const char *command : commands) {
			Bytes request = s.header(command) + bytes(":");
			for (int i = length(random); i > 0; --i)
				request.push_back(alphabet[pick(random)]);
			const auto reply = s.client->exchange(request);
			// Only that a framed reply with a status arrives is checked; the status value may be
			// anything.
			ASSERT_TRUE(reply) << command << " round " << round;
			ASSERT_EQ(status_of(*reply).size(), 2u);
		}
	}
	EXPECT_EQ(s.client->exchange(s.header("LOGOUT")), ok_reply(s.header("LOGOUT")));
}

// One parameterised case: the fault to install, which of four outcomes the client should see, and
// the bytes to compare. For reply, an empty expected stands for the normal answer.
struct FaultCase {
	const char *name;
	cratesim::Fault fault;
	// What the client sees: the reply frame's payload, nothing, or a closed connection.
	enum class Sees { reply, silence, closed, raw } sees;
	Bytes expected; // the payload for `reply`, the bytes for `raw`
};

// gtest prints the parameter through this, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const FaultCase &c, std::ostream *os)
{
	*os << c.name;
}

// Uses the default small_crate, so slot 2 holds the R4810 that TSTBDPRES describes.
class EmulatorFaultTest : public EmulatorTest, public ::testing::WithParamInterface<FaultCase>
{};

TEST_P(EmulatorFaultTest, AppliesToItsCommandOnceThenTheCrateAnswersNormally)
{
	auto s = open_session();
	// The fault is added before the request log is cleared, so the log holds just the three
	// requests sent below.
	crate_.add_fault(GetParam().fault);
	crate_.clear_requests();
	// Another command is not touched by the fault.
	EXPECT_EQ(s.client->exchange(s.header("LOGOUT")), ok_reply(s.header("LOGOUT")));
	// The logout ended the old key, so a fresh login is needed, and the headers built below use
	// the new key.
	s.key = s.client->login();

	// TSTBDPRES on slot 2. Its normal answer after ":ok" is the board's model, its description,
	// the serial word and the firmware word.
	const Bytes request = s.header("TSTBDPRES") + bytes(":") + word(2);
	const Bytes normal =
	    ok_reply(s.header("TSTBDPRES")) + bytes(":R4810:test board:") + word(777) + bytes(":") + word(0x0312);
	const auto started = std::chrono::steady_clock::now();
	s.client->send_frame(request);
	switch (GetParam().sees) {
	case FaultCase::Sees::reply:
		// A reply fault's expected bytes replace everything after the echoed header. An empty
		// expected, as for Delay, means the normal answer.
		EXPECT_EQ(s.client->read_frame(),
		          GetParam().expected.empty() ? normal : s.header("TSTBDPRES") + GetParam().expected);
		break;
	// No byte within 300 ms counts as silence; the short wait is enough since no frame is coming.
	case FaultCase::Sees::silence: EXPECT_EQ(s.client->read_bytes(1, 300ms), std::nullopt); break;
	// Raw bytes are read exactly as sent, with no framing done by the client.
	case FaultCase::Sees::raw: EXPECT_EQ(s.client->read_bytes(GetParam().expected.size()), GetParam().expected); break;
	case FaultCase::Sees::closed: {
		// Read to the close: nothing, or the length and the first half of the payload.
		const auto rest = s.client->read_bytes(1000);
		ASSERT_TRUE(rest);
		const Bytes whole = cratesim::frame(normal);
		const bool inside = GetParam().fault.action == cratesim::FaultAction::close_inside_reply;
		// A close before the reply leaves nothing. A close inside it leaves the 4-byte length and
		// the first half of the payload, rounded down: a 41-byte payload gives 4 + 20 = 24 bytes.
		const std::size_t cut = inside ? 4 + normal.size() / 2 : 0;
		EXPECT_EQ(*rest, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
		break;
	}
	}
	// This holds for every case; the delay is 0 except for Delay's 200 ms.
	EXPECT_GE(std::chrono::steady_clock::now() - started, GetParam().fault.delay);
	// The request was recorded whatever became of it.
	const auto seen = crate_.requests();
	// LOGOUT, LOGIN and this TSTBDPRES, in that order.
	ASSERT_EQ(seen.size(), 3u);
	EXPECT_EQ(seen[2], request);

	// After a close there is no connection left to retry on.
	if (GetParam().sees == FaultCase::Sees::closed)
		return;
	// The fault was used up: the same request now gets the normal answer.
	const auto again = s.client->exchange(request);
	// The same request with the same key now gets the normal answer, so the fault was applied
	// once.
	EXPECT_EQ(again, normal);
}

// Builds the cases that need only an action and an optional delay; every one targets TSTBDPRES.
cratesim::Fault fault(cratesim::FaultAction action, std::chrono::milliseconds delay = 0ms)
{
	return cratesim::fault_on("TSTBDPRES", action, delay);
}

// Status -2 reaches the wire as word 0xFFFE. The Data case shows its data bytes "X:" placed after
// ":fine:" as given.
INSTANTIATE_TEST_SUITE_P(
    Actions, EmulatorFaultTest,
    ::testing::Values(
        FaultCase{"Delay", fault(cratesim::FaultAction::delay, 200ms), FaultCase::Sees::reply, {}},
        FaultCase{"Status", cratesim::reply_with("TSTBDPRES", -2, "Board busy"), FaultCase::Sees::reply,
                  bytes(":") + word(0xFFFE) + bytes(":Board busy")},
        FaultCase{"Data", cratesim::reply_with("TSTBDPRES", 0, "fine", Bytes{'X', ':'}), FaultCase::Sees::reply,
                  bytes(":") + word(0) + bytes(":fine:X:")},
        FaultCase{"Bytes",
                  cratesim::send_bytes("TSTBDPRES", {0, 0, 0, 2, 'h', 'i'}),
                  FaultCase::Sees::raw,
                  {0, 0, 0, 2, 'h', 'i'}},
        FaultCase{"NoReply", fault(cratesim::FaultAction::no_reply), FaultCase::Sees::silence, {}},
        FaultCase{"CloseBefore", fault(cratesim::FaultAction::close_before_reply), FaultCase::Sees::closed, {}},
        FaultCase{"CloseInside", fault(cratesim::FaultAction::close_inside_reply), FaultCase::Sees::closed, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EmulatorTest, BoardsComeAndGoWhileConnected)
{
	auto s = open_session();
	// GETCRATEMAP takes no argument, so the header alone is the request.
	const Bytes map_request = s.header("GETCRATEMAP");
	const Bytes identity = bytes("R4810:test board:") + word(777) + bytes(":") + word(0x0312);
	// After the slot count, each slot is led by ':'. An empty slot is then a single 0 byte; a
	// filled one is model ':' description ':' serial word ':' firmware word.
	const Bytes two_empty_slots{':', 0, ':', 0, ':'};
	EXPECT_EQ(s.client->exchange(map_request),
	          ok_reply(map_request) + bytes(":") + word(3) + two_empty_slots + identity);

	// The model changes while the session is open, and the next GETCRATEMAP reflects it without a
	// reconnect.
	crate_.remove_board(2);
	crate_.insert_board(0, cratesim::make_board("R4620E"));
	const auto reply = s.client->exchange(map_request);
	ASSERT_TRUE(reply);
	const Bytes head = ok_reply(map_request) + bytes(":") + word(3) + bytes(":R4620E:");
	ASSERT_GT(reply->size(), head.size());
	EXPECT_EQ(Bytes(reply->begin(), reply->begin() + static_cast<std::ptrdiff_t>(head.size())), head);
	// Slots 1 and 2 are now empty and end the reply. The new board's description in between is not
	// fixed here.
	EXPECT_EQ(Bytes(reply->end() - 4, reply->end()), (Bytes{':', 0, ':', 0}));

	// The composition follows: one board word per slot, the channel count in its low half.
	const Bytes one_crate{1, ':'};
	// Only slot 0 holds a board, so only its word is nonzero; the empty slots give 0.
	EXPECT_EQ(s.client->exchange(s.header("GETSYSCOMP")), ok_reply(s.header("GETSYSCOMP")) + bytes(":") + one_crate +
	                                                          word(3) + bytes(":") + dword(9) + dword(0) + dword(0));
	// Slot 3 lies past the three slots; insert_board throws instead of growing the crate.
	EXPECT_THROW(crate_.insert_board(3, cratesim::make_board("R4311")), std::out_of_range);
}

TEST_F(EmulatorTest, SystemPropertiesReadAndWriteInTheirWireForms)
{
	// The model is edited before login, so the session sees the new values from its first request.
	crate_.edit([](cratesim::Crate &c) {
		c.mainframe.symbolic_name = "Lab crate";
		c.mainframe.front_panel_in = 0x0141;
		// The -1 element goes out as the byte 0xFF, as GETHVPSM shows.
		c.mainframe.hv_power_supply_state = {1, -1, 3, 4, 5};
		c.mainframe.fans = {{1, 2500}, {0, 0}};
		// The clock frequency travels as one signed byte: -3 is sent as 0xFD.
		c.mainframe.clock_frequency = -3;
		c.mainframe.ip_address = "127.0.0.9";
	});
	auto s = open_session();
	// GETSYSNAME puts the model and a ',' before the symbolic name. GETSWREL and GETKBUSCRNUM
	// answer with values not edited here.
	const struct {
		const char *command;
		Bytes data;
	} gets[] = {
	    {"GETSYSNAME", bytes("Mf4410,Lab crate")},
	    {"GETSWREL", bytes("2.05")},
	    {"GETFPIN", word(0x0141)},
	    {"GETHVPSM", {1, 0xFF, 3, 4, 5}},
	    {"GETFANSTAT", Bytes{1} + word(2500) + Bytes{0} + word(0)},
	    {"GETCLKFREQ", {0xFD}},
	    {"GETIPADDR", bytes("127.0.0.9")},
	    {"GETKBUSCRNUM", word(0)},
	};
	for (const auto &get : gets) {
		SCOPED_TRACE(get.command);
		EXPECT_EQ(s.client->exchange(s.header(get.command)), ok_reply(s.header(get.command)) + bytes(":") + get.data);
	}

	// Each set is checked by reading it back. For SETGENCFG and SETRSFLAGCFG the argument is two
	// bytes around ':', and the get returns only the byte after it.
	const struct {
		const char *set;
		Bytes argument;
		const char *get;
		Bytes data;
	} sets[] = {
	    {"SETGENCFG", {1, ':', 2}, "GETGENCFG", {2}},
	    {"SETRSFLAGCFG", {0, ':', 0xFF}, "GETRSFLAGCFG", {0xFF}},
	    {"SETKBUSCRNUM", word(5), "GETKBUSCRNUM", word(5)},
	    {"SETSYSNAME", bytes("Hall B rack 2"), "GETSYSNAME", bytes("Mf4410,Hall B rack 2")},
	    {"SETIPGWY", bytes("127.0.0.254"), "GETIPGWY", bytes("127.0.0.254")},
	    {"SETRS232PARAM", bytes("19200,8,N,1"), "GETRS232PARAM", bytes("19200,8,N,1")},
	};
	for (const auto &set : sets) {
		SCOPED_TRACE(set.set);
		EXPECT_EQ(s.client->exchange(s.header(set.set) + bytes(":") + set.argument), ok_reply(s.header(set.set)));
		EXPECT_EQ(s.client->exchange(s.header(set.get)), ok_reply(s.header(set.get)) + bytes(":") + set.data);
	}

	// Values the crate cannot keep are refused and change nothing.
	for (const Bytes &bad :
	     {s.header("SETIPADDR") + bytes(":not.an.address"), s.header("SETSYSNAME") + bytes(":a,b"),
	      s.header("SETGENCFG") + bytes(":") + Bytes{1}, s.header("SETKBUSCRNUM") + bytes(":") + Bytes{5}}) {
		SCOPED_TRACE(std::string(bad.begin(), bad.end()));
		const auto reply = s.client->exchange(bad);
		ASSERT_TRUE(reply);
		ASSERT_GT(reply->size(), 19u);
		EXPECT_NE(status_of(*reply), word(0));
	}
	// These are the values of the accepted sets, so each refused set left its field as it was.
	const auto after = crate_.crate().mainframe;
	EXPECT_EQ(after.ip_address, "127.0.0.9");
	EXPECT_EQ(after.symbolic_name, "Hall B rack 2");
	EXPECT_EQ(after.general_signal_config, 2);
	EXPECT_EQ(after.kbus_crate_number, 5);

	// The active sessions: one line per logged-in connection.
	RawClient other(crate_.address());
	// A second logged-in connection, so GETACTLOG must list two sessions.
	other.login();
	const auto sessions = s.client->exchange(s.header("GETACTLOG"));
	ASSERT_TRUE(sessions);
	const Bytes head =
	    ok_reply(s.header("GETACTLOG")) + bytes(":") + word(2) + bytes(":1:operator:127.0.0.1:TCP/IP since ");
	ASSERT_GT(sessions->size(), head.size());
	EXPECT_EQ(Bytes(sessions->begin(), sessions->begin() + static_cast<std::ptrdiff_t>(head.size())), head);
	// The time after "since" varies, so only the head and the count of '\n'-ended lines are
	// compared.
	EXPECT_EQ(std::count(sessions->begin(), sessions->end(), '\n'), 2);
}

TEST_F(EmulatorTest, TwoStepCommandsRunOnlyRightAfterTheirFirstStep)
{
	// The channel is powered and given a status parameter with three flags set, so KILL and
	// CLRALARM have visible effects.
	crate_.edit([](cratesim::Crate &c) {
		auto &channel = c.slots[2]->channels[1];
		channel.params.find("Pw")->value = 1;
		cratesim::ParamDesc status;
		status.name = "Status";
		status.type = cratesim::ParamType::channel_status;
		channel.params.params.push_back({status, cratesim::channel_status::on |
		                                             cratesim::channel_status::internal_trip |
		                                             cratesim::channel_status::unplugged});
	});
	auto s = open_session();
	// A second step without its first gets 110. A KILL_1 followed by an unrelated GETSYSCOMP loses
	// the pairing, so KILL_2 is refused again.
	EXPECT_EQ(status_of(*s.client->exchange(s.header("KILL_2"))), word(110));
	EXPECT_EQ(status_of(*s.client->exchange(s.header("CLRALARM_2"))), word(110));
	EXPECT_EQ(status_of(*s.client->exchange(s.header("KILL_1"))), word(0));
	EXPECT_EQ(status_of(*s.client->exchange(s.header("GETSYSCOMP"))), word(0));
	EXPECT_EQ(status_of(*s.client->exchange(s.header("KILL_2"))), word(110)) << "another command came between";
	// Pw is still 1: none of the refused KILL_2 requests turned the channel off.
	EXPECT_EQ(crate_.crate().slots[2]->channels[1].params.find("Pw")->value, 1u);

	// CLRALARM_1 directly followed by CLRALARM_2 clears internal_trip and keeps on and unplugged.
	EXPECT_EQ(s.client->exchange(s.header("CLRALARM_1")), ok_reply(s.header("CLRALARM_1")));
	EXPECT_EQ(s.client->exchange(s.header("CLRALARM_2")), ok_reply(s.header("CLRALARM_2")));
	EXPECT_EQ(crate_.crate().slots[2]->channels[1].params.find("Status")->value,
	          cratesim::channel_status::on | cratesim::channel_status::unplugged);
	EXPECT_EQ(s.client->exchange(s.header("KILL_1")), ok_reply(s.header("KILL_1")));
	EXPECT_EQ(s.client->exchange(s.header("KILL_2")), ok_reply(s.header("KILL_2")));
	// KILL_1 directly followed by KILL_2 sets Pw to 0.
	EXPECT_EQ(crate_.crate().slots[2]->channels[1].params.find("Pw")->value, 0u);
}

TEST_F(EmulatorTest, GroupsKeepTheirMemberWords)
{
	auto s = open_session();
	// A group with no members reads as count 0 followed by ':', not as an error.
	const Bytes empty = ok_reply(s.header("GETGRPCOMP")) + bytes(":") + word(0) + bytes(":");
	EXPECT_EQ(s.client->exchange(s.header("GETGRPCOMP") + bytes(":") + word(3)), empty);
	// A counted list of member dwords, returned exactly as given and in the order added.
	const Bytes members = word(2) + bytes(":") + dword(65537) + dword(2);
	EXPECT_EQ(s.client->exchange(s.header("ADDCHTOGRP") + bytes(":") + word(3) + bytes(":") + members),
	          ok_reply(s.header("ADDCHTOGRP")));
	EXPECT_EQ(s.client->exchange(s.header("GETGRPCOMP") + bytes(":") + word(3)),
	          ok_reply(s.header("GETGRPCOMP")) + bytes(":") + members);
	// A member is removed by naming the same dword; the remaining list keeps its order.
	EXPECT_EQ(s.client->exchange(s.header("REMCHFROMGRP") + bytes(":") + word(3) + bytes(":") + word(1) + bytes(":") +
	                             dword(65537)),
	          ok_reply(s.header("REMCHFROMGRP")));
	EXPECT_EQ(s.client->exchange(s.header("GETGRPCOMP") + bytes(":") + word(3)),
	          ok_reply(s.header("GETGRPCOMP")) + bytes(":") + word(1) + bytes(":") + dword(2));
}

TEST(EmulatorStart, TakesTheNextFreeAddressOfItsRangeAndOnlyLoopback)
{
	// Both emulators use builtin_crate(), since only their addresses matter here.
	cratesim::Emulator first(cratesim::builtin_crate(), kCredentials);
	cratesim::Emulator second(cratesim::builtin_crate(), kCredentials);
	// The second emulator skips the address the first one holds.
	first.start_in_range(kRange);
	second.start_in_range(kRange);
	EXPECT_NE(first.address(), second.address());
	EXPECT_EQ(second.address().rfind("127.0.1.", 0), 0u);
	cratesim::Emulator third(cratesim::builtin_crate(), kCredentials);
	// Binding a held address throws system_error. A non-loopback address or range, or a range
	// wider than /24, throws invalid_argument.
	EXPECT_THROW(third.start(first.address()), std::system_error);
	EXPECT_THROW(third.start("192.168.1.10"), std::invalid_argument);
	EXPECT_THROW(third.start_in_range("10.0.0.0/24"), std::invalid_argument);
	EXPECT_THROW(third.start_in_range("127.0.1.0/16"), std::invalid_argument);

	// Stopping frees the address; a stopped emulator can start again.
	const std::string taken = first.address();
	// Stopping frees the address, so third can bind it and a client can connect.
	first.stop();
	third.start(taken);
	EXPECT_TRUE(RawClient(taken).connected());
}

// The simulation on the test's clock: the same seed and steps give the same
// values, and nothing moves between steps.
TEST(EmulatorTestClock, SimulatedValuesRepeatWithTheSameSeedAndSteps)
{
	struct Reading {
		double vmon = 0;
		double temp = 0;
	};
	// Each run builds its own emulator, so the two runs share nothing but the seed.
	const auto run = [](std::uint32_t seed) {
		cratesim::Emulator crate(cratesim::builtin_crate(), kCredentials);
		crate.edit([](cratesim::Crate &model) {
			cratesim::Channel &channel = model.slots[0]->channels[0];
			// V0Set is set through its scaled value 100.0 and Pw is on, so VMon has a nonzero
			// target.
			channel.params.find("V0Set")->set_scaled(100.0);
			channel.params.find("Pw")->value = 1;
		});
		// Both are called after edit and before the first read, so every reading comes from the
		// seeded simulation on the test clock.
		crate.make_repeatable(seed);
		crate.use_test_clock();
		const auto read = [&crate] {
			const cratesim::Crate model = crate.crate();
			return Reading{model.slots[0]->channels[0].params.find("VMon")->scaled(),
			               model.slots[0]->params.find("Temp")->scaled()};
		};
		const Reading before = read();
		std::this_thread::sleep_for(50ms); // wall time alone moves nothing
		EXPECT_EQ(read().vmon, before.vmon);
		// Ten steps of 100 ms move simulated time by one second.
		for (int step = 0; step < 10; ++step)
			crate.advance_simulation(100ms);
		return read();
	};
	const Reading first = run(7);
	const Reading second = run(7);
	// A VMon above zero shows that the steps did move the simulation.
	EXPECT_GT(first.vmon, 0.0);
	// Exact double equality is intended: the same seed and steps must give identical values.
	EXPECT_EQ(first.vmon, second.vmon);
	EXPECT_EQ(first.temp, second.temp);
}

} // namespace
