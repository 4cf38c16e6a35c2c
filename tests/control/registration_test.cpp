// The module's entry points, registration entries and type library.
#include <dlfcn.h>

#include <map>

#include "module_fixture.h"

namespace tenvolt_test {
namespace {

using namespace automation;

// Every key below `path` as "key|value name=data" lines, sorted.
void dump(const std::string &path, std::vector<std::string> &lines)
{
	// A key with no values still adds its bare path as a line, so marker keys such as Control or
	// Insertable appear in the listing. A failed ASSERT returns from this call of `dump` only, not
	// from the test that called it.
	std::vector<std::string> names;
	ASSERT_EQ(registry::value_names(path, &names), S_OK) << path;
	if (names.empty())
		lines.push_back(path);
	for (const std::string &name : names) {
		std::string data;
		ASSERT_EQ(registry::query_value(path, name, &data), S_OK);
		// The default value, whose name is empty, is written as "@". For example, ThreadingModel
		// under InprocServer32 becomes "CLSID\\{...}\\InprocServer32|ThreadingModel=Apartment".
		lines.push_back(path + "|" + (name.empty() ? "@" : name) + "=" + data);
	}
	std::vector<std::string> subkeys;
	ASSERT_EQ(registry::subkeys(path, &subkeys), S_OK);
	// Depth first. Each subkey's lines carry the full path from the starting key, so after sorting
	// every line is unique and independent of nesting order.
	for (const std::string &subkey : subkeys)
		dump(path + "\\" + subkey, lines);
}

std::vector<std::string> sorted_dump(const std::string &path)
{
	std::vector<std::string> lines;
	dump(path, lines);
	// Sorting removes any dependence on the order in which the registry enumerates names and
	// subkeys. Since '\\' sorts before '|', a key's subkey lines come before its own value lines.
	std::sort(lines.begin(), lines.end());
	return lines;
}

template <class Fn>
Fn entry_point(const char *name)
{
	// dlsym gives null when the module does not export the name. Every caller checks the result
	// with ASSERT_TRUE before calling through it.
	return reinterpret_cast<Fn>(dlsym(module_handle(), name));
}

// Key path relative to the registry root used by the registry helpers. `dump` and `open_key` take
// it as is, and subkeys are joined to it with a backslash.
const std::string kClassKey = "CLSID\\{4D77E5D3-5896-11D4-BE09-0050DA3660D5}";

class Registration : public ::testing::Test
{
protected:
	// An ASSERT failure inside SetUp skips the test body, so no test calls a null entry point.
	void SetUp() override
	{
		register_server = entry_point<DllRegisterServerFn>("DllRegisterServer");
		unregister_server = entry_point<DllUnregisterServerFn>("DllUnregisterServer");
		ASSERT_TRUE(register_server && unregister_server);
	}

