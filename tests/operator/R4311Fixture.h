// What the R4311 tests share: the emulated crate on the tests' loopback
// range, the real control connected to it, and the channel reads that the
// crate received, decoded from its request log.
#ifndef VOLTARYX_TESTS_OPERATOR_R4311FIXTURE_H
#define VOLTARYX_TESTS_OPERATOR_R4311FIXTURE_H

#include "forms/PowerSupply.h"

#include <cratesim/emulator.hpp>

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace r4311test {

inline constexpr char kUser[] = "physicist";
inline constexpr char kPassword[] = "r4311-test";
inline constexpr char kRange[] = "127.0.24.0/24";
// The built-in crate's R4311.
inline constexpr std::int16_t kSlot = 1;

// One request of the crate log: its command and, for a channel read or
// write, the slot, the parameter and the channels.
struct Request {
	std::string command;
	int slot = -1;
	QString parameter;
	std::vector<int> channels;
};

// Decodes a request payload as the crate received it.
Request decode(const cratesim::Bytes &payload);

class Crate
{
public:
	// Starts `crate` on the tests' range and connects the control to it.
	explicit Crate(cratesim::Crate crate);
	~Crate();

	cratesim::Emulator &emulator() { return *emulator_; }
	voltaryx::forms::PowerSupply &h() { return h_; }

	// The requests received since the last clear, decoded.
	std::vector<Request> requests() const;
	// The channels of the GETCHPARAM requests for `parameter`, in order.
	std::vector<int> channelReads(const QString &parameter) const;
	// Whether any request wrote a channel or board parameter, or a name.
	bool anyWrite() const;
	void clear() { emulator_->clear_requests(); }

private:
	std::unique_ptr<cratesim::Emulator> emulator_;
	voltaryx::forms::PowerSupply h_;
};

// Registers the control module in a temporary XDG_CONFIG_HOME; false on failure.
bool registerControl();

// Makes a window of the program other than the ones under test the active
// one (a plain window kept for the whole run); false if it did not become active.
bool activateAnotherWindow();

// Deletes every loaded window but the one activateAnotherWindow() uses.
void closeAllWindows();

// Saves a picture of `window` as <name>.png into $VOLTARYX_SCREENSHOTS, when set.
void screenshot(QWidget *window, const char *name);

} // namespace r4311test

#endif
