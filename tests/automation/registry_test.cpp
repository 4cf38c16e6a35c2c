#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/automation.h"
#include "damaged_registries.h"
#include "temp_config.h"

using namespace automation;

using AutomationRegistry = TempConfigHome;

TEST_F(AutomationRegistry, ValuesPersistInTheRegFileUnderXdgConfigHome)
{
	ASSERT_EQ(registry::set_value("CLSID\\{X}", "", "Some Class"), S_OK);
	ASSERT_EQ(registry::set_value("CLSID\\{X}\\InprocServer32", "ThreadingModel", "Apartment"), S_OK);
	ASSERT_EQ(registry::set_value("CLSID\\{X}\\Path", "", "C:\\dir \"quoted\""), S_OK);
	ASSERT_EQ(registry::create_key("CLSID\\{X}\\Control"), S_OK);
	EXPECT_EQ(registry::file_path(), registry_file().string());

	const std::string text = registry_text();
	EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
	EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID\\{X}]\n@=\"Some Class\"\n"), std::string::npos);
	EXPECT_NE(text.find("\"ThreadingModel\"=\"Apartment\""), std::string::npos);
	EXPECT_NE(text.find("@=\"C:\\\\dir \\\"quoted\\\"\""), std::string::npos);
	EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID\\{X}\\Control]"), std::string::npos);

	std::string value;
	ASSERT_EQ(registry::query_value("clsid\\{x}\\path", "", &value), S_OK); // names ignore case
	EXPECT_EQ(value, "C:\\dir \"quoted\"");
	ASSERT_EQ(registry::query_value("CLSID\\{X}\\InprocServer32", "threadingmodel", &value), S_OK);
	EXPECT_EQ(value, "Apartment");
	EXPECT_EQ(registry::open_key("CLSID\\{X}\\Control"), S_OK);
	EXPECT_EQ(registry::query_value("CLSID\\{X}\\Control", "", &value), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::query_value("CLSID\\{Y}", "", &value), REGDB_E_KEYMISSING);

	// No temporary file is left beside the registry.
	std::vector<std::string> files;
	for (const auto &e : std::filesystem::directory_iterator(registry_file().parent_path()))
		files.push_back(e.path().filename().string());
	std::sort(files.begin(), files.end());
	EXPECT_EQ(files, (std::vector<std::string>{"classes.reg"})); // nor a lock file
}

TEST_F(AutomationRegistry, DeleteTreeRemovesTheKeyAndEverythingBelowOnly)
{
	ASSERT_EQ(registry::set_value("CLSID\\{A}\\InprocServer32", "", "/a.so"), S_OK);
	ASSERT_EQ(registry::set_value("CLSID\\{A}\\MiscStatus\\1", "", "132497"), S_OK);
	ASSERT_EQ(registry::set_value("CLSID\\{B}", "", "B"), S_OK);
	ASSERT_EQ(registry::delete_tree("CLSID\\{A}"), S_OK);
	EXPECT_EQ(registry::open_key("CLSID\\{A}"), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry::open_key("CLSID\\{A}\\MiscStatus\\1"), REGDB_E_KEYMISSING);
	std::vector<std::string> left;
	ASSERT_EQ(registry::subkeys("CLSID", &left), S_OK);
	EXPECT_EQ(left, std::vector<std::string>{"{B}"});
	EXPECT_EQ(registry::delete_tree("CLSID\\{A}"), REGDB_E_KEYMISSING);
	EXPECT_EQ(registry_text().find("{A}"), std::string::npos);
}

TEST_F(AutomationRegistry, MalformedPathsAndValuesAreRefused)
{
	std::string deep = "k";
	for (int level = 1; level < 64; ++level)
		deep += "\\k";
	ASSERT_EQ(registry::create_key(deep), S_OK); // 64 levels, as deep as a key goes
	std::filesystem::remove(registry_file());
	for (const std::string &path :
	     {std::string(), std::string("\\CLSID"), std::string("CLSID\\"), std::string("CLSID\\\\x"), std::string("a\nb"),
	      deep + "\\k", std::string(16400, 'k')}) {
		SCOPED_TRACE(path.substr(0, 40));
		EXPECT_EQ(registry::create_key(path), E_INVALIDARG);
	}
	EXPECT_EQ(registry::set_value("K", "", "two\nlines"), E_INVALIDARG);
	EXPECT_EQ(registry::set_value("K", "", std::string(16400, 'v')), E_INVALIDARG); // longer than a line
	EXPECT_FALSE(std::filesystem::exists(registry_file()));
	// The longest line the writers make is one the reader takes.
	const std::string longest(16380, 'v');
	ASSERT_EQ(registry::set_value("K", "", longest), S_OK);
	std::string value;
	ASSERT_EQ(registry::query_value("K", "", &value), S_OK);
	EXPECT_EQ(value, longest);
}

