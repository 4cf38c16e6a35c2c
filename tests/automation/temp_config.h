// A private configuration folder for one test: XDG_CONFIG_HOME points at a
// fresh temporary folder for the test's lifetime, and XDG_CONFIG_DIRS at
// "system" inside it, so no registry of the machine is read (each test runs
// in its own process, so the environment change stays inside the test).
#ifndef TESTS_AUTOMATION_TEMP_CONFIG_H
#define TESTS_AUTOMATION_TEMP_CONFIG_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempConfigHome : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "automation-test-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir_ = pattern;
		ASSERT_EQ(setenv("XDG_CONFIG_HOME", dir_.c_str(), 1), 0);
		ASSERT_EQ(setenv("XDG_CONFIG_DIRS", (dir_ / "system").c_str(), 1), 0);
	}
	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(dir_, ignored);
	}

	std::filesystem::path registry_file() const { return dir_ / "automation" / "classes.reg"; }
	std::string registry_text() const { return read_file(registry_file()); }
	static std::string read_file(const std::filesystem::path &file)
	{
		std::ifstream in(file, std::ios::binary);
		std::ostringstream s;
		s << in.rdbuf();
		return s.str();
	}
	void write_registry(const std::string &text) const { write_file(registry_file(), text); }
	// The system's registry file under the configuration folder `folder`.
	static std::filesystem::path system_file(const std::filesystem::path &folder)
	{
		return folder / "automation" / "classes.reg";
	}
	static void write_file(const std::filesystem::path &file, const std::string &text)
	{
		std::filesystem::create_directories(file.parent_path());
		std::ofstream(file, std::ios::binary) << text;
	}

	std::filesystem::path dir_;
};

#endif
