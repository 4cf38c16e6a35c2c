/*
 * Tests of the automation layer and of the regsvr program that fills its registry. Each
 * AutomationDispatch test first registers the probe module by running regsvr as a child process,
 * so this process maps the module only when the class loader creates an object. The test then
 * reaches that object through DispatchClient or through a raw Invoke. The regsvr tests run the
 * program through the shell, or spawn it so it can be signalled. They then compare the registry
 * text, the file's state and the folder listing with what they were before, to show that a refusal
 * or an interruption left nothing behind.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "automation/automation.h"
#include "damaged_registries.h"
#include "temp_config.h"
#include "test_module.h"

using namespace automation;
using namespace probe;

// start_regsvr copies the whole current environment from here before adding its extra entries.
extern char **environ;

namespace {

// status is the exit code, or -1 when popen failed or the child did not exit normally, for example
// when a signal killed it.
struct CommandResult {
	int status;
	std::string output;
};

// Runs regsvr with the arguments (output: stdout and stderr together, or
// stdout alone).
CommandResult regsvr(const std::string &args, bool with_stderr = true)
{
	// The line goes through the shell, so args is split into words at its spaces; "-u " plus a
	// path becomes two arguments.
	const std::string command = std::string(REGSVR_PATH) + " " + args + (with_stderr ? " 2>&1" : " 2>/dev/null");
	FILE *pipe = popen(command.c_str(), "r");
	if (!pipe)
		return {-1, {}};
	std::string output;
	char buffer[512];
	// fgets reads at most 511 bytes at a time, so a longer line arrives in pieces that are
	// appended in order.
	while (std::fgets(buffer, sizeof buffer, pipe))
		output += buffer;
	// pclose gives the wait status, which is decoded here; death by a signal maps to -1.
	const int status = pclose(pipe);
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

bool module_loaded()
{
	// RTLD_NOLOAD returns a handle only when the module is already mapped and never loads it; the
	// extra reference is dropped at once so the check does not itself keep the module in memory.
	void *h = dlopen(PROBE_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
	if (h)
		dlclose(h);
	return h != nullptr;
}

} // namespace

// Each test registers the probe module (in a regsvr process of its own, so
// this process loads it only through the class loader).
class AutomationDispatch : public TempConfigHome
{
protected:
	// A fatal failure here stops the test before its body runs, so no test works on an
	// unregistered probe.
	void SetUp() override
	{
		TempConfigHome::SetUp();
		const CommandResult r = regsvr(PROBE_MODULE_PATH);
		ASSERT_EQ(r.status, 0) << r.output;
	}

	DispatchClient probe_object() { return DispatchClient::create(CLSID_Probe); }

	// A raw Invoke with rgvarg given in call order (it is reversed here).
	HRESULT invoke(IDispatch *d, DISPID id, WORD flags, std::vector<Variant> args, std::vector<DISPID> named,
	               Variant *result, UINT *arg_err = nullptr)
	{
		// args is taken by value and lives until Invoke returns, so the VARIANT structs copied
		// into raw still point at text it owns. Call order {a, b} becomes rgvarg {b, a}.
		std::vector<VARIANT> raw;
		for (auto it = args.rbegin(); it != args.rend(); ++it)
			raw.push_back(it->ref());
		DISPPARAMS dp{raw.data(), named.data(), static_cast<UINT>(raw.size()), static_cast<UINT>(named.size())};
		// A sentinel: a caller that gets 12345 back knows Invoke left the argument index alone,
		// and one that gets any other value knows Invoke wrote it.
		UINT err = 12345;
		// A null result is passed for puts, which return nothing.
		const HRESULT hr = d->Invoke(id, GUID_NULL, 0, flags, &dp, result ? result->put() : nullptr, nullptr, &err);
		if (arg_err)
			*arg_err = err;
		return hr;
	}
};

TEST_F(AutomationDispatch, CreatesTheClassByClassIdAndByProgrammaticId)
{
	// The class id as text, the programmatic id and the version-independent one must each reach
	// the same class, whose Value starts at 7.
	for (const std::string &id :
	     {to_string(CLSID_Probe), std::string(kProgId), std::string(kVersionIndependentProgId)}) {
		SCOPED_TRACE(id);
		DispatchClient p = DispatchClient::create(id);
		EXPECT_EQ(to_short(p.get(kValue)), 7);
	}
	CLSID clsid;
	EXPECT_EQ(CLSIDFromProgID(u"Probe.Nothing", &clsid), REGDB_E_CLASSNOTREG);
	ComPtr<IDispatch> d;
	// An interface id used as a class id is not a registered class.
	EXPECT_EQ(CoCreateInstance(IID_IProbe, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, d.put_void()),
	          REGDB_E_CLASSNOTREG);
	// Any non-null outer unknown asks for aggregation, which the probe class refuses.
	ComPtr<IUnknown> outer(probe_object().get());
	EXPECT_EQ(CoCreateInstance(CLSID_Probe, outer.get(), CLSCTX_INPROC_SERVER, IID_IDispatch, d.put_void()),
	          CLASS_E_NOAGGREGATION);
}

TEST_F(AutomationDispatch, AModuleThatCannotBeLoadedGivesItsReason)
{
	// The server path given under this id does not exist, so loading the module fails and the
	// error must name that path.
	ASSERT_EQ(registry::set_value("CLSID\\" + to_string(IID_IProbe) + "\\InprocServer32", "", "/nonexistent/x.so"),
	          S_OK);
	ComPtr<IDispatch> d;
	EXPECT_EQ(CoCreateInstance(IID_IProbe, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, d.put_void()),
	          CO_E_DLLNOTFOUND);
	EXPECT_NE(last_error_text().find("/nonexistent/x.so"), std::string::npos);
	try {
		DispatchClient::create(IID_IProbe);
		FAIL() << "no error";
	} catch (const Error &e) {
		EXPECT_EQ(e.hr(), CO_E_DLLNOTFOUND);
		EXPECT_NE(std::string(e.what()).find("/nonexistent/x.so"), std::string::npos) << e.what();
	}
}

TEST_F(AutomationDispatch, PropertiesGetAndPutThroughTheClientHelper)
{
	DispatchClient p = probe_object();
	p.put(kValue, SHORT{-3});
	EXPECT_EQ(to_short(p.get(kValue)), -3);
	// The stored value keeps the declared type VT_I2 whatever type was put.
	p.put(kValue, "12"); // a text converts to the declared 16-bit integer
	EXPECT_EQ(p.get(kValue).vt(), VT_I2);
	EXPECT_EQ(to_long(p.get(kValue)), 12);
	p.put(kName, "C\xB0 probe");
	EXPECT_EQ(to_string(p.get(kName)), "C\xB0 probe");
	p.put(kItem, {SHORT{2}}, 1500.5); // a parameterised property: index, then the put value
	EXPECT_EQ(p.get(kItem, {SHORT{2}}).vt(), VT_R8);
	// The index given as a double selects item 2 too, so the index is converted as well as the
	// value.
	EXPECT_DOUBLE_EQ(to_double(p.get(kItem, {2.0})), 1500.5);
	p.put(kMode, LONG{pmAuto});
	EXPECT_EQ(p.get(kMode).vt(), VT_I4);
	EXPECT_EQ(to_long(p.get(kMode)), pmAuto);
	// Value is 12 at this point, so Scale(2.0, 0.5f) must give 12 * 2.0 + 0.5 = 24.5.
	EXPECT_DOUBLE_EQ(to_double(p.call(kScale, {2.0, 0.5f})), 12 * 2.0 + 0.5);
}

TEST_F(AutomationDispatch, TextArgumentsOfEveryLengthArriveWhole)
{
	DispatchClient p = probe_object();
	// The texts are empty, 31 and 32 bytes long, and with bytes above 0x7F. Each goes through a
	// string_view, a C string and an optional variant parameter.
	const std::string short_text(31, 'a'), long_text(32, 'b'), eight_bit = "C\xB0 \xFF";
	for (const std::string &text : {std::string(), std::string("V0Set"), short_text, long_text, eight_bit}) {
		p.put(kName, std::string_view(text));
		EXPECT_EQ(to_string(p.get(kName)), text);
		p.put(kName, text.c_str());
		EXPECT_EQ(to_string(p.get(kName)), text);
		EXPECT_EQ(to_string(p.call(kDescribe, {std::string_view(text), std::string_view(text)})),
		          text + text); // a text in a variant parameter too
	}
	// Wide texts: characters above 0xFF, an embedded NUL (hence the explicit length 3) and 40
	// characters.
	for (std::u16string_view text : {std::u16string_view(u"\u0100\u20AC"), std::u16string_view(u"a\0b", 3),
	                                 std::u16string_view(u"0123456789012345678901234567890123456789")}) {
		p.put(kName, text);
		// The reply is read as a raw BSTR view, so the comparison covers its whole length, NUL
		// included.
		EXPECT_EQ(bstr_view(p.get(kName).ref().bstrVal), text);
	}
	// A copy of an argument lends its own text.
	std::optional<Arg> first(std::in_place, "copied");
	const Arg copy = *first;
	first.reset();
	p.put(kName, copy);
	EXPECT_EQ(to_string(p.get(kName)), "copied");
	// Passed by value into an out variant, a text is copied, and the caller's stays as it was.
	Variant count;
	p.call(kFill, {out(count), "lent"});
	EXPECT_EQ(to_short(count), 2);
}

TEST_F(AutomationDispatch, LeftOutOptionalsArriveAsTheMissingMarker)
{
	DispatchClient p = probe_object();
	// One argument leaves the optional Suffix out; Describe shows such a parameter as "<missing>",
	// the same as an explicit missing marker, while SHORT 5 shows as "5".
	EXPECT_EQ(to_string(p.call(kDescribe, {"a"})), "a<missing>");
	EXPECT_EQ(to_string(p.call(kDescribe, {"a", missing})), "a<missing>");
	EXPECT_EQ(to_string(p.call(kDescribe, {"a", SHORT{5}})), "a5");
}

TEST_F(AutomationDispatch, OutVariantsAreFilledThroughTheirReference)
{
	DispatchClient p = probe_object();
	Variant count, names;
	// out() passes a reference, so Fill writes the count and the array of names into the caller's
	// variants.
	p.call(kFill, {out(count), out(names)});
	EXPECT_EQ(count.vt(), VT_I2);
	EXPECT_EQ(to_short(count), 2);
	EXPECT_EQ(names.vt(), VT_ARRAY | VT_BSTR);
	EXPECT_EQ(to_strings(names), (std::vector<std::string>{"Temp", "C\xB0"}));

	Variant only_names;
	// A missing first argument skips the count; a single argument fills only the count.
	p.call(kFill, {missing, out(only_names)});
	EXPECT_EQ(to_strings(only_names).size(), 2u);
	Variant only_count;
	p.call(kFill, {out(only_count)});
	EXPECT_EQ(to_short(only_count), 2);

	// Passed by value, the caller's text is neither freed nor replaced.
	const Variant text("kept");
	p.call(kFill, {text, text});
	EXPECT_EQ(to_string(text), "kept");
}

TEST_F(AutomationDispatch, NamedArgumentsAndTheNamedPutValue)
{
	DispatchClient p = probe_object();
	Variant result;
	// Describe(Suffix:="!", Prefix:="x"): named ids are parameter positions.
	ASSERT_EQ(invoke(p.get(), kDescribe, DISPATCH_METHOD, {Variant("x"), Variant("!")}, {0, 1}, &result), S_OK);
	EXPECT_EQ(to_string(result), "!x"); // rgvarg[0] is named 0: the Prefix
	// A put without DISPID_PROPERTYPUT, or DISPID_PROPERTYPUT outside a put.
	EXPECT_EQ(invoke(p.get(), kValue, DISPATCH_PROPERTYPUT, {Variant(SHORT{1})}, {}, nullptr), DISP_E_PARAMNOTFOUND);
	EXPECT_EQ(invoke(p.get(), kDescribe, DISPATCH_METHOD, {Variant("x")}, {DISPID_PROPERTYPUT}, &result),
	          DISP_E_PARAMNOTFOUND);
	UINT err = 0;
	// An unknown named id gives DISP_E_PARAMNOTFOUND with the argument index set to 0, not left at
	// the sentinel.
	EXPECT_EQ(invoke(p.get(), kDescribe, DISPATCH_METHOD, {Variant("x")}, {7}, &result, &err), DISP_E_PARAMNOTFOUND);
	EXPECT_EQ(err, 0u);
	// A LONG 9 converts to the property's 16-bit type.
	ASSERT_EQ(invoke(p.get(), kValue, DISPATCH_PROPERTYPUT, {Variant(LONG{9})}, {DISPID_PROPERTYPUT}, nullptr), S_OK);
	EXPECT_EQ(to_short(p.get(kValue)), 9);
	// A named argument that does not convert is told by its place in rgvarg.
	for (const UINT wrong : {0u, 1u}) {
		SCOPED_TRACE(wrong);
		std::vector<Variant> args = {Variant(1.0), Variant(1.0)};
		// With wrong = 0 the text goes to args[1], which is rgvarg[0], so the reported index must
		// be 0; the index counts places in rgvarg, not parameter positions.
		args[1 - wrong] = Variant("x"); // rgvarg runs backwards
		EXPECT_EQ(invoke(p.get(), kScale, DISPATCH_METHOD, args, {0, 1}, &result, &err), DISP_E_TYPEMISMATCH);
		EXPECT_EQ(err, wrong);
	}
}

TEST_F(AutomationDispatch, CallErrorsCarryTheirStatus)
{
	DispatchClient p = probe_object();
	// put marks the cases that pass DISPID_PROPERTYPUT as their one named id. The index expected
	// for "text for a number" is 1, because the text is first in call order. The overflow cases
	// send 40000, above the 16-bit maximum of 32767, and 1e300, beyond the float parameter's
	// range.
	const struct {
		const char *name;
		DISPID id;
		WORD flags;
		std::vector<Variant> args;
		bool put;
		HRESULT hr;
		UINT arg_err; // index in rgvarg, or ~0u when not set
	} cases[] = {
	    {"unknown id", 99, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND, ~0u},
	    {"method called as a property get", kFail, DISPATCH_PROPERTYGET, {}, false, DISP_E_MEMBERNOTFOUND, ~0u},
	    {"put of a method", kFail, DISPATCH_PROPERTYPUT, {Variant(SHORT{1})}, true, DISP_E_MEMBERNOTFOUND, ~0u},
	    {"too many arguments", kValue, DISPATCH_PROPERTYGET, {Variant(SHORT{1})}, false, DISP_E_BADPARAMCOUNT, ~0u},
	    {"too few arguments", kScale, DISPATCH_METHOD, {Variant(1.0)}, false, DISP_E_BADPARAMCOUNT, ~0u},
	    {"required argument missing",
	     kDescribe,
	     DISPATCH_METHOD,
	     {Variant::missing()},
	     false,
	     DISP_E_PARAMNOTOPTIONAL,
	     0},
	    {"text for a number", kScale, DISPATCH_METHOD, {Variant("x"), Variant(1.0)}, false, DISP_E_TYPEMISMATCH, 1},
	    {"overflowing put", kValue, DISPATCH_PROPERTYPUT, {Variant(LONG{40000})}, true, DISP_E_OVERFLOW, 0},
	    {"overflowing float", kScale, DISPATCH_METHOD, {Variant(1.0), Variant(1e300)}, false, DISP_E_OVERFLOW, 0},
	    {"member's own failure", kFail, DISPATCH_METHOD, {}, false, E_FAIL, ~0u},
	    {"member's own refusal", kMode, DISPATCH_PROPERTYPUT, {Variant(LONG{5})}, true, E_INVALIDARG, ~0u},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Variant result;
		UINT err = 0;
		const HRESULT hr =
		    invoke(p.get(), c.id, c.flags, c.args,
		           c.put ? std::vector<DISPID>{DISPID_PROPERTYPUT} : std::vector<DISPID>{}, &result, &err);
		EXPECT_EQ(hr, c.hr) << hresult_text(hr);
		if (c.arg_err != ~0u) {
			EXPECT_EQ(err, c.arg_err);
		}
		// Whatever the error, the result variant must stay empty.
		EXPECT_EQ(result.vt(), VT_EMPTY);
	}
	try {
		// Through the client helper the same overflow becomes an Error whose text names the
		// status.
		p.put(kValue, LONG{40000});
		FAIL() << "no error";
	} catch (const Error &e) {
		EXPECT_EQ(e.hr(), DISP_E_OVERFLOW);
		EXPECT_NE(std::string(e.what()).find("DISP_E_OVERFLOW"), std::string::npos);
	}
}

TEST_F(AutomationDispatch, AnExceptionInAMemberBecomesDispException)
{
	DispatchClient p = probe_object();
	try {
		// A C++ exception thrown inside the member reaches the caller as an Error with E_FAIL and
		// the exception's own message.
		p.call(kThrow);
		FAIL() << "no error";
	} catch (const Error &e) {
		EXPECT_EQ(e.hr(), E_FAIL);
		EXPECT_NE(std::string(e.what()).find("probe threw"), std::string::npos) << e.what();
	}
}

TEST_F(AutomationDispatch, NamesMapToIdsWithoutRegardToCase)
{
	DispatchClient p = probe_object();
	EXPECT_EQ(p.id_of("describe"), kDescribe);
	EXPECT_EQ(p.id_of("SCALE"), kScale);
	// The first name is the member and the rest are its parameter names. "suffix" matches position
	// 1 regardless of case, and the unknown name gets DISPID_UNKNOWN while the known ids are still
	// filled in.
	std::u16string member = u"Describe", known = u"suffix", unknown = u"Nope";
	LPOLESTR names[] = {member.data(), known.data(), unknown.data()};
	DISPID ids[3] = {};
	EXPECT_EQ(p.get()->GetIDsOfNames(GUID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
	EXPECT_EQ(ids[0], kDescribe);
	EXPECT_EQ(ids[1], 1);
	EXPECT_EQ(ids[2], DISPID_UNKNOWN);
	try {
		p.id_of("Nothing");
		FAIL() << "no error";
	} catch (const Error &e) {
		EXPECT_EQ(e.hr(), DISP_E_UNKNOWNNAME);
	}
}

TEST_F(AutomationDispatch, LateBindingNeedsTheRegisteredTypeLibrary)
{
	// Only the type library keys go. Member access then fails while creation still works, so
	// dispatch depends on the registered library.
	ASSERT_EQ(registry::delete_tree("TypeLib\\" + to_string(LIBID_ProbeLib)), S_OK);
	DispatchClient p = probe_object(); // creation needs only the class keys
	try {
		p.get(kValue);
		FAIL() << "no error";
	} catch (const Error &e) {
		EXPECT_EQ(e.hr(), TYPE_E_LIBNOTREGISTERED);
	}
}

TEST_F(AutomationDispatch, ClassInfoAndDocumentationComeFromTheTypeLibrary)
{
	DispatchClient p = probe_object();
	ComPtr<IDispatch> d(p.get());
	ComPtr<IProvideClassInfo2> info;
	ASSERT_EQ(d.query(IID_IProvideClassInfo2, &info), S_OK);
	ComPtr<ITypeInfo> coclass;
	ASSERT_EQ(info->GetClassInfo(coclass.put()), S_OK);
	EXPECT_EQ(coclass->description().kind, TKIND_COCLASS);
	EXPECT_EQ(coclass->description().interfaces.at(0), IID_IProbe);

	ComPtr<ITypeInfo> iface;
	ASSERT_EQ(d->GetTypeInfo(0, 0, iface.put()), S_OK);
	Bstr name, doc;
	ASSERT_EQ(iface->GetDocumentation(kDescribe, name.put(), doc.put(), nullptr, nullptr), S_OK);
	EXPECT_EQ(name.latin1(), "Describe");
	EXPECT_EQ(doc.latin1(), "method Describe");
	// 42 is not a member id of the interface.
	EXPECT_EQ(iface->GetDocumentation(42, name.put(), nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
	ComPtr<ITypeLib> lib;
	ASSERT_EQ(iface->GetContainingTypeLib(lib.put(), nullptr), S_OK);
	// Index -1 asks for the library's own name and documentation.
	ASSERT_EQ(lib->GetDocumentation(-1, name.put(), doc.put(), nullptr, nullptr), S_OK);
	EXPECT_EQ(name.latin1(), "ProbeLib");
	EXPECT_EQ(lib->GetTypeInfoCount(), 3u);
}

TEST_F(AutomationDispatch, ModulesUnloadOnlyWhenTheyAllowIt)
{
	// SetUp's regsvr loaded the module in its own process only.
	EXPECT_FALSE(module_loaded());
	{
		DispatchClient p = probe_object();
		EXPECT_TRUE(module_loaded());
		// With an object alive, the module must refuse to unload.
		CoFreeUnusedLibraries();
		EXPECT_TRUE(module_loaded()); // an object is alive
	}
	// p has been destroyed at the end of the block, so the module may unload now.
	CoFreeUnusedLibraries();
	EXPECT_FALSE(module_loaded());
	EXPECT_EQ(to_short(probe_object().get(kValue)), 7); // loads again on demand
}

TEST_F(AutomationDispatch, RegsvrRegistersOnceAndUnregistersItsKeys)
{
	// Snapshot after SetUp's registration: registering a second time must leave the text
	// unchanged.
	const std::string registered = registry_text();
	std::string path;
	ASSERT_EQ(registry::query_value("CLSID\\" + to_string(CLSID_Probe) + "\\InprocServer32", "", &path), S_OK);
	char resolved[PATH_MAX];
	// The registry keeps the resolved absolute path, which realpath gives for comparison.
	ASSERT_NE(realpath(PROBE_MODULE_PATH, resolved), nullptr);
	EXPECT_EQ(path, resolved);
	ASSERT_EQ(registry::query_value("TypeLib\\" + to_string(LIBID_ProbeLib) + "\\1.0\\409\\linux64", "", &path), S_OK);
	EXPECT_EQ(path, resolved);

	CommandResult r = regsvr(PROBE_MODULE_PATH);
	ASSERT_EQ(r.status, 0) << r.output;
	EXPECT_EQ(r.output, std::string("regsvr: registered ") + resolved + " in " + registry::file_path() + "\n");
	EXPECT_EQ(registry_text(), registered);

	r = regsvr(std::string("-u ") + PROBE_MODULE_PATH);
	ASSERT_EQ(r.status, 0) << r.output;
	EXPECT_EQ(r.output,
	          std::string("regsvr: removed the registration of ") + resolved + " from " + registry::file_path() + "\n");
	// Unregistering removes the class, programmatic id and type library keys but keeps the shared
	// CLSID container.
	EXPECT_EQ(registry::open_key("CLSID\\" + to_string(CLSID_Probe)), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::open_key(std::string(kProgId)), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::open_key("TypeLib\\" + to_string(LIBID_ProbeLib)), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::open_key("CLSID"), S_OK);
}

TEST_F(AutomationDispatch, RegsvrReportsFailuresWithAMessageAndAnExitCode)
{
	const struct {
		std::string args;
		int status;
		const char *message;
	} cases[] = {
	    {"", 2, "usage"},
	    {"-x " + std::string(PROBE_MODULE_PATH), 2, "usage"},
	    {"/nonexistent/module.so", 3, "cannot find"},
	    {AUTOMATION_LIBRARY_PATH, 3, "does not export DllRegisterServer"},
	};
	// Status 2 is for usage errors and 3 for a module that cannot be found or lacks
	// DllRegisterServer.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args);
		const CommandResult r = regsvr(c.args);
		EXPECT_EQ(r.status, c.status);
		EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
	}
	// --help: the usage on standard output, exit status 0.
	const CommandResult help = regsvr("--help", false);
	EXPECT_EQ(help.status, 0);
	EXPECT_EQ(help.output.rfind("usage: regsvr [-u] MODULE\n", 0), 0u) << help.output;
	EXPECT_NE(help.output.find(registry::file_path()), std::string::npos) << help.output;

	write_registry("REGEDIT4\n[HKEY_CLASSES_ROOT\\X\n");
	const CommandResult r = regsvr(PROBE_MODULE_PATH);
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.output.find("REGDB_E_READREGDB"), std::string::npos) << r.output;
	EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

TEST(AutomationTypeLib, DescriptionsThatDoNotFitTheirFunctionsAreRefused)
{
	// Each description below breaks a rule a property or method must keep, such as a retval that
	// is not last or an optional that is not a variant; the refusal must name the function.
	const Binding *get_value = &bind<&IProbe::get_Value>;
	const struct {
		const char *name;
		FuncDesc f;
	} cases[] = {
	    {"wrong kind", {1, "Value", INVOKE_PROPERTYGET, {{"pVal", VT_BSTR, PARAMFLAG_FRETVAL}}, "", get_value}},
	    {"wrong count", {1, "Value", INVOKE_PROPERTYGET, {}, "", get_value}},
	    {"retval not last",
	     {3,
	      "Describe",
	      INVOKE_FUNC,
	      {{"Prefix", VT_BSTR}, {"pVal", VT_BSTR, PARAMFLAG_FRETVAL}, {"Suffix", VT_VARIANT, PARAMFLAG_FOPT}},
	      "",
	      nullptr}},
	    {"optional non-variant", {2, "Name", INVOKE_PROPERTYPUT, {{"", VT_BSTR, PARAMFLAG_FOPT}}, "", nullptr}},
	    {"put without value", {2, "Name", INVOKE_PROPERTYPUT, {}, "", nullptr}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// A library with one dispatch interface holding only the case's function.
		const TypeLibDesc desc{"L", GUID_NULL, 1, 0,
		                       0,   "",        0, {TypeDesc{TKIND_DISPATCH, "I", IID_IProbe, "", 0, {}, {c.f}}}};
		ComPtr<ITypeLib> lib;
		EXPECT_EQ(CreateTypeLibFromDesc(desc, lib.put()), E_INVALIDARG);
		EXPECT_NE(last_error_text().find(std::string(c.f.name)), std::string::npos) << last_error_text();
	}
}

using AutomationSystemRegistry = TempConfigHome;

TEST_F(AutomationSystemRegistry, AClassRegisteredForTheSystemLoadsBesideAnEmptyUserRegistry)
{
	// The user registry is kept empty, so the class can only be found in the system file.
	write_registry("REGEDIT4\n\n");
	const std::string system = system_file(dir_ / "system").string();
	char resolved[PATH_MAX];
	ASSERT_NE(realpath(PROBE_MODULE_PATH, resolved), nullptr);
	CommandResult r = regsvr(std::string("--system ") + PROBE_MODULE_PATH);
	ASSERT_EQ(r.status, 0) << r.output;
	EXPECT_EQ(r.output, std::string("regsvr: registered ") + resolved + " in " + system + "\n");
	// A --system registration must not touch the user's file.
	EXPECT_EQ(registry_text(), "REGEDIT4\n\n");
	// Every user of the machine reads it; the user's own stays private.
	for (const auto &[path, mode] : {std::pair{std::filesystem::path(system), 0644},
	                                 std::pair{std::filesystem::path(system).parent_path(), 0755}}) {
		struct stat st;
		ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
		EXPECT_EQ(st.st_mode & 0777, static_cast<mode_t>(mode)) << path;
	}
	EXPECT_EQ(to_short(DispatchClient::create(CLSID_Probe).get(kValue)), 7);
	EXPECT_EQ(to_short(DispatchClient::create(kProgId).get(kValue)), 7);

	r = regsvr(std::string("-u --system ") + PROBE_MODULE_PATH);
	ASSERT_EQ(r.status, 0) << r.output;
	EXPECT_EQ(r.output, std::string("regsvr: removed the registration of ") + resolved + " from " + system + "\n");
	// After unregistering, the system file keeps no trace of the class id, and creation fails.
	EXPECT_EQ(read_file(system).find(to_string(CLSID_Probe)), std::string::npos);
	ComPtr<IUnknown> object;
	EXPECT_EQ(CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()),
	          REGDB_E_CLASSNOTREG);
}

namespace {

// regsvr started with the extra environment entries, without waiting for it.
pid_t start_regsvr(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
	// envp points into all_env, so all_env must outlive posix_spawn.
	std::vector<std::string> all_env;
	for (char **e = environ; *e; ++e)
		all_env.emplace_back(*e);
	all_env.insert(all_env.end(), env.begin(), env.end());
	std::vector<char *> argv{const_cast<char *>(REGSVR_PATH)}, envp;
	for (const std::string &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	for (std::string &e : all_env)
		envp.push_back(e.data());
	envp.push_back(nullptr);
	posix_spawn_file_actions_t quiet;
	posix_spawn_file_actions_init(&quiet);
	// Only stdout is silenced; stderr is inherited.
	posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t child = -1;
	// A failed spawn returns -1, which the callers' ASSERT_GT catches.
	if (posix_spawn(&child, REGSVR_PATH, &quiet, nullptr, argv.data(), envp.data()) != 0)
		child = -1;
	posix_spawn_file_actions_destroy(&quiet);
	return child;
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path &folder)
{
	std::vector<std::string> names;
	// directory_iterator's order is unspecified, so sorting makes the comparison stable.
	for (const auto &e : std::filesystem::directory_iterator(folder))
		names.push_back(e.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

} // namespace

using Regsvr = TempConfigHome;

TEST_F(Regsvr, RefusesARegistryItCannotTrustAndLeavesItAlone)
{
	// For every damaged file, both registering and unregistering must exit with 1 and name the
	// file, the fault and its line when there is one. The file's state and the folder listing must
	// stay as they were.
	for (const damaged_registries::Case &c : damaged_registries::cases()) {
		SCOPED_TRACE(c.name);
		// The folder must exist before the first case; later cases find it already there.
		std::filesystem::create_directories(registry_file().parent_path());
		c.make(registry_file());
		const std::string before = damaged_registries::state(registry_file());
		for (const char *args : {"", "-u "}) {
			const CommandResult r = regsvr(args + std::string(PROBE_MODULE_PATH));
			EXPECT_EQ(r.status, 1);
			EXPECT_NE(r.output.find(registry_file().string()), std::string::npos) << r.output;
			EXPECT_NE(r.output.find(c.words), std::string::npos) << r.output;
			if (c.line) {
				EXPECT_NE(r.output.find("line " + std::to_string(c.line) + ":"), std::string::npos) << r.output;
			}
		}
		EXPECT_EQ(damaged_registries::state(registry_file()), before);
		// Only the registry itself may be in the folder: no temporary or backup file.
		EXPECT_EQ(names_in(registry_file().parent_path()), std::vector<std::string>{"classes.reg"});
		// remove_all also clears the folder case and removes a symlink without following it.
		std::filesystem::remove_all(registry_file());
	}
}

TEST_F(Regsvr, AnInterruptedRegistrationLeavesTheFileAsItWas)
{
	write_registry("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Other]\n@=\"kept\"\n\n");
	const std::string before = registry_text();
	// Ctrl-C in the middle of the module's registration.
	pid_t child = start_regsvr({PROBE_MODULE_PATH}, {"PROBE_INTERRUPT_AFTER=3"});
	ASSERT_GT(child, 0);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
	EXPECT_EQ(registry_text(), before);
	EXPECT_EQ(names_in(registry_file().parent_path()), std::vector<std::string>{"classes.reg"});

	// The whole registration, and how long it takes.
	const auto started = std::chrono::steady_clock::now();
	ASSERT_EQ(regsvr(PROBE_MODULE_PATH).status, 0);
	const auto took = std::chrono::steady_clock::now() - started;
	const std::string after = registry_text();
	ASSERT_NE(after, before);

	// SIGINT or SIGTERM at moments spread over such a run finds the old file
	// or the new one, and never a temporary file.
	constexpr int kTries = 16;
	for (int i = 0; i < kTries; ++i) {
		SCOPED_TRACE(i);
		write_registry(before);
		child = start_regsvr({PROBE_MODULE_PATH}, {});
		ASSERT_GT(child, 0);
		// Try i waits took * i / 16: try 0 signals at once and try 8 halfway through.
		std::this_thread::sleep_for(took * i / kTries);
		// Odd tries send SIGTERM and even ones SIGINT.
		kill(child, i % 2 ? SIGTERM : SIGINT);
		ASSERT_EQ(waitpid(child, &status, 0), child);
		const std::string text = registry_text();
		EXPECT_TRUE(text == before || text == after) << text;
		EXPECT_EQ(names_in(registry_file().parent_path()), std::vector<std::string>{"classes.reg"});
	}
}

TEST_F(Regsvr, RemovesOnlyWhatItRegisteredAndSaysWhenThereWasNothing)
{
	char resolved[PATH_MAX];
	ASSERT_NE(realpath(PROBE_MODULE_PATH, resolved), nullptr);
	ASSERT_EQ(regsvr(PROBE_MODULE_PATH).status, 0);
	CommandResult r = regsvr(std::string("-u ") + PROBE_MODULE_PATH);
	ASSERT_EQ(r.status, 0) << r.output;
	// The type library's parents go with it; the class container stays.
	EXPECT_EQ(registry_text(), "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID]\n\n");
	EXPECT_EQ(names_in(registry_file().parent_path()), std::vector<std::string>{"classes.reg"});

	// A second removal finds nothing, exits with 0, says so, and leaves the file as it was.
	r = regsvr(std::string("-u ") + PROBE_MODULE_PATH);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.output,
	          std::string("regsvr: nothing of ") + resolved + " was registered in " + registry_file().string() + "\n");
	EXPECT_EQ(registry_text(), "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID]\n\n");
}

TEST_F(Regsvr, NamesWhatIsWrongWithItsCommandLineAndGivesItsVersion)
{
	const std::string module = PROBE_MODULE_PATH;
	const struct {
		std::string args;
		const char *message;
	} cases[] = {
	    {"-x " + module, "regsvr: unknown option -x\n"}, {"--sytem " + module, "regsvr: unknown option --sytem\n"},
	    {"-u -u " + module, "regsvr: -u given twice\n"}, {module + " " + module, "regsvr: one module only"},
	    {"--system", "regsvr: no module named\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.args);
		const CommandResult r = regsvr(c.args);
		EXPECT_EQ(r.status, 2);
		// rfind with position 0 tests that the output starts with the message.
		EXPECT_EQ(r.output.rfind(c.message, 0), 0u) << r.output;
		EXPECT_NE(r.output.find("usage: regsvr"), std::string::npos) << r.output;
	}
	const CommandResult help = regsvr("--help", false);
	EXPECT_NE(help.output.find("regsvr [-u] --system MODULE\n"), std::string::npos) << help.output;
	EXPECT_NE(help.output.find(system_file(dir_ / "system").string()), std::string::npos) << help.output;
	const CommandResult version = regsvr("--version", false);
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.output, "regsvr " VOLTARYX_VERSION "\n");
	// None of these command lines may create the registry folder.
	EXPECT_FALSE(std::filesystem::exists(registry_file().parent_path()));
}

TEST_F(AutomationDispatch, AModuleRegisteredByARelativePathIsNotLoaded)
{
	const std::filesystem::path module(PROBE_MODULE_PATH);
	// Only the file name is stored, a relative path.
	ASSERT_EQ(
	    registry::set_value("CLSID\\" + to_string(CLSID_Probe) + "\\InprocServer32", "", module.filename().string()),
	    S_OK);
	// Even from the module's own folder, where dlopen would find it.
	const auto here = std::filesystem::current_path();
	std::filesystem::current_path(module.parent_path());
	ComPtr<IUnknown> object;
	// EXPECT rather than ASSERT, so the working folder is always restored below.
	EXPECT_EQ(CoCreateInstance(CLSID_Probe, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()),
	          REGDB_E_INVALIDVALUE);
	std::filesystem::current_path(here);
	EXPECT_NE(last_error_text().find("not an absolute path"), std::string::npos) << last_error_text();
	// The refusal comes before any dlopen, so the module was never mapped.
	EXPECT_FALSE(module_loaded());
}
