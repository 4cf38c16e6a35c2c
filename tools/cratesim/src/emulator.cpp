/*
 * Runs a crate emulator on a loopback address. One thread accepts clients, and each client gets
 * its own thread, which reads length-framed requests, records them and answers them from the
 * shared ServiceState. Test code can queue Faults that change how a matching request is answered:
 * a delay, a flood of frames, a cut-off reply or a closed connection. One mutex in Impl guards the
 * service state, faults, recorded requests and links, so calls such as edit or add_fault can run
 * while clients are served. start or start_in_range opens the listener, and stop, which the
 * destructor also runs, raises the stop signal and joins every thread.
 */
#include "cratesim/emulator.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <list>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "service.hpp"
#include "socket.hpp"
#include "wire.hpp"

namespace cratesim {

Bytes frame(const Bytes &payload)
{
	wire::Writer out;
	// The payload is preceded by its length as a 32-bit word, the prefix that serve decodes.
	out.u32(static_cast<std::uint32_t>(payload.size())).bytes(payload);
	return out.take();
}

Fault fault_on(std::string command, FaultAction action, std::chrono::milliseconds delay)
{
	Fault fault;
	fault.command = std::move(command);
	fault.action = action;
	fault.delay = delay;
	return fault;
}

Fault reply_with(std::string command, std::int16_t status, std::string message, std::optional<Bytes> data)
{
	Fault fault = fault_on(std::move(command), FaultAction::reply_with);
	fault.status = status;
	fault.message = std::move(message);
	fault.data = std::move(data);
	return fault;
}

Fault send_bytes(std::string command, Bytes bytes)
{
	Fault fault = fault_on(std::move(command), FaultAction::send_bytes);
	fault.bytes = std::move(bytes);
	return fault;
}

Fault foreign_command_first(std::string command, std::string other_command)
{
	Fault fault = fault_on(std::move(command), FaultAction::foreign_command_first);
	fault.other_command = std::move(other_command);
	return fault;
}

Fault flood(std::string command, std::size_t count, Bytes payload, bool then_reply)
{
	// flood_first sends the frames and then the normal reply; flood_instead sends only the frames.
	Fault fault = fault_on(std::move(command), then_reply ? FaultAction::flood_first : FaultAction::flood_instead);
	fault.count = count;
	fault.bytes = std::move(payload);
	return fault;
}

namespace {

// `reply` (a reply payload to `request`) with the echo of `as` in place of its own.
Bytes with_echo_of(const Request &as, const Request &request, const Bytes &reply)
{
	// A reply starts with the request's echo, counted as the command plus six bytes or, for LOGIN,
	// plus one. Example: for "GETCHPARAM" the first 16 bytes are dropped and replaced by the echo
	// of as.
	const auto echo_length = [](const Request &r) { return r.command.size() + (r.command == "LOGIN" ? 1 : 6); };
	wire::Writer out;
	out.text(as.command).colon();
	if (as.command != "LOGIN")
		out.bytes(as.key_bytes).colon();
	// Clamped so that a reply shorter than the echo leaves an empty tail instead of an
	// out-of-range subspan.
	out.bytes(std::span(reply).subspan(std::min(echo_length(request), reply.size())));
	return out.take();
}

// `count` frames of `payload`, back to back.
Bytes frames(std::size_t count, const Bytes &payload)
{
	const Bytes one = frame(payload);
	Bytes all;
	all.reserve(count * one.size());
	for (std::size_t i = 0; i < count; ++i)
		all.insert(all.end(), one.begin(), one.end());
	return all;
}

// One client connection and the thread that serves it.
struct Link {
	net::Fd socket;
	Connection connection;
	std::thread thread;
	// serve sets this as its last step, under the mutex; the accept thread then joins and erases
	// the Link.
	std::atomic<bool> finished{false};
};

} // namespace

struct Emulator::Impl {
	mutable std::mutex mutex; // guards state, faults, requests and links
	// Notified after each recorded request; wait_for_requests waits on it.
	mutable std::condition_variable request_arrived;
	ServiceState state;
	std::vector<Fault> faults;
	// Each request payload as received, in arrival order across all connections, kept until
	// clear_requests.
	std::vector<Bytes> requests;