	DllRegisterServerFn register_server = nullptr;
	DllUnregisterServerFn unregister_server = nullptr;
};

// Registration must succeed again over an existing registration, and it must replace the class key
// as a whole: the seeded Stale subkey may not survive.
TEST_F(Registration, TwiceLeavesExactlyTheClassEntries)
{
	// A stale subkey below the class key goes with it.
	ASSERT_EQ(registry::set_value(kClassKey + "\\Stale", "", "left over"), S_OK);
	ASSERT_EQ(register_server(), S_OK);
	ASSERT_EQ(register_server(), S_OK);

	// The module path appears twice in the expected entries: as the InprocServer32 default and in
	// ToolboxBitmap32, followed by ", 102". That number is the id of the BITMAP resource checked
	// in ModuleResources.
	const std::string &path = module_path();
	std::vector<std::string> expected = {
	    kClassKey + "\\Control",
	    kClassKey + "\\InprocServer32|@=" + path,
	    kClassKey + "\\InprocServer32|ThreadingModel=Apartment",
	    kClassKey + "\\Insertable",
	    kClassKey + "\\MiscStatus\\1|@=132497",
	    kClassKey + "\\MiscStatus|@=0",
	    kClassKey + "\\ProgID|@=TOLM_Tenvolt.HVPowerSupply.1",
	    kClassKey + "\\Programmable",
	    kClassKey + "\\ToolboxBitmap32|@=" + path + ", 102",
	    kClassKey + "\\TypeLib|@={4D77E5D4-5896-11D4-BE09-0050DA3660D5}",
	    kClassKey + "\\Version|@=1.0",
	    kClassKey + "\\VersionIndependentProgID|@=TOLM_Tenvolt.HVPowerSupply",
	    kClassKey + "|@=HVPowerSupply Class",
	};
	// The literal list is kept readable and sorted here, so its written order does not matter for
	// the comparison.
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(sorted_dump(kClassKey), expected);

	// Both ProgID keys hold exactly these entries. The version-independent one points to the
	// versioned ProgID through CurVer.
	EXPECT_EQ(sorted_dump("TOLM_Tenvolt.HVPowerSupply.1"),
	          (std::vector<std::string>{"TOLM_Tenvolt.HVPowerSupply.1\\CLSID|@={4D77E5D3-5896-11D4-BE09-0050DA3660D5}",
	                                    "TOLM_Tenvolt.HVPowerSupply.1\\Insertable",
	                                    "TOLM_Tenvolt.HVPowerSupply.1|@=HVPowerSupply Class"}));
	EXPECT_EQ(sorted_dump("TOLM_Tenvolt.HVPowerSupply"),
	          (std::vector<std::string>{"TOLM_Tenvolt.HVPowerSupply\\CLSID|@={4D77E5D3-5896-11D4-BE09-0050DA3660D5}",
	                                    "TOLM_Tenvolt.HVPowerSupply\\CurVer|@=TOLM_Tenvolt.HVPowerSupply.1",
	                                    "TOLM_Tenvolt.HVPowerSupply|@=HVPowerSupply Class"}));

	ComPtr<ITypeLib> library;
	// This succeeds only if DllRegisterServer also registered the type library, version 1.0, LCID
	// 0x0409.
	EXPECT_EQ(LoadRegTypeLib(kLibraryId, 1, 0, 0x0409, library.put()), S_OK);
}

TEST_F(Registration, UnregisteringKeepsTheParentKey)
{
	// The unrelated class under CLSID is created first, so that deleting the whole CLSID key on
	// unregistration would make the later open_key checks fail.
	ASSERT_EQ(registry::set_value("CLSID\\{00000000-1111-2222-3333-444444444444}", "", "Neighbour"), S_OK);
	ASSERT_EQ(unregister_server(), S_OK);

	EXPECT_EQ(registry::open_key(kClassKey), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::open_key("TOLM_Tenvolt.HVPowerSupply.1"), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::open_key("TOLM_Tenvolt.HVPowerSupply"), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::open_key("CLSID"), S_OK);
	EXPECT_EQ(registry::open_key("CLSID\\{00000000-1111-2222-3333-444444444444}"), S_OK);
	ComPtr<ITypeLib> library;
	// Unregistration also removes the type library registration, so the load that succeeded after
	// registering now fails.
	EXPECT_EQ(LoadRegTypeLib(kLibraryId, 1, 0, 0x0409, library.put()), TYPE_E_LIBNOTREGISTERED);

	// Without a registration the class cannot be created; registering again
	// brings it back.
	ComPtr<IUnknown> object;
	EXPECT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()),
	          REGDB_E_CLASSNOTREG);
	// The same entry point restores the class after a full unregistration. The second
	// CoCreateInstance reuses `object` through `put_void`.
	ASSERT_EQ(register_server(), S_OK);
	EXPECT_EQ(CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()), S_OK);
}

// DllGetClassObject hands out a factory only for kClassId. DllCanUnloadNow reports S_FALSE while
// an object exists or the server is locked; holding the factory alone does not block unloading.
TEST(ModuleEntryPoints, ClassFactoryOnlyForItsClassAndUnloadOnlyWhenIdle)
{
	auto get_class_object = entry_point<DllGetClassObjectFn>("DllGetClassObject");
	auto can_unload = entry_point<DllCanUnloadNowFn>("DllCanUnloadNow");
	ASSERT_TRUE(get_class_object && can_unload);

	ComPtr<IClassFactory> factory;
	EXPECT_EQ(get_class_object(kInterfaceId, IID_IClassFactory, factory.put_void()), CLASS_E_CLASSNOTAVAILABLE);
	// On refusal the out pointer is left null.
	EXPECT_FALSE(factory);
	ASSERT_EQ(get_class_object(kClassId, IID_IClassFactory, factory.put_void()), S_OK);
	// S_OK here shows that a held factory reference is not counted against unloading.
	EXPECT_EQ(can_unload(), S_OK);

	ComPtr<IDispatch> object;
	ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, object.put_void()), S_OK);
	EXPECT_EQ(can_unload(), S_FALSE);
	object.reset();
	EXPECT_EQ(can_unload(), S_OK);

	// LockServer(TRUE) and LockServer(FALSE) must balance: unloading is allowed again only after
	// the matching unlock.
	ASSERT_EQ(factory->LockServer(TRUE), S_OK);
	EXPECT_EQ(can_unload(), S_FALSE);
	ASSERT_EQ(factory->LockServer(FALSE), S_OK);
	EXPECT_EQ(can_unload(), S_OK);

	ComPtr<IUnknown> outer_made;
	// A non-null outer unknown asks for aggregation, which the factory refuses.
	EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IUnknown, outer_made.put_void()), CLASS_E_NOAGGREGATION);
}

