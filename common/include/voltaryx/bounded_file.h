// Reading a whole file that a user may have damaged or replaced: only a
// regular file, of at most a given size, is read. The file is opened without
// blocking, so that a FIFO is refused rather than waited on, and one that
// grows past the bound while it is read is refused too.
#ifndef VOLTARYX_COMMON_BOUNDED_FILE_H
#define VOLTARYX_COMMON_BOUNDED_FILE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

namespace voltaryx {

struct BoundedFile {
	enum class Outcome {
		read,        // text holds the file
		os_error,    // opening, examining or reading failed with os_error
		not_regular, // a folder, a device, a FIFO...; info tells which
		too_large,   // more than the bound, before or while it was read
	};
	Outcome outcome = Outcome::read;
	int os_error = 0;
	struct stat info {}; // of the opened file, once examined
	std::string text;
};

// The whole of the regular file `path` when it holds at most `most` bytes.
inline BoundedFile ReadBoundedFile(const std::string &path, std::size_t most)
{
	BoundedFile file;
	const auto failed = [&file](BoundedFile::Outcome outcome, int os_error = 0) {
		file.outcome = outcome;
		file.os_error = os_error;
		file.text.clear();
		return file;
	};
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
	if (fd < 0)
		return failed(BoundedFile::Outcome::os_error, errno);
	const struct Closer {
		int fd;
		~Closer() { ::close(fd); }
	} closer{fd};
	if (::fstat(fd, &file.info) != 0)
		return failed(BoundedFile::Outcome::os_error, errno);
	if (!S_ISREG(file.info.st_mode))
		return failed(BoundedFile::Outcome::not_regular);
	if (static_cast<unsigned long long>(file.info.st_size) > most)
		return failed(BoundedFile::Outcome::too_large);
	// One byte more than the size, so that the end is seen in the first round.
	file.text.resize(static_cast<std::size_t>(file.info.st_size) + 1);
	std::size_t done = 0;
	for (;;) {
		if (done == file.text.size()) {
			if (done > most) // it grew while read
				return failed(BoundedFile::Outcome::too_large);
			file.text.resize(std::min(done * 2, most + 1));
		}
		const ssize_t n = ::read(fd, file.text.data() + done, file.text.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return failed(BoundedFile::Outcome::os_error, errno);
		if (n == 0)
			break;
		done += static_cast<std::size_t>(n);
	}
	file.text.resize(done);
	return file;
}

} // namespace voltaryx

#endif // VOLTARYX_COMMON_BOUNDED_FILE_H
