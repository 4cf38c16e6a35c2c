/*
 * Describes the type library in memory: four enumerations, the creatable class and the dual
 * interface. The interface's member table ties each dispatch id and invoke kind to a bound
 * IHVPowerSupply method. members() lists the properties and methods with their parameters and help
 * texts, and build() puts the types and the library attributes together. type_library() builds the
 * result once and hands out the same reference afterwards. Property gets and puts of one name
 * share a dispatch id and differ only in their invoke kind.
 */
#include "type_library.h"

#include "IHVPowerSupply.h"
#include "identity.h"

namespace tenvolt {

using namespace automation;

namespace {

// Parameter flags: kIn for plain inputs, kRetval for the out parameter that automation clients see
// as the return value, kOptional for inputs a caller may omit.
constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
constexpr USHORT kOptional = PARAMFLAG_FIN | PARAMFLAG_FOPT;
// In, out and optional together, used with kOutVariant (a VARIANT passed by reference) so
// GetCrateMap can fill whichever of its six arrays the caller passes.
constexpr USHORT kOptionalOut = PARAMFLAG_FIN | PARAMFLAG_FOUT | PARAMFLAG_FOPT;
constexpr VARTYPE kOutVariant = VT_BYREF | VT_VARIANT;

// The put value of a property has no name.
ParamDesc new_value(VARTYPE vt, std::string_view type_name = {})
{
	return {{}, vt, kIn, type_name};
}

// Named pVal; in every member list below it comes last.
ParamDesc retval(VARTYPE vt, std::string_view type_name = {})
{
	return {"pVal", vt, kRetval, type_name};
}

// Enumerations get GUID_NULL, no help text and no type flags, only the given name and value pairs.
TypeDesc enumeration(std::string_view name, std::vector<EnumValue> values)
{
	return {TKIND_ENUM, name, GUID_NULL, {}, 0, std::move(values)};
}

// Each entry gives the dispatch id, name, invoke kind, parameters, help text and bound
// implementation. Indexed properties list their keys first: the put of ChannelName takes Slot,
// Channel and then the unnamed new value.
std::vector<FuncDesc> members()
{
	using I = IHVPowerSupply;
	namespace id = dispid;
	// VT_USERDEFINED parameters name their enumeration by text, such as hvConnectionType, which
	// build() declares alongside the interface.
	return {
	    {id::ConnectionType,
	     "ConnectionType",
	     INVOKE_PROPERTYGET,
	     {retval(VT_USERDEFINED, "hvConnectionType")},
	     "property ConnectionType",
	     &bind<&I::get_ConnectionType>},
	    {id::ConnectionType,
	     "ConnectionType",
	     INVOKE_PROPERTYPUT,
	     {new_value(VT_USERDEFINED, "hvConnectionType")},
	     "property ConnectionType",
	     &bind<&I::put_ConnectionType>},
	    {id::Address, "Address", INVOKE_PROPERTYGET, {retval(VT_VARIANT)}, "property Address", &bind<&I::get_Address>},
	    {id::Address,
	     "Address",
	     INVOKE_PROPERTYPUT,
	     {new_value(VT_VARIANT)},
	     "property Address",
	     &bind<&I::put_Address>},
	    {id::SystemPropertyType,
	     "SystemPropertyType",
	     INVOKE_PROPERTYGET,
	     {{"PropertyName", VT_BSTR}, retval(VT_USERDEFINED, "hvSystemPropertyType")},
	     "property SystemPropertyType",
	     &bind<&I::get_SystemPropertyType>},
	    {id::SystemPropertyMode,
	     "SystemPropertyMode",
	     INVOKE_PROPERTYGET,
	     {{"PropertyName", VT_BSTR}, retval(VT_USERDEFINED, "hvMode")},
	     "property SystemPropertyMode",
	     &bind<&I::get_SystemPropertyMode>},
	    {id::SystemPropertyValue,
	     "SystemPropertyValue",
	     INVOKE_PROPERTYGET,
	     {{"PropertyName", VT_BSTR}, retval(VT_VARIANT)},
	     "property SystemPropertyValue",
	     &bind<&I::get_SystemPropertyValue>},
	    {id::SystemPropertyValue,
	     "SystemPropertyValue",
	     INVOKE_PROPERTYPUT,
	     {{"PropertyName", VT_BSTR}, new_value(VT_VARIANT)},
	     "property SystemPropertyValue",
	     &bind<&I::put_SystemPropertyValue>},
	    {id::Commands,
	     "Commands",
	     INVOKE_PROPERTYGET,
	     {retval(VT_VARIANT)},
	     "property Commands",
	     &bind<&I::get_Commands>},
	    {id::Execute, "Execute", INVOKE_FUNC, {{"Command", VT_BSTR}}, "method Execute", &bind<&I::Execute>},
	    {id::NumberOfSlots,
	     "NumberOfSlots",
	     INVOKE_PROPERTYGET,
	     {retval(VT_I2)},
	     "property NumberOfSlots",
	     &bind<&I::get_NumberOfSlots>},
	    {id::Connect,
	     "Connect",
	     INVOKE_FUNC,
	     {{"UserName", VT_BSTR},
	      {"Password", VT_BSTR},
	      {"ConnType", VT_VARIANT, kOptional},
	      {"Address", VT_VARIANT, kOptional}},
	     "method Connect",
	     &bind<&I::Connect>},
	    {id::Disconnect, "Disconnect", INVOKE_FUNC, {}, "method Disconnect", &bind<&I::Disconnect>},
	    {id::GetCrateMap,
	     "GetCrateMap",
	     INVOKE_FUNC,
	     {{"NrOfSlots", kOutVariant, kOptionalOut},
	      {"NrOfChArray", kOutVariant, kOptionalOut},
	      {"ModelArray", kOutVariant, kOptionalOut},
	      {"DescriptionArray", kOutVariant, kOptionalOut},
	      {"SerNumArray", kOutVariant, kOptionalOut},
	      {"FwRelArray", kOutVariant, kOptionalOut}},
	     "method GetCrateMap",
	     &bind<&I::GetCrateMap>},
	    {id::CLibraryRelease,
	     "CLibraryRelease",
	     INVOKE_PROPERTYGET,
	     {retval(VT_BSTR)},
	     "property CLibraryRelease",
	     &bind<&I::get_CLibraryRelease>},
	    {id::ParameterProperty,
	     "ParameterProperty",
	     INVOKE_PROPERTYGET,
	     {{"Slot", VT_I2},
	      {"ParameterName", VT_BSTR},
	      {"PropertyName", VT_BSTR},
	      {"Channel", VT_VARIANT, kOptional},
	      retval(VT_VARIANT)},
	     "property ParameterProperty",
	     &bind<&I::get_ParameterProperty>},
	    {id::ChannelName,
	     "ChannelName",
	     INVOKE_PROPERTYGET,
	     {{"Slot", VT_I2}, {"Channel", VT_I2}, retval(VT_BSTR)},
	     "property ChannelName",
	     &bind<&I::get_ChannelName>},
	    {id::ChannelName,
	     "ChannelName",
	     INVOKE_PROPERTYPUT,
	     {{"Slot", VT_I2}, {"Channel", VT_I2}, new_value(VT_BSTR)},
	     "property ChannelName",
	     &bind<&I::put_ChannelName>},
	    {id::ParameterValue,
	     "ParameterValue",
	     INVOKE_PROPERTYGET,
	     {{"Slot", VT_I2}, {"ParameterName", VT_BSTR}, {"Channel", VT_VARIANT, kOptional}, retval(VT_VARIANT)},
	     "property ParameterValue",
	     &bind<&I::get_ParameterValue>},
	    {id::ParameterValue,
	     "ParameterValue",
	     INVOKE_PROPERTYPUT,
	     {{"Slot", VT_I2}, {"ParameterName", VT_BSTR}, {"Channel", VT_VARIANT, kOptional}, new_value(VT_VARIANT)},
	     "property ParameterValue",
	     &bind<&I::put_ParameterValue>},
	    {id::SystemProperties,
	     "SystemProperties",
	     INVOKE_PROPERTYGET,
	     {retval(VT_VARIANT)},
	     "property SystemProperties",
	     &bind<&I::get_SystemProperties>},
	    {id::ParametersNames,
	     "ParametersNames",
	     INVOKE_PROPERTYGET,
	     {{"Slot", VT_I2}, {"Channel", VT_VARIANT, kOptional}, retval(VT_VARIANT)},
	     "property ParametersNames",
	     &bind<&I::get_ParametersNames>},
	};
}

// The enumeration values are the same constants the interface code uses, so the library and the
// implementation share one set of numbers.
TypeLibDesc build()
{
	std::vector<TypeDesc> types;
	// hvMode and hvSystemPropertyType are also the result types of SystemPropertyMode and
	// SystemPropertyType.
	types.push_back(enumeration(
	    "hvMode", {{"hvReadOnly", hvReadOnly}, {"hvWriteOnly", hvWriteOnly}, {"hvReadWrite", hvReadWrite}}));
	types.push_back(enumeration("hvParameterType", {{"hvNumeric", hvNumeric},
	                                                {"hvOnOff", hvOnOff},
	                                                {"hvChannelStatus", hvChannelStatus},
	                                                {"hvBoardStatus", hvBoardStatus}}));
	types.push_back(
	    enumeration("hvConnectionType", {{"hvTCPIP", hvTCPIP}, {"hvRS232", hvRS232}, {"hvKORBUS", hvKORBUS}}));
	types.push_back(enumeration("hvSystemPropertyType", {{"hvString", hvString},
	                                                     {"hvSingle", hvSingle},
	                                                     {"hvInteger", hvInteger},
	                                                     {"hvLong", hvLong},
	                                                     {"hvBoolean", hvBoolean}}));
	// Creatable, but not flagged as a control here: the registry's Control
	// key says that.
	types.push_back({TKIND_COCLASS,
	                 kClassName,
	                 CLSID_HVPowerSupply,
	                 kClassHelp,
	                 TYPEFLAG_FCANCREATE,
	                 {},
	                 {},
	                 {IID_IHVPowerSupply}});
	// Dual, automation-compatible and dispatchable, so clients can call the members through the
	// vtable or by dispatch id.
	types.push_back({TKIND_INTERFACE,
	                 kInterfaceName,
	                 IID_IHVPowerSupply,
	                 kInterfaceHelp,
	                 TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE,
	                 {},
	                 members(),
	                 {}});
	// Library name, LIBID, major and minor version, locale and help text, then the types in the
	// order they were pushed above.
	return {kTypeLibraryName,
	        LIBID_TOLM_TENVOLTLib,
	        kTypeLibraryMajor,
	        kTypeLibraryMinor,
	        kTypeLibraryLocale,
	        kTypeLibraryHelp,
	        0,
	        std::move(types)};
}

} // namespace

const TypeLibDesc &type_library()
{
	// The function-local static is built on the first call, initialised once even when first calls
	// run concurrently, and lives until the program ends, so the returned reference stays valid.
	static const TypeLibDesc library = build();
	return library;
}

} // namespace tenvolt