TEST_F(AutomationRegistry, ADamagedFileIsReportedAndNeverOverwritten)
{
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
	ASSERT_EQ(setenv("HOME", dir_.c_str(), 1), 0);
	for (const char *xdg : {"", "relative/dir"}) {
		SCOPED_TRACE(xdg);
		ASSERT_EQ(setenv("XDG_CONFIG_HOME", xdg, 1), 0);
		EXPECT_EQ(registry::file_path(), (dir_ / ".config/automation/classes.reg").string());
	}
	unsetenv("XDG_CONFIG_HOME");
	ASSERT_EQ(registry::set_value("K", "n", "v"), S_OK);
	EXPECT_TRUE(std::filesystem::exists(dir_ / ".config/automation/classes.reg"));
}

TEST_F(AutomationRegistry, ALookupTakesEachClassWholeFromTheFirstFileThatNamesIt)
{
	const auto first = dir_ / "first", second = dir_ / "second";
	// Empty and relative entries of the search path are skipped.
	ASSERT_EQ(setenv("XDG_CONFIG_DIRS", ("::relative:" + first.string() + ":" + second.string() + ":").c_str(), 1), 0);
	EXPECT_EQ(registry::system_file_paths(),
	          (std::vector<std::string>{system_file(first).string(), system_file(second).string()}));
	auto entry = [](const char *clsid, const char *module) {
		return std::string("[HKEY_CLASSES_ROOT\\CLSID\\") + clsid + "\\InprocServer32]\n@=\"" + module + "\"\n";
	};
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
	EXPECT_EQ(classes, (std::vector<std::string>{"{A}", "{D}", "{B}", "{C}"}));

	// Changes go to the user's file only; in the system's scope, to the first
	// system folder's, which lookups then read alone.
	ASSERT_EQ(registry::set_value("CLSID\\{B}\\InprocServer32", "", "/user/b.so"), S_OK);
	std::string data;
	ASSERT_EQ(registry::query_value("CLSID\\{B}\\InprocServer32", "", &data), S_OK);
	EXPECT_EQ(data, "/user/b.so");
	registry::set_scope(registry::Scope::system);
	EXPECT_EQ(registry::file_path(), system_file(first).string());
	ASSERT_EQ(registry::query_value("CLSID\\{B}\\InprocServer32", "", &data), S_OK);
	EXPECT_EQ(data, "/first/b.so");
	EXPECT_EQ(registry::open_key("CLSID\\{C}"), REGDB_E_KEYMISSING);
	ASSERT_EQ(registry::delete_tree("CLSID\\{B}"), S_OK);
	registry::set_scope(registry::Scope::user);
	EXPECT_EQ(read_file(system_file(first)).find("{B}"), std::string::npos);
	EXPECT_EQ(registry::open_key("CLSID\\{B}"), S_OK);
}

TEST_F(AutomationRegistry, TheSystemFoldersDefaultToEtcXdg)
{
	for (const char *dirs : {static_cast<const char *>(""), static_cast<const char *>(nullptr)}) {
		SCOPED_TRACE(dirs ? "empty" : "unset");
		if (dirs)
			ASSERT_EQ(setenv("XDG_CONFIG_DIRS", dirs, 1), 0);
		else
			ASSERT_EQ(unsetenv("XDG_CONFIG_DIRS"), 0);
		EXPECT_EQ(registry::system_file_paths(), std::vector<std::string>{"/etc/xdg/automation/classes.reg"});
	}
	ASSERT_EQ(setenv("XDG_CONFIG_DIRS", "relative:also/relative", 1), 0);
	EXPECT_TRUE(registry::system_file_paths().empty());
	registry::set_scope(registry::Scope::system);
	EXPECT_EQ(registry::file_path(), "");
	EXPECT_EQ(registry::set_value("K", "", "v"), REGDB_E_WRITEREGDB);
	registry::set_scope(registry::Scope::user);
}

TEST_F(AutomationRegistry, AFileBeyondTheBoundsOrNotRegularIsRefusedAndLeftAlone)
{
	for (const bool system : {false, true}) {
		for (const damaged_registries::Case &c : damaged_registries::cases()) {
			SCOPED_TRACE(std::string(c.name) + (system ? ", the system's" : ", the user's"));
			const auto file = system ? system_file(dir_ / "system") : registry_file();
			std::filesystem::create_directories(file.parent_path());
			c.make(file);
			const std::string before = damaged_registries::state(file);
			std::string value;
			EXPECT_EQ(registry::query_value("CLSID\\{X}", "", &value), REGDB_E_READREGDB);
			const std::string why = last_error_text();
			EXPECT_NE(why.find(file.string()), std::string::npos) << why;
			EXPECT_NE(why.find(c.words), std::string::npos) << why;
			if (c.line) {
				EXPECT_NE(why.find("line " + std::to_string(c.line) + ":"), std::string::npos) << why;
			}
			registry::set_scope(system ? registry::Scope::system : registry::Scope::user);
			EXPECT_EQ(registry::set_value("CLSID\\{X}", "", "new"), REGDB_E_READREGDB);
			registry::set_scope(registry::Scope::user);
			EXPECT_EQ(damaged_registries::state(file), before);
			std::filesystem::remove_all(file);
		}
	}
}

