#include "module_fixture.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tenvolt_test {

namespace {

// Without its module registered no test here means anything, and a failure
// in a test environment would only mark them skipped: end the process.
[[noreturn]] void stop_setup(const std::string &reason)
{
	std::fprintf(stderr, "control tests cannot start: %s\n", reason.c_str());
	std::exit(EXIT_FAILURE);
}

// One temporary registry per test process, with the module registered in it
// before the first test.
class ModuleEnvironment final : public ::testing::Environment
{
public:
	void SetUp() override
	{
		char pattern[] = "/tmp/tenvolt-registry-XXXXXX";
		const char *dir = mkdtemp(pattern);
		if (!dir)
			stop_setup("no temporary folder for the registry");
		directory_ = dir;
		// The system's registry folder is one that does not exist.
		if (setenv("XDG_CONFIG_HOME", dir, 1) != 0 ||
		    setenv("XDG_CONFIG_DIRS", (directory_ + "/system").c_str(), 1) != 0)
			stop_setup("XDG_CONFIG_HOME not set");
		handle_ = dlopen(module_path().c_str(), RTLD_NOW);
		if (!handle_)
			stop_setup(dlerror());
		auto registration = reinterpret_cast<automation::DllRegisterServerFn>(dlsym(handle_, "DllRegisterServer"));
		if (!registration)
			stop_setup("the module exports no DllRegisterServer");
		if (const HRESULT hr = registration(); hr != automation::S_OK)
			stop_setup("DllRegisterServer: " + automation::hresult_text(hr) + " " + automation::last_error_text());
	}

	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(directory_, ignored);
	}

	void *handle() const { return handle_; }

private:
	std::string directory_;
	void *handle_ = nullptr;
};

ModuleEnvironment *const environment =
    static_cast<ModuleEnvironment *>(::testing::AddGlobalTestEnvironment(new ModuleEnvironment));

} // namespace

const std::string &module_path()
{
	static const std::string path = TENVOLT_MODULE_PATH;
	return path;
}

void *module_handle()
{
	return environment->handle();
}

automation::DispatchClient new_control()
{
	return automation::DispatchClient::create(kClassId);
}

automation::Variant error_variant(automation::SCODE code)
{
	return automation::Variant::error(code);
}

automation::Variant i4_variant(automation::LONG value)
{
	return automation::Variant(value);
}

CrateTest::CrateTest() : model_(cratesim::builtin_crate()) {}

void CrateTest::SetUp()
{
	crate_ = std::make_unique<cratesim::Emulator>(model_, cratesim::Credentials{kUser, kPassword});
	crate_->start_in_range(kLoopbackRange);
	address_ = crate_->address();
	h_ = new_control();
	h_.put(id::Address, address());
}

void CrateTest::TearDown()
{
	// A control still connected would keep its name registered for the next
	// test of this process; the result does not matter here.
	if (h_)
		hr_of([&] { h_.call(id::Disconnect); });
	h_ = automation::DispatchClient();
	crate_.reset();
}

void CrateTest::connect()
{
	h_.call(id::Connect, {kUser, kPassword});
}

std::vector<cratesim::Bytes> CrateTest::requests_of(const std::string &command) const
{
	std::vector<cratesim::Bytes> found;
	for (const cratesim::Bytes &request : crate_->requests()) {
		const std::string head(request.begin(), request.begin() + std::min(request.size(), command.size() + 1));
		if (head == command + ":")
			found.push_back(request);
	}
	return found;
}

std::optional<std::uint32_t> set_value_of(const cratesim::Bytes &request)
{
	// "SETCHPARAM:" key(4) ":" slot(2) ":" name ":" value(4) ":" ...
	constexpr std::size_t kNameStart = 11 + 4 + 1 + 2 + 1;
	std::size_t at = kNameStart;
	while (at < request.size() && request[at] != ':')
		++at;
	if (at + 5 > request.size())
		return std::nullopt;
	return std::uint32_t{request[at + 1]} << 24 | std::uint32_t{request[at + 2]} << 16 |
	       std::uint32_t{request[at + 3]} << 8 | request[at + 4];
}

} // namespace tenvolt_test
