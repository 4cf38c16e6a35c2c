// The class registry with many keys: how long a lookup (one read of the
// whole file), a registration with regsvr (its whole run: read, change, one
// rewrite) and the creation of the control by the class loader (its
// lookups, the module loaded once) take, for registries of
// many sibling keys and for one of some 50 MB. Prints a table; it never
// passes or fails (bench/README.md holds the figures).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/automation.h"
#include "temporary_registry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 3;

// The median wall time of a few runs of `step`, each after `prepare`
// (untimed), in seconds.
double median_seconds(const std::function<void()> &prepare, const std::function<void()> &step)
{
	std::vector<double> times;
	for (int i = 0; i < kRepetitions; ++i) {
		prepare();
		const auto start = Clock::now();
		step();
		times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
	}
	std::sort(times.begin(), times.end());
	return times[times.size() / 2];
}

// A class id of its own for each number.
std::string class_id(unsigned n)
{
	char text[40];
	std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012X}", n, n);
	return text;
}

// `count` sibling keys below CLSID, each with its name as its value.
std::string siblings(unsigned count)
{
	std::string text = "REGEDIT4\n\n";
	for (unsigned i = 0; i < count; ++i)
		text += "[HKEY_CLASSES_ROOT\\CLSID\\" + class_id(i) + "]\n@=\"Class " + std::to_string(i) + "\"\n\n";
	return text;
}

// Whole class registrations, each with the keys and values of the control's,
// until the text holds `bytes`.
std::string registrations(std::size_t bytes)
{
	std::string text = "REGEDIT4\n\n";
	for (unsigned i = 0; text.size() < bytes; ++i) {
		const std::string key = "[HKEY_CLASSES_ROOT\\CLSID\\" + class_id(i);
		const std::string module = "/opt/vendor" + std::to_string(i % 97) + "/lib/module" + std::to_string(i) + ".so";
		text += key + "]\n@=\"Class " + std::to_string(i) + "\"\n\n";
		text += key + "\\ProgID]\n@=\"Vendor.Class" + std::to_string(i) + ".1\"\n\n";
		text += key + "\\VersionIndependentProgID]\n@=\"Vendor.Class" + std::to_string(i) + "\"\n\n";
		for (const char *empty : {"Programmable", "Control", "Insertable"})
			text += key + "\\" + empty + "]\n\n";
		text += key + "\\InprocServer32]\n@=\"" + module + "\"\n\"ThreadingModel\"=\"Apartment\"\n\n";
		text += key + "\\ToolboxBitmap32]\n@=\"" + module + ", 102\"\n\n";
		text += key + "\\MiscStatus]\n@=\"0\"\n\n" + key + "\\MiscStatus\\1]\n@=\"132497\"\n\n";
		text += key + "\\TypeLib]\n@=\"" + class_id(i + 1000000) + "\"\n\n";
		text += key + "\\Version]\n@=\"1.0\"\n\n";
	}
	return text;
}

struct Row {
	std::string registry;
	double megabytes;
	double lookup_s;
	double regsvr_s;
	double create_s;
};

Row measure(const std::string &name, const std::string &text, const std::filesystem::path &file)
{
	// Written anew before each step, so that the step reads it as a program
	// that starts does.
	const auto write = [&] {
		std::filesystem::remove(file);
		std::ofstream(file, std::ios::binary) << text;
	};
	Row row{name, static_cast<double>(text.size()) / 1e6, 0, 0, 0};
	row.lookup_s = median_seconds(write, [&] {
		std::string value;
		if (automation::registry::query_value("CLSID\\" + class_id(0), "", &value) != automation::S_OK)
			throw std::runtime_error("the first class is not found");
	});
	row.regsvr_s = median_seconds(write, bench::register_module);
	const auto registered = [&] {
		write();
		bench::register_module();
	};
	row.create_s = median_seconds(registered, [&] {
		automation::CLSID clsid;
		if (automation::FAILED(automation::class_id_of("TOLM_Tenvolt.HVPowerSupply", &clsid)))
			throw std::runtime_error("the control is not registered");
		automation::DispatchClient control = automation::DispatchClient::create(clsid);
	});
	return row;
}

} // namespace

int main()
{
	char pattern[] = "/tmp/voltaryx-bench-registry-XXXXXX";
	if (!mkdtemp(pattern)) {
		std::perror("mkdtemp");
		return 1;
	}
	const std::filesystem::path folder = pattern;
	setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
	setenv("XDG_CONFIG_DIRS", (folder / "system").c_str(), 1); // no system registry
	const std::filesystem::path file = automation::registry::user_file_path();
	std::filesystem::create_directories(file.parent_path());

	std::vector<Row> rows;
	try {
		for (unsigned count : {4000u, 8000u, 16000u, 64000u})
			rows.push_back(measure(std::to_string(count) + " sibling keys", siblings(count), file));
		rows.push_back(measure("50 MB of registrations", registrations(50'000'000), file));
	} catch (const std::exception &failure) {
		std::fprintf(stderr, "bench_registry: %s\n", failure.what());
		std::filesystem::remove_all(folder);
		return 1;
	}
	std::printf("%-26s %8s %10s %10s %10s\n", "registry", "MB", "lookup s", "regsvr s", "create s");
	for (const Row &r : rows)
		std::printf("%-26s %8.1f %10.3f %10.3f %10.3f\n", r.registry.c_str(), r.megabytes, r.lookup_s, r.regsvr_s,
		            r.create_s);
	std::filesystem::remove_all(folder);
	return 0;
}