	std::string address;
	net::Fd listener;
	// Raised by stop; blocking accepts, reads and fault delays all watch it.
	std::unique_ptr<net::StopSignal> stop_signal;
	std::thread accept_thread;
	// unique_ptr keeps each Link at a fixed address, because its serve thread and
	// state.connections point into it.
	std::list<std::unique_ptr<Link>> links;

	void begin(const std::string &where, net::Fd listening);
	void accept_loop();
	void serve(Link &link);
	void reap_finished_links();
	// The fault for `command`, if any; a one-time fault is used up.
	std::optional<Fault> take_fault(const std::string &command);
	Bytes execute(Connection &connection, const Request &request);
};

void Emulator::Impl::begin(const std::string &where, net::Fd listening)
{
	address = where;
	listener = std::move(listening);
	stop_signal = std::make_unique<net::StopSignal>();
	// The thread captures this, so Impl must outlive it; stop joins it, and the destructor runs
	// stop.
	accept_thread = std::thread([this] { accept_loop(); });
}

void Emulator::Impl::accept_loop()
{
	for (;;) {
		std::string peer;
		net::Fd client = net::accept_connection(listener, *stop_signal, peer);
		// An invalid descriptor means the stop signal was raised or accept failed, and either one
		// ends accepting.
		if (!client.valid())
			return;
		std::lock_guard lock(mutex);
		// Finished links are joined here, so the threads of closed connections do not pile up
		// while the emulator runs.
		reap_finished_links();
		auto link = std::make_unique<Link>();
		link->socket = std::move(client);
		link->connection.peer = peer;
		// The service sees the connection at once; serve removes it again when the link ends.
		state.connections.push_back(&link->connection);
		Link &started = *link;
		links.push_back(std::move(link));
		// The thread starts only after the Link is in links, so stop finds it. serve cannot take
		// the mutex for its final step until this lock is released.
		started.thread = std::thread([this, &started] { serve(started); });
	}
}

void Emulator::Impl::reap_finished_links()
{
	for (auto it = links.begin(); it != links.end();) {
		if ((*it)->finished) {
			(*it)->thread.join();
			it = links.erase(it);
		} else {
			++it;
		}
	}
}

std::optional<Fault> Emulator::Impl::take_fault(const std::string &command)
{
	std::lock_guard lock(mutex);
	const auto found = std::find_if(faults.begin(), faults.end(),
	                                [&](const Fault &f) { return f.command.empty() || f.command == command; });
	if (found == faults.end())
		return std::nullopt;
	Fault fault = *found;
	// A fault that is not once stays in place and applies to every matching request.
	if (fault.once)
		faults.erase(found);
	return fault;
}

Bytes Emulator::Impl::execute(Connection &connection, const Request &request)
{
	std::lock_guard lock(mutex);
	// handle_request runs under the mutex, so it sees a consistent crate even while test code
	// edits it.
	return handle_request(state, connection, request);
}

void Emulator::Impl::serve(Link &link)
{
	const net::Fd &socket = link.socket;
	for (;;) {
		std::uint8_t length_bytes[4];
		if (net::read_exact(socket, *stop_signal, length_bytes) != net::ReadResult::ok)
			break;
		// The prefix is big-endian: the bytes 00 00 01 00 give 256.
		const std::uint32_t length = (std::uint32_t{length_bytes[0]} << 24) | (std::uint32_t{length_bytes[1]} << 16) |
		                             (std::uint32_t{length_bytes[2]} << 8) | std::uint32_t{length_bytes[3]};
		if (length > kMaxRequestBytes)
			break; // cannot be a request; the stream is lost
		Bytes payload(length);
		if (net::read_exact(socket, *stop_signal, payload) != net::ReadResult::ok)
			break;
		{
			std::lock_guard lock(mutex);
			// Every request is recorded before any fault applies, including one that gets no
			// reply.
			requests.push_back(payload);
		}
		request_arrived.notify_all();

		const Request request = parse_request(payload);
		const std::optional<Fault> fault = take_fault(request.command);
		// Any fault's delay comes first; a stop during the delay ends the connection.
		if (fault && fault->delay.count() > 0 && !net::wait_unless_stopped(*stop_signal, fault->delay))
			break;
		// Without a fault, delay stands for the normal reply.
		const FaultAction action = fault ? fault->action : FaultAction::delay;
		if (action == FaultAction::no_reply)
			continue;
		if (action == FaultAction::flood_first || action == FaultAction::flood_instead) {
			if (!net::write_all(socket, frames(fault->count, fault->bytes)))
				break;
			if (action == FaultAction::flood_instead)
				continue;
		}
		if (action == FaultAction::close_before_reply)
			break;
		if (action == FaultAction::send_bytes) {
			if (!net::write_all(socket, fault->bytes))
				break;
			continue;
		}
		Bytes answer;
		if (action == FaultAction::reply_with) {
			{
				std::lock_guard lock(mutex);
				// This reply bypasses handle_request, so the last command is recorded here.
				link.connection.last_command = request.command;
			}
			answer = build_reply(request, fault->status, fault->message, fault->data ? &*fault->data : nullptr);
		} else {
			answer = execute(link.connection, request);
		}
		// A reply carrying another command's or key's echo goes out before the true reply.
		if (action == FaultAction::foreign_command_first || action == FaultAction::foreign_key_first) {
			Request other = request;
			if (action == FaultAction::foreign_command_first)
				other.command = fault->other_command;
			else
				for (std::uint8_t &byte : other.key_bytes)
					byte = static_cast<std::uint8_t>(~byte);
			if (!net::write_all(socket, frame(with_echo_of(other, request, answer))))
				break;
		}
		const Bytes reply = frame(answer);
		// reply_twice sends the same frame here and once more below.
		if (action == FaultAction::reply_twice && !net::write_all(socket, reply))
			break;
		if (action == FaultAction::close_inside_reply) {
			// Sends the length prefix and half the payload, then closes: a 24-byte frame is cut
			// after 14 bytes.
			const std::size_t cut = 4 + (reply.size() - 4) / 2;
			net::write_all(socket, std::span(reply).first(cut));
			break;
		}
		if (!net::write_all(socket, reply))
			break;
	}
	std::lock_guard lock(mutex);
	::shutdown(link.socket.get(), SHUT_RDWR);
	auto &connections = state.connections;
	// The connection leaves state.connections before finished is set, so the service never reaches
	// a Link that has been erased.
	connections.erase(std::remove(connections.begin(), connections.end(), &link.connection), connections.end());
	link.finished = true;
}

Emulator::Emulator(Crate crate, Credentials credentials) : impl_(std::make_unique<Impl>())
{
	impl_->state.crate = std::move(crate);
	impl_->state.credentials = std::move(credentials);
}

Emulator::~Emulator()
{
	stop();
}

std::optional<std::string> listen_address_fault(std::string_view address)
{
	const std::string text(address);
	if (!net::is_ipv4(text))
		return "not an address: " + text;
	if (!net::is_loopback(text))
		return "not a loopback address: " + text;
	return std::nullopt;
}

void Emulator::start(std::string_view ipv4_address)
{
	const std::string where(ipv4_address);
	if (const auto fault = listen_address_fault(where))
		throw std::invalid_argument(*fault);
	// A joinable accept thread marks an emulator that is already running.
	if (impl_->accept_thread.joinable())
		throw std::logic_error("emulator already started");
	impl_->begin(where, net::listen_on(where, kPort));
}

void Emulator::start_in_range(std::string_view loopback_range)
{
	const std::string range(loopback_range);
	const auto slash = range.find('/');
	const std::string network = range.substr(0, slash);
	if (slash == std::string::npos || range.substr(slash) != "/24" || !net::is_loopback(network) ||
	    network.size() < 2 || network.substr(network.size() - 2) != ".0")
		throw std::invalid_argument("not a loopback /24 such as 127.0.2.0/24: " + range);
	if (impl_->accept_thread.joinable())
		throw std::logic_error("emulator already started");
	const std::string prefix = network.substr(0, network.size() - 1);
	for (int host = 1; host <= 254; ++host) {
		const std::string candidate = prefix + std::to_string(host);
		try {
			impl_->begin(candidate, net::listen_on(candidate, kPort));
			return;
		} catch (const std::system_error &e) {
			// Only an address in use moves on to the next host; any other error ends the search.
			if (e.code().value() != EADDRINUSE)
				throw;
		}
	}
	throw std::system_error(EADDRINUSE, std::generic_category(), "every address of " + range + " is taken");
}

std::string Emulator::address() const
{
	return impl_->address;
}

void Emulator::stop()
{
	if (!impl_->accept_thread.joinable())
		return;
	// Raising the signal first makes the accept loop and every read or delay return.
	impl_->stop_signal->raise();
	// Joined before the links are taken, so no link can be added after the swap.
	impl_->accept_thread.join();
	std::list<std::unique_ptr<Link>> links;
	{
		std::lock_guard lock(impl_->mutex);
		// The links are taken under the lock but joined outside it, because each serve thread
		// needs the mutex for its last step.
		links.swap(impl_->links);
	}
	for (auto &link : links) {
		::shutdown(link->socket.get(), SHUT_RDWR); // frees a thread stuck in a send
		link->thread.join();
	}
	// Closing the listener last releases the port.
	impl_->listener = net::Fd{};
}

Crate Emulator::crate() const
{
	std::lock_guard lock(impl_->mutex);
	// Returned as a copy, so the caller can read it without holding the lock.
	return impl_->state.crate;
}

void Emulator::edit(const std::function<void(Crate &)> &edit)
{
	std::lock_guard lock(impl_->mutex);
	// edit runs under the mutex and must not call back into the Emulator, whose methods take the
	// same non-recursive lock.
	edit(impl_->state.crate);
}

void Emulator::insert_board(int slot, Board board)
{
	std::lock_guard lock(impl_->mutex);
	auto &slots = impl_->state.crate.slots;
	if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size())
		throw std::out_of_range("no such slot");
	// The number of slots stays as the crate has it; only an existing slot can be filled or
	// emptied.
	slots[static_cast<std::size_t>(slot)] = std::move(board);
}