// The interface as a late-bound client sees it: 22 members in slot order.
TEST(TypeLibrary, DescribesTheInterfaceInSlotOrder)
{
	ComPtr<ITypeLib> library;
	ASSERT_EQ(LoadRegTypeLib(kLibraryId, 1, 0, 0x0409, library.put()), S_OK);
	const TypeLibDesc &desc = library->description();
	EXPECT_EQ(desc.name, "TOLM_TENVOLTLib");
	EXPECT_EQ(desc.help, "TOLM Tenvolt 1.0 Object Library");
	EXPECT_EQ(desc.lcid, 0x0409u);
	EXPECT_EQ(desc.major, 1);
	EXPECT_EQ(desc.minor, 0);

	std::vector<std::string> type_names;
	for (const TypeDesc &type : desc.types)
		type_names.emplace_back(type.name);
	// This is the order of the library's type descriptions. Index 3 below relies on it being
	// hvSystemPropertyType.
	EXPECT_EQ(type_names, (std::vector<std::string>{"hvMode", "hvParameterType", "hvConnectionType",
	                                                "hvSystemPropertyType", "HVPowerSupply", "IHVPowerSupply"}));
	const TypeDesc &system_type = desc.types[3];
	ASSERT_EQ(system_type.values.size(), 5u);
	EXPECT_EQ(system_type.values[4].name, "hvBoolean");
	EXPECT_EQ(system_type.values[4].value, 4);

	ComPtr<ITypeInfo> info;
	ASSERT_EQ(library->GetTypeInfoOfGuid(kInterfaceId, info.put()), S_OK);
	// Expected shape of one FUNCDESC, matched to the interface's functions by position.
	struct Member {
		const char *name;
		INVOKEKIND kind;
		MEMBERID id;
		std::size_t params; // the put value and the retval included
		std::size_t optional;
	};
	// A property's get and put share one memid and are listed in adjacent slots. For example,
	// ConnectionType has memid 1 in slots 1 and 2.
	const Member expected[] = {
	    {"ConnectionType", INVOKE_PROPERTYGET, 1, 1, 0},
	    {"ConnectionType", INVOKE_PROPERTYPUT, 1, 1, 0},
	    {"Address", INVOKE_PROPERTYGET, 3, 1, 0},
	    {"Address", INVOKE_PROPERTYPUT, 3, 1, 0},
	    {"SystemPropertyType", INVOKE_PROPERTYGET, 16, 2, 0},
	    {"SystemPropertyMode", INVOKE_PROPERTYGET, 17, 2, 0},
	    {"SystemPropertyValue", INVOKE_PROPERTYGET, 18, 2, 0},
	    {"SystemPropertyValue", INVOKE_PROPERTYPUT, 18, 2, 0},
	    {"Commands", INVOKE_PROPERTYGET, 19, 1, 0},
	    {"Execute", INVOKE_FUNC, 20, 1, 0},
	    {"NumberOfSlots", INVOKE_PROPERTYGET, 21, 1, 0},
	    {"Connect", INVOKE_FUNC, 4, 4, 2},
	    {"Disconnect", INVOKE_FUNC, 5, 0, 0},
	    {"GetCrateMap", INVOKE_FUNC, 6, 6, 6},
	    {"CLibraryRelease", INVOKE_PROPERTYGET, 8, 1, 0},
	    {"ParameterProperty", INVOKE_PROPERTYGET, 11, 5, 1},
	    {"ChannelName", INVOKE_PROPERTYGET, 12, 3, 0},
	    {"ChannelName", INVOKE_PROPERTYPUT, 12, 3, 0},
	    {"ParameterValue", INVOKE_PROPERTYGET, 13, 4, 1},
	    {"ParameterValue", INVOKE_PROPERTYPUT, 13, 4, 1},
	    {"SystemProperties", INVOKE_PROPERTYGET, 14, 1, 0},
	    {"ParametersNames", INVOKE_PROPERTYGET, 15, 3, 1},
	};
	const std::vector<FuncDesc> &functions = info->description().functions;
	// The count is checked with ASSERT first, because the loop indexes `expected` by the same
	// slot.
	ASSERT_EQ(functions.size(), std::size(expected));
	for (std::size_t slot = 0; slot < functions.size(); ++slot) {
		const FuncDesc &f = functions[slot];
		const Member &m = expected[slot];
		// Failure messages name the slot from 1, matching the numbering of the expected table.
		SCOPED_TRACE(slot + 1);
		EXPECT_EQ(f.name, m.name);
		EXPECT_EQ(f.invkind, m.kind);
		EXPECT_EQ(f.memid, m.id);
		EXPECT_EQ(f.params.size(), m.params);
		// Counts the parameters flagged PARAMFLAG_FOPT. For example, GetCrateMap has 6 parameters
		// and all 6 are optional; ParameterValue has 4, of which 1 is optional.
		EXPECT_EQ(std::count_if(f.params.begin(), f.params.end(),
		                        [](const ParamDesc &p) { return (p.flags & PARAMFLAG_FOPT) != 0; }),
		          static_cast<std::ptrdiff_t>(m.optional));
		// Each help string is the member kind followed by its name. Execute gives "method
		// Execute"; both ConnectionType accessors give "property ConnectionType".
		EXPECT_EQ(f.help, std::string(f.invkind == INVOKE_FUNC ? "method " : "property ") + m.name);
	}
}

