/*
 * Exercises the registry layer against real files. Each test gets a private configuration folder
 * from TempConfigHome, calls set_value, create_key, query_value, open_key, subkeys and
 * delete_tree, then inspects the text file those calls leave behind. The checks cover the REGEDIT4
 * format and its escaping, case-insensitive lookups, subtree deletion, and refusal of malformed
 * input and damaged files. They also cover the XDG rules that pick the user's file and the system
 * search path, and how a lookup layers the user's file over the system files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/automation.h"
#include "temp_config.h"

using namespace automation;

using AutomationRegistry = TempConfigHome;

TEST_F(AutomationRegistry, ValuesPersistInTheRegFileUnderXdgConfigHome)
{
	// An empty value name is the key's default value, which the file writes as @=.
	ASSERT_EQ(registry::set_value("CLSID\\{X}", "", "Some Class"), S_OK);
	ASSERT_EQ(registry::set_value("CLSID\\{X}\\InprocServer32", "ThreadingModel", "Apartment"), S_OK);
	// The data holds a backslash and quotes so that the escaping check below can see how each is
	// written.
	ASSERT_EQ(registry::set_value("CLSID\\{X}\\Path", "", "C:\\dir \"quoted\""), S_OK);
	// create_key alone still writes a bracketed section header, even with no values under it.
	ASSERT_EQ(registry::create_key("CLSID\\{X}\\Control"), S_OK);
	// file_path must name the same XDG_CONFIG_HOME/automation/classes.reg that the fixture reads.
	EXPECT_EQ(registry::file_path(), registry_file().string());

	const std::string text = registry_text();
	// rfind starting at 0 can only match at the beginning, so this asserts that the file opens
	// with the REGEDIT4 header line.
	EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
	// Keys sit under HKEY_CLASSES_ROOT with their capitalization kept, as a bracketed header
	// followed by that key's values.
	EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID\\{X}]\n@=\"Some Class\"\n"), std::string::npos);
	EXPECT_NE(text.find("\"ThreadingModel\"=\"Apartment\""), std::string::npos);
	// On disk each backslash is doubled and each quote gains a backslash, so C:\dir "quoted" is
	// stored as C:\\dir \"quoted\".
	EXPECT_NE(text.find("@=\"C:\\\\dir \\\"quoted\\\"\""), std::string::npos);
	EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID\\{X}\\Control]"), std::string::npos);

	std::string value;
	ASSERT_EQ(registry::query_value("clsid\\{x}\\path", "", &value), S_OK); // names ignore case
	EXPECT_EQ(value, "C:\\dir \"quoted\"");
	ASSERT_EQ(registry::query_value("CLSID\\{X}\\InprocServer32", "threadingmodel", &value), S_OK);
	EXPECT_EQ(value, "Apartment");
	EXPECT_EQ(registry::open_key("CLSID\\{X}\\Control"), S_OK);
	// A key that exists but has no default value gives REGDB_E_KEYMISSING, the same code as a key
	// that is absent.
	EXPECT_EQ(registry::query_value("CLSID\\{X}\\Control", "", &value), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::query_value("CLSID\\{Y}", "", &value), REGDB_E_KEYMISSING);

	// No temporary file is left beside the registry.
	std::vector<std::string> files;
	for (const auto &e : std::filesystem::directory_iterator(registry_file().parent_path()))
		files.push_back(e.path().filename().string());
	std::sort(files.begin(), files.end());
	// Exactly the data file and its .lock companion must be present, so any other file left behind
	// by a write fails this check.
	EXPECT_EQ(files, (std::vector<std::string>{"classes.reg", "classes.reg.lock"}));
}

TEST_F(AutomationRegistry, DeleteTreeRemovesTheKeyAndEverythingBelowOnly)
{
	ASSERT_EQ(registry::set_value("CLSID\\{A}\\InprocServer32", "", "/a.so"), S_OK);
	ASSERT_EQ(registry::set_value("CLSID\\{A}\\MiscStatus\\1", "", "132497"), S_OK);
	ASSERT_EQ(registry::set_value("CLSID\\{B}", "", "B"), S_OK);
	// Deleting {A} must take its nested InprocServer32 and MiscStatus\1 keys with it, while the
	// sibling {B} stays.
	ASSERT_EQ(registry::delete_tree("CLSID\\{A}"), S_OK);
	EXPECT_EQ(registry::open_key("CLSID\\{A}"), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::open_key("CLSID\\{A}\\MiscStatus\\1"), REGDB_E_KEYMISSING);
	std::vector<std::string> left;
	// subkeys lists only the immediate children of CLSID, so after the delete the single entry is
	// {B}.
	ASSERT_EQ(registry::subkeys("CLSID", &left), S_OK);
	EXPECT_EQ(left, std::vector<std::string>{"{B}"});
	// A second delete of the same tree fails with REGDB_E_KEYMISSING instead of succeeding
	// quietly.
	EXPECT_EQ(registry::delete_tree("CLSID\\{A}"), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry_text().find("{A}"), std::string::npos);
}

TEST_F(AutomationRegistry, MalformedPathsAndValuesAreRefused)
{
	// An empty path, a leading or trailing separator, an empty segment between two backslashes and
	// an embedded newline are each refused.
	for (const char *path : {"", "\\CLSID", "CLSID\\", "CLSID\\\\x", "a\nb"}) {
		SCOPED_TRACE(path);
		EXPECT_EQ(registry::create_key(path), E_INVALIDARG);
	}
	EXPECT_EQ(registry::set_value("K", "", "two\nlines"), E_INVALIDARG);
	// Refused calls must not create the registry file at all.
	EXPECT_FALSE(std::filesystem::exists(registry_file()));
}

TEST_F(AutomationRegistry, ADamagedFileIsReportedAndNeverOverwritten)
{
	// The fifth line holds an unterminated quoted value name, and the error text must point at it.
	const std::string damaged = "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID]\n@=\"ok\"\n\"broken=\n";
	const struct {
		const char *name;
		std::string text;
	} cases[] = {
	    {"broken value", damaged},
	    {"no header", "[HKEY_CLASSES_ROOT\\CLSID]\n"},
	    {"foreign root", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n"},
	    {"unclosed key", "REGEDIT4\n[HKEY_CLASSES_ROOT\\X\n"},
	    {"value without key", "REGEDIT4\n@=\"x\"\n"},
	    {"unknown escape", "REGEDIT4\n[HKEY_CLASSES_ROOT\\X]\n@=\"a\\nb\"\n"},
	};
	// Every kind of damage must make reads, writes and deletes fail with REGDB_E_READREGDB. The
	// last error must name the file and a line, and the file's bytes must stay exactly as written.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		write_registry(c.text);
		std::string value;
		EXPECT_EQ(registry::query_value("CLSID", "", &value), REGDB_E_READREGDB);
		EXPECT_NE(last_error_text().find(registry_file().string()), std::string::npos) << last_error_text();
		EXPECT_NE(last_error_text().find("line"), std::string::npos);
		EXPECT_EQ(registry::set_value("CLSID", "", "new"), REGDB_E_READREGDB);
		EXPECT_EQ(registry::delete_tree("CLSID"), REGDB_E_READREGDB);
		EXPECT_EQ(registry_text(), c.text);
	}
	write_registry(damaged);
	std::string value;
	EXPECT_EQ(registry::open_key("CLSID"), REGDB_E_READREGDB);
	EXPECT_NE(last_error_text().find("line 5"), std::string::npos) << last_error_text();
}

TEST_F(AutomationRegistry, FallsBackToHomeConfigWithoutAnAbsoluteXdgConfigHome)
{
	// HOME points at the fixture folder so that the fallback path is predictable.
	ASSERT_EQ(setenv("HOME", dir_.c_str(), 1), 0);
	// Both an empty and a relative XDG_CONFIG_HOME are ignored, which sends the file to
	// HOME/.config/automation/classes.reg.
	for (const char *xdg : {"", "relative/dir"}) {
		SCOPED_TRACE(xdg);
		ASSERT_EQ(setenv("XDG_CONFIG_HOME", xdg, 1), 0);
		EXPECT_EQ(registry::file_path(), (dir_ / ".config/automation/classes.reg").string());
	}
	unsetenv("XDG_CONFIG_HOME");
	// The first write creates the missing .config/automation folders under HOME.
	ASSERT_EQ(registry::set_value("K", "n", "v"), S_OK);
	EXPECT_TRUE(std::filesystem::exists(dir_ / ".config/automation/classes.reg"));
}

TEST_F(AutomationRegistry, ALookupTakesEachClassWholeFromTheFirstFileThatNamesIt)
{
	const auto first = dir_ / "first", second = dir_ / "second";
	// Empty and relative entries of the search path are skipped.
	ASSERT_EQ(setenv("XDG_CONFIG_DIRS", ("::relative:" + first.string() + ":" + second.string() + ":").c_str(), 1), 0);
	// Of the six colon-separated entries only the two absolute folders remain, in their listed
	// order, each with automation/classes.reg appended.
	EXPECT_EQ(registry::system_file_paths(),
	          (std::vector<std::string>{system_file(first).string(), system_file(second).string()}));
	auto entry = [](const char *clsid, const char *module) {
		return std::string("[HKEY_CLASSES_ROOT\\CLSID\\") + clsid + "\\InprocServer32]\n@=\"" + module + "\"\n";
	};
	// The user's file defines {A}, a {D} with only a default value, and a Prog.A that has just a
	// CLSID subkey. These overlap the system files' classes so that the layering can be traced.
	write_registry("REGEDIT4\n" + entry("{A}", "/user/a.so") + "[HKEY_CLASSES_ROOT\\CLSID\\{D}]\n@=\"D\"\n" +
	               "[HKEY_CLASSES_ROOT\\Prog.A\\CLSID]\n@=\"{A}\"\n");
	write_file(system_file(first), "REGEDIT4\n" + entry("{A}", "/first/a.so") + entry("{B}", "/first/b.so") +
	                                   entry("{D}", "/first/d.so") + "[HKEY_CLASSES_ROOT\\Prog.A]\n\"x\"=\"1\"\n");
	write_file(system_file(second), "REGEDIT4\n" + entry("{B}", "/second/b.so") + entry("{C}", "/second/c.so"));

	const struct {
		const char *key;
		const char *name;
		HRESULT hr;
		const char *data;
	} cases[] = {
	    {"CLSID\\{A}\\InprocServer32", "", S_OK, "/user/a.so"},     // the user's file wins
	    {"CLSID\\{B}\\InprocServer32", "", S_OK, "/first/b.so"},    // then the first system folder
	    {"CLSID\\{C}\\InprocServer32", "", S_OK, "/second/c.so"},   // only in the last one
	    {"CLSID\\{D}\\InprocServer32", "", REGDB_E_KEYMISSING, ""}, // the user's {D} is the whole class
	    {"Prog.A\\CLSID", "", S_OK, "{A}"},
	    {"Prog.A", "x", REGDB_E_KEYMISSING, ""}, // a programmatic id is one class too
	    {"CLSID\\{E}", "", REGDB_E_KEYMISSING, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.key);
		std::string data;
		EXPECT_EQ(registry::query_value(c.key, c.name, &data), c.hr);
		EXPECT_EQ(data, c.data);
	}
	std::vector<std::string> classes;
	ASSERT_EQ(registry::subkeys("CLSID", &classes), S_OK);
	// Names come from the user's file first, in its order, then from each system file with repeats
	// dropped. That gives {A} and {D} from the user, then {B} from first and {C} from second.
	EXPECT_EQ(classes, (std::vector<std::string>{"{A}", "{D}", "{B}", "{C}"}));

	// Changes go to the user's file only; in the system's scope, to the first
	// system folder's, which lookups then read alone.
	ASSERT_EQ(registry::set_value("CLSID\\{B}\\InprocServer32", "", "/user/b.so"), S_OK);
	std::string data;
	// Once the user's file names {B}, it shadows the first system folder's {B} as a whole.
	ASSERT_EQ(registry::query_value("CLSID\\{B}\\InprocServer32", "", &data), S_OK);
	EXPECT_EQ(data, "/user/b.so");
	// In system scope, file_path names the first system folder's file and lookups read it alone,
	// so the second folder's {C} is not found.
	registry::set_scope(registry::Scope::system);
	EXPECT_EQ(registry::file_path(), system_file(first).string());
	ASSERT_EQ(registry::query_value("CLSID\\{B}\\InprocServer32", "", &data), S_OK);
	EXPECT_EQ(data, "/first/b.so");
	EXPECT_EQ(registry::open_key("CLSID\\{C}"), REGDB_E_KEYMISSING);
	ASSERT_EQ(registry::delete_tree("CLSID\\{B}"), S_OK);
	registry::set_scope(registry::Scope::user);
	EXPECT_EQ(read_file(system_file(first)).find("{B}"), std::string::npos);
	// Back in user scope, {B} still resolves through the user's own entry written above.
	EXPECT_EQ(registry::open_key("CLSID\\{B}"), S_OK);
}

TEST_F(AutomationRegistry, TheSystemFoldersDefaultToEtcXdg)
{
	// Both an empty and an unset XDG_CONFIG_DIRS fall back to the single folder /etc/xdg.
	for (const char *dirs : {static_cast<const char *>(""), static_cast<const char *>(nullptr)}) {
		SCOPED_TRACE(dirs ? "empty" : "unset");
		if (dirs)
			ASSERT_EQ(setenv("XDG_CONFIG_DIRS", dirs, 1), 0);
		else
			ASSERT_EQ(unsetenv("XDG_CONFIG_DIRS"), 0);
		EXPECT_EQ(registry::system_file_paths(), std::vector<std::string>{"/etc/xdg/automation/classes.reg"});
	}
	ASSERT_EQ(setenv("XDG_CONFIG_DIRS", "relative:also/relative", 1), 0);
	// When every entry is relative, none survives and the list stays empty instead of falling back
	// to /etc/xdg.
	EXPECT_TRUE(registry::system_file_paths().empty());
	registry::set_scope(registry::Scope::system);
	// With no system folder, system scope has no file, so file_path is empty and writes fail with
	// REGDB_E_WRITEREGDB.
	EXPECT_EQ(registry::file_path(), "");
	EXPECT_EQ(registry::set_value("K", "", "v"), REGDB_E_WRITEREGDB);
	// set_scope changes state shared by every registry call, so it is reset before the test ends.
	registry::set_scope(registry::Scope::user);
}
