// What the tests of the module share: a temporary registry per test process
// with the real module registered in it, a late-bound control made by class
// id, and an emulated crate on the control's own loopback range.
#ifndef TESTS_CONTROL_MODULE_FIXTURE_H
#define TESTS_CONTROL_MODULE_FIXTURE_H

#include <automation/automation.h>
#include <cratesim/emulator.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tenvolt_test {

using automation::HRESULT;

inline constexpr automation::CLSID kClassId = automation::make_guid("{4D77E5D3-5896-11D4-BE09-0050DA3660D5}");
inline constexpr automation::GUID kLibraryId = automation::make_guid("{4D77E5D4-5896-11D4-BE09-0050DA3660D5}");
inline constexpr automation::IID kInterfaceId = automation::make_guid("{4D77E5E3-5896-11D4-BE09-0050DA3660D5}");

// Dispatch ids of IHVPowerSupply, written out here as a client knows them.
namespace id {
inline constexpr automation::DISPID ConnectionType = 1;
inline constexpr automation::DISPID Address = 3;
inline constexpr automation::DISPID Connect = 4;
inline constexpr automation::DISPID Disconnect = 5;
inline constexpr automation::DISPID GetCrateMap = 6;
inline constexpr automation::DISPID CLibraryRelease = 8;
inline constexpr automation::DISPID ParameterProperty = 11;
inline constexpr automation::DISPID ChannelName = 12;
inline constexpr automation::DISPID ParameterValue = 13;
inline constexpr automation::DISPID SystemProperties = 14;
inline constexpr automation::DISPID ParametersNames = 15;
inline constexpr automation::DISPID SystemPropertyType = 16;
inline constexpr automation::DISPID SystemPropertyMode = 17;
inline constexpr automation::DISPID SystemPropertyValue = 18;
inline constexpr automation::DISPID Commands = 19;
inline constexpr automation::DISPID Execute = 20;
inline constexpr automation::DISPID NumberOfSlots = 21;
} // namespace id

inline constexpr const char *kUser = "operator";
inline constexpr const char *kPassword = "tenvolt-test";
inline constexpr const char *kLoopbackRange = "127.0.5.0/24";

// The module as the build made it, and its handle in this process.
const std::string &module_path();
void *module_handle();

// A new control made through the class loader by its class id.
automation::DispatchClient new_control();

// The result of a late-bound call: S_OK, or the HRESULT of the failure.
template <class Call>
HRESULT hr_of(Call &&call)
{
	try {
		call();
		return automation::S_OK;
	} catch (const automation::Error &error) {
		return error.hr();
	}
}

// A variant of one kind with its value, for arguments the client helper
// does not make by itself.
automation::Variant error_variant(automation::SCODE code);
automation::Variant i4_variant(automation::LONG value);

// A test against an emulated crate. A fixture may change model_ in its
// constructor; SetUp starts the crate on the first free address of the
// control's range and makes a control whose Address is that crate's.
class CrateTest : public ::testing::Test
{
protected:
	CrateTest();
	void SetUp() override;
	void TearDown() override;

	// The crate's dotted address.
	std::string_view address() const { return address_; }
	// Connect with the crate's user name and password, both optional
	// parameters left out.
	void connect();
	// The requests that the crate received since the last clear, by command.
	std::vector<cratesim::Bytes> requests_of(const std::string &command) const;

	cratesim::Crate model_;
	std::unique_ptr<cratesim::Emulator> crate_;
	automation::DispatchClient h_;

private:
	std::string address_;
};

// The 4-byte value cell of a recorded SETCHPARAM request, as sent.
std::optional<std::uint32_t> set_value_of(const cratesim::Bytes &setchparam);

} // namespace tenvolt_test

#endif