TEST_F(AutomationRegistry, AKeyAmongManySiblingsKeepsItsOwnValues)
{
	{
		registry::Transaction many;
		for (int i = 0; i < 200; ++i)
			ASSERT_EQ(registry::set_value("CLSID\\{" + std::to_string(i) + "}", "N", std::to_string(i)), S_OK);
		ASSERT_EQ(many.commit(), S_OK);
	}
	// Removing siblings at the front, in the middle and at the end leaves
	// every other one found by its name, in any case, and in its order.
	for (const char *gone : {"{0}", "{100}", "{199}"})
		ASSERT_EQ(registry::delete_tree(std::string("clsid\\") + gone), S_OK);
	std::vector<std::string> names;
	ASSERT_EQ(registry::subkeys("CLSID", &names), S_OK);
	ASSERT_EQ(names.size(), 197u);
	EXPECT_EQ(names.front(), "{1}");
	EXPECT_EQ(names[99], "{101}");
	EXPECT_EQ(names.back(), "{198}");
	for (const int i : {1, 99, 101, 198}) {
		std::string value;
		ASSERT_EQ(registry::query_value("Clsid\\{" + std::to_string(i) + "}", "n", &value), S_OK) << i;
		EXPECT_EQ(value, std::to_string(i));
	}
	EXPECT_EQ(registry::open_key("CLSID\\{100}"), REGDB_E_KEYMISSING);
}

TEST_F(AutomationRegistry, ATransactionIsOneChangeOfTheFile)
{
	write_registry("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Old]\n@=\"kept\"\n\n");
	const std::string before = registry_text();
	{
		registry::Transaction abandoned;
		ASSERT_EQ(registry::set_value("New", "", "1"), S_OK);
		ASSERT_EQ(registry::delete_tree("Old"), S_OK);
		EXPECT_TRUE(abandoned.changed());
		EXPECT_EQ(registry::open_key("New"), S_OK); // seen in this process,
		EXPECT_EQ(registry::open_key("Old"), REGDB_E_KEYMISSING);
		EXPECT_EQ(registry_text(), before); // not yet in the file
	}
	EXPECT_EQ(registry_text(), before);
	EXPECT_EQ(registry::open_key("New"), REGDB_E_KEYMISSING);

	registry::Transaction outer;
	EXPECT_FALSE(outer.changed());
	EXPECT_EQ(registry::delete_tree("Missing"), REGDB_E_KEYMISSING);
	EXPECT_FALSE(outer.changed());
	{
		registry::Transaction inner; // joins the outer one
		ASSERT_EQ(registry::set_value("New", "", "1"), S_OK);
		ASSERT_EQ(registry::set_value("New\\Sub", "", "2"), S_OK);
		EXPECT_EQ(inner.commit(), S_OK);
	}
	EXPECT_TRUE(outer.changed());
	EXPECT_EQ(registry_text(), before);
	ASSERT_EQ(outer.commit(), S_OK);
	EXPECT_EQ(outer.commit(), E_UNEXPECTED);
	EXPECT_EQ(registry_text(),
	          "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Old]\n@=\"kept\"\n\n[HKEY_CLASSES_ROOT\\New]\n@=\"1\"\n\n"
	          "[HKEY_CLASSES_ROOT\\New\\Sub]\n@=\"2\"\n\n");
}

TEST_F(AutomationRegistry, ASymbolicLinkStaysOneAndTheFileItNamesIsRewritten)
{
	const auto real = dir_ / "elsewhere" / "mine.reg";
	std::filesystem::create_directories(real.parent_path());
	write_file(real, "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Old]\n@=\"kept\"\n\n");
	std::filesystem::create_directories(registry_file().parent_path());
	std::filesystem::create_symlink(real, registry_file());

	ASSERT_EQ(registry::set_value("New", "", "1"), S_OK);
	EXPECT_TRUE(std::filesystem::is_symlink(registry_file()));
	EXPECT_EQ(std::filesystem::read_symlink(registry_file()), real);
	EXPECT_EQ(read_file(real),
	          "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Old]\n@=\"kept\"\n\n[HKEY_CLASSES_ROOT\\New]\n@=\"1\"\n\n");
	for (const auto &folder : {real.parent_path(), registry_file().parent_path()}) {
		std::size_t files = 0;
		for (const auto &e : std::filesystem::directory_iterator(folder))
			files += e.path().filename() != "classes.reg" && e.path().filename() != "mine.reg";
		EXPECT_EQ(files, 0u) << folder; // no temporary file is left
	}
}