TEST(TypeLibrary, ClassInformationComesFromTheRegisteredLibrary)
{
	DispatchClient h = new_control();
	ComPtr<IProvideClassInfo2> class_info;
	ASSERT_EQ(h.get()->QueryInterface(IID_IProvideClassInfo2, class_info.put_void()), S_OK);
	ComPtr<ITypeInfo> info;
	ASSERT_EQ(class_info->GetClassInfo(info.put()), S_OK);
	EXPECT_EQ(info->description().kind, TKIND_COCLASS);
	EXPECT_EQ(info->description().help, "HVPowerSupply Class");
	// The coclass lists exactly one interface, and it is the one described by kInterfaceId.
	ASSERT_EQ(info->description().interfaces.size(), 1u);
	EXPECT_EQ(info->description().interfaces.front(), kInterfaceId);
	GUID source{};
	EXPECT_EQ(class_info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
	// GetGUID succeeds but returns GUID_NULL, so the class offers no default source interface.
	EXPECT_EQ(source, GUID_NULL);
}

} // namespace
} // namespace tenvolt_test

namespace tenvolt_test {
namespace {

// What the module carries as data: its type library, its toolbox bitmap and
// its registration script with the placeholder for its own path.
TEST(ModuleResources, BitmapAndScriptAreModuleData)
{
	const void *data = nullptr;
	std::size_t size = 0;
	// The type library is resource 1 of type RT_TYPELIB.
	EXPECT_EQ(find_module_resource(module_path().c_str(), RT_TYPELIB, 1, &data, &size), S_OK);

	// Id 102 is the same number that ToolboxBitmap32 names after the module path.
	ASSERT_EQ(find_module_resource(module_path().c_str(), "BITMAP", 102, &data, &size), S_OK);
	const auto *bmp = static_cast<const BYTE *>(data);
	// 54 bytes cover the 14-byte file header plus the 40-byte info header, the least that can be
	// read below.
	ASSERT_GE(size, 54u);
	// Reads a little-endian 32-bit field starting at the given byte offset.
	auto u32 = [&](std::size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24; };
	EXPECT_EQ(bmp[0], 'B');
	EXPECT_EQ(bmp[1], 'M');
	// Offset 2 of the file header holds the whole file size, which must equal the resource size.
	EXPECT_EQ(u32(2), static_cast<int>(size));
	EXPECT_EQ(u32(18), 19);                       // width
	EXPECT_EQ(u32(22), 22);                       // height
	EXPECT_EQ(bmp[28], 4);                        // 16 colours
	// 64 bytes are 16 palette entries of 4 bytes each. A row of 19 pixels at 4 bits is 9.5 bytes,
	// padded to a multiple of 4, which gives 12. With 22 rows: 14 + 40 + 64 + 264 = 382.
	EXPECT_EQ(size, 14u + 40u + 64u + 22u * 12u); // rows of 19 pixels padded to 12 bytes

	ASSERT_EQ(find_module_resource(module_path().c_str(), "REGISTRY", 103, &data, &size), S_OK);
	const std::string script(static_cast<const char *>(data), size);
	// The script holds the placeholder, while the registered InprocServer32 value in the first
	// test is the module path itself.
	EXPECT_NE(script.find("InprocServer32 = s '%MODULE%'"), std::string::npos);
}

} // namespace
} // namespace tenvolt_test