void Emulator::remove_board(int slot)
{
	std::lock_guard lock(impl_->mutex);
	auto &slots = impl_->state.crate.slots;
	if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size())
		throw std::out_of_range("no such slot");
	slots[static_cast<std::size_t>(slot)].reset();
}

void Emulator::set_simulation(bool on)
{
	std::lock_guard lock(impl_->mutex);
	impl_->state.simulation = on;
	impl_->state.test_clock = false;
	// last_step restarts at this call, so the interval measured from it begins now.
	impl_->state.last_step = std::chrono::steady_clock::now();
}

void Emulator::use_test_clock()
{
	std::lock_guard lock(impl_->mutex);
	impl_->state.simulation = true;
	// advance_simulation steps the crate only while both flags are set.
	impl_->state.test_clock = true;
}

void Emulator::advance_simulation(std::chrono::milliseconds step)
{
	std::lock_guard lock(impl_->mutex);
	if (impl_->state.simulation && impl_->state.test_clock)
		simulate(impl_->state.crate, std::chrono::duration<double>(step).count(), impl_->state.random);
}

void Emulator::make_repeatable(std::uint32_t seed)
{
	std::lock_guard lock(impl_->mutex);
	impl_->state.random.seed(seed);
	// Seeding the generator makes the random temperature drift repeat from run to run.
	impl_->state.repeatable = true;
}

void Emulator::add_fault(Fault fault)
{
	std::lock_guard lock(impl_->mutex);
	impl_->faults.push_back(std::move(fault));
}

void Emulator::clear_faults()
{
	std::lock_guard lock(impl_->mutex);
	impl_->faults.clear();
}

std::vector<Bytes> Emulator::requests() const
{
	std::lock_guard lock(impl_->mutex);
	return impl_->requests;
}

void Emulator::clear_requests()
{
	std::lock_guard lock(impl_->mutex);
	impl_->requests.clear();
}

bool Emulator::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const
{
	std::unique_lock lock(impl_->mutex);
	// Counts every request recorded since the last clear_requests, and returns false when the
	// timeout passes first.
	return impl_->request_arrived.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

} // namespace cratesim
