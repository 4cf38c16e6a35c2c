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
	EXPECT_EQ(files, (std::vector<std::string>{"classes.reg", "classes.reg.lock"}));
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
	for (const char *path : {"", "\\CLSID", "CLSID\\", "CLSID\\\\x", "a\nb"}) {
		SCOPED_TRACE(path);
		EXPECT_EQ(registry::create_key(path), E_INVALIDARG);
	}
	EXPECT_EQ(registry::set_value("K", "", "two\nlines"), E_INVALIDARG);
	EXPECT_FALSE(std::filesystem::exists(registry_file()));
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
