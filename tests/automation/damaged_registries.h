// Registry files that no reader may trust, each with the words the refusal
// must hold, for the tests of the reader, of regsvr and of the program's
// start; and what a file is on disk, to see that a refusal left it alone.
#ifndef TESTS_AUTOMATION_DAMAGED_REGISTRIES_H
#define TESTS_AUTOMATION_DAMAGED_REGISTRIES_H

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace damaged_registries {

struct Case {
	const char *name;
	std::function<void(const std::filesystem::path &file)> make;
	std::string words; // what the refusal says is wrong
	int line;          // the line it names, 0 for none
};

inline void write(const std::filesystem::path &file, const std::string &text)
{
	std::ofstream(file, std::ios::binary) << text;
}

inline std::string repeated(const std::string &part, std::size_t times)
{
	std::string out;
	out.reserve(part.size() * times);
	for (std::size_t i = 0; i < times; ++i)
		out += part;
	return out;
}

inline std::vector<Case> cases()
{
	auto text = [](std::string t) { return [t](const std::filesystem::path &file) { write(file, t); }; };
	return {
	    {"a key 300000 levels deep in one line",
	     text("REGEDIT4\n[HKEY_CLASSES_ROOT\\" + repeated("k\\", 300000) + "k]\n"), "longer than 16384 bytes", 2},
	    {"a key 65 levels deep", text("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\" + repeated("k\\", 64) + "k]\n"),
	     "more than 64 levels deep", 3},
	    {"a value longer than a line may be",
	     text("REGEDIT4\n[HKEY_CLASSES_ROOT\\X]\n@=\"" + std::string(16400, 'x') + "\"\n"), "longer than 16384 bytes",
	     3},
	    {"a link to /dev/zero",
	     [](const std::filesystem::path &file) { std::filesystem::create_symlink("/dev/zero", file); },
	     "is not a regular file", 0},
	    {"a pipe", [](const std::filesystem::path &file) { mkfifo(file.c_str(), 0600); }, "is not a regular file", 0},
	    {"a folder", [](const std::filesystem::path &file) { std::filesystem::create_directory(file); },
	     "is not a regular file", 0},
	    {"a file of 129 MiB (sparse)",
	     [](const std::filesystem::path &file) {
		     write(file, "REGEDIT4\n");
		     std::filesystem::resize_file(file, 129u << 20);
	     },
	     "larger than 128 MiB", 0},
	};
}

// The kind, size, time of change, link target and (when small) contents of
// a file: equal before and after a refusal when the refusal left it alone.
inline std::string state(const std::filesystem::path &file)
{
	struct stat st;
	if (lstat(file.c_str(), &st) != 0)
		return "missing";
	std::ostringstream out;
	out << (st.st_mode & S_IFMT) << ' ' << st.st_size << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
	if (S_ISLNK(st.st_mode))
		out << " -> " << std::filesystem::read_symlink(file).string();
	if (S_ISREG(st.st_mode) && st.st_size < (1 << 20)) {
		std::ifstream in(file, std::ios::binary);
		out << '\n' << in.rdbuf();
	}
	return out.str();
}

} // namespace damaged_registries

#endif
