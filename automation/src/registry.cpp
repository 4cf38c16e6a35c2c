#include "automation/registry.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <voltaryx/bounded_file.h>

#include "last_error.h"

namespace automation::registry {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootName = "HKEY_CLASSES_ROOT";

Scope current_scope = Scope::user;

char fold(char c)
{
	return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool same_name(std::string_view a, std::string_view b)
{
	return a.size() == b.size() &&
	       std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

// Hash and equality of names without regard to ASCII case.
struct FoldedHash {
	using is_transparent = void;
	std::size_t operator()(std::string_view s) const noexcept
	{
		std::size_t h = 14695981039346656037ull; // FNV-1a
		for (char c : s)
			h = (h ^ static_cast<unsigned char>(fold(c))) * 1099511628211ull;
		return h;
	}
};
struct FoldedEqual {
	using is_transparent = void;
	bool operator()(std::string_view a, std::string_view b) const noexcept { return same_name(a, b); }
};

bool is_clean_text(std::string_view s)
{
	return s.find_first_of(std::string_view("\0\r\n", 3)) == s.npos;
}

// Entries in creation order, each found by its name in constant time
// however many there are: a few by a look at each, more through an index
// made once they are more than a few.
template <class T>
class Named
{
public:
	T *find(std::string_view name)
	{
		if (!index_) {
			for (auto &item : items_) {
				if (same_name(item.first, name))
					return &item.second;
			}
			return nullptr;
		}
		const auto it = index_->find(name);
		return it == index_->end() ? nullptr : &items_[it->second].second;
	}
	const T *find(std::string_view name) const { return const_cast<Named *>(this)->find(name); }
	// The entry of that name, added (value-initialised) when there is none.
	T &get(std::string_view name)
	{
		if (T *found = find(name))
			return *found;
		items_.emplace_back(std::string(name), T{});
		if (index_)
			index_->emplace(std::string(name), items_.size() - 1);
		else if (items_.size() > kFew)
			make_index();
		return items_.back().second;
	}
	bool erase(std::string_view name)
	{
		const auto it =
		    std::find_if(items_.begin(), items_.end(), [&](const auto &item) { return same_name(item.first, name); });
		if (it == items_.end())
			return false;
		items_.erase(it);
		index_.reset();
		if (items_.size() > kFew)
			make_index();
		return true;
	}
	const std::vector<std::pair<std::string, T>> &items() const { return items_; }

private:
	static constexpr std::size_t kFew = 8;
	using Index = std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual>;

	void make_index()
	{
		index_ = std::make_unique<Index>();
		index_->reserve(items_.size());
		for (std::size_t i = 0; i < items_.size(); ++i)
			index_->emplace(items_[i].first, i);
	}

	std::vector<std::pair<std::string, T>> items_;
	std::unique_ptr<Index> index_;
};

struct Key {
	Named<std::string> values;
	Named<std::unique_ptr<Key>> children;

	Key *child(std::string_view n) const
	{
		const auto *c = children.find(n);
		return c ? c->get() : nullptr;
	}
	Key &child_or_new(std::string_view n)
	{
		std::unique_ptr<Key> &c = children.get(n);
		if (!c)
			c = std::make_unique<Key>();
		return *c;
	}
};

// Bounds of what the reader accepts and the writers make. A registration
// goes four levels deep and its longest line holds a module path; the
// bounds keep a damaged file from costing more than its size to read (and
// the tree shallow enough to free recursively).
constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kMaxLine = 16 * 1024;
constexpr std::size_t kMaxFileMiB = 128;
constexpr std::size_t kMaxFile = kMaxFileMiB * 1024 * 1024;

// The components of a key path; nothing for a malformed path or one beyond
// the bounds.
std::optional<std::vector<std::string_view>> split_path(std::string_view path)
{
	std::vector<std::string_view> parts;
	if (path.empty() || !is_clean_text(path) || path.size() + kRootName.size() + 3 > kMaxLine)
		return std::nullopt;
	std::size_t start = 0;
	while (true) {
		const std::size_t end = path.find('\\', start);
		const std::string_view part = path.substr(start, end == path.npos ? path.npos : end - start);
		if (part.empty() || parts.size() == kMaxDepth)
			return std::nullopt;
		parts.push_back(part);
		if (end == path.npos)
			break;
		start = end + 1;
	}
	return parts;
}

// ---- the file ------------------------------------------------------------

void append_quoted(std::string_view s, std::string *out)
{
	out->push_back('"');
	for (char c : s) {
		if (c == '\\' || c == '"')
			out->push_back('\\');
		out->push_back(c);
	}
	out->push_back('"');
}

std::size_t quoted_size(std::string_view s)
{
	return s.size() + 2 +
	       static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return c == '\\' || c == '"'; }));
}

// Reads a quoted string at text[*pos]; moves *pos past it.
std::optional<std::string> unquote(std::string_view text, std::size_t *pos)
{
	if (*pos >= text.size() || text[*pos] != '"')
		return std::nullopt;
	std::string out;
	for (std::size_t i = *pos + 1; i < text.size(); ++i) {
		const char c = text[i];
		if (c == '"') {
			*pos = i + 1;
			return out;
		}
		if (c == '\\') {
			if (++i >= text.size() || (text[i] != '\\' && text[i] != '"'))
				return std::nullopt;
			out.push_back(text[i]);
			continue;
		}
		out.push_back(c);
	}
	return std::nullopt;
}

void write_key(const Key &key, const std::string &path, std::string *out)
{
	if (!path.empty()) {
		out->append("[").append(kRootName).append("\\").append(path).append("]\n");
		for (const auto &[name, data] : key.values.items()) {
			if (name.empty())
				out->push_back('@');
			else
				append_quoted(name, out);
			out->push_back('=');
			append_quoted(data, out);
			out->push_back('\n');
		}
		out->push_back('\n');
	}
	for (const auto &[name, child] : key.children.items())
		write_key(*child, path.empty() ? name : path + "\\" + name, out);
}

HRESULT parse(const std::string &file, std::string_view text, Key *root)
{
	auto damaged = [&](std::size_t line, const std::string &why) {
		return detail::fail(REGDB_E_READREGDB,
		                    "registry file " + file + " is damaged, line " + std::to_string(line) + ": " + why);
	};
	std::size_t line_no = 0;
	bool header_seen = false;
	Key *current = nullptr;
	std::size_t start = 0;
	while (start <= text.size()) {
		std::size_t end = text.find('\n', start);
		if (end == text.npos)
			end = text.size();
		std::string_view line = text.substr(start, end - start);
		start = end + 1;
		++line_no;
		if (line.size() > kMaxLine)
			return damaged(line_no, "a line longer than " + std::to_string(kMaxLine) + " bytes");
		if (!line.empty() && line.back() == '\r')
			line.remove_suffix(1);
		if (line.empty() || line.front() == ';') {
			if (end == text.size())
				break;
			continue;
		}
		if (!header_seen) {
			if (line != kHeader)
				return damaged(line_no, "expected the header " + std::string(kHeader));
			header_seen = true;
		} else if (line.front() == '[') {
			if (line.back() != ']')
				return damaged(line_no, "key line without a closing ]");
			const std::string_view inner = line.substr(1, line.size() - 2);
			const std::string prefix = std::string(kRootName) + "\\";
			if (inner.size() <= prefix.size() || !same_name(inner.substr(0, prefix.size()), prefix))
				return damaged(line_no, "key outside " + std::string(kRootName));
			const std::string_view path = inner.substr(prefix.size());
			if (static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) >= kMaxDepth)
				return damaged(line_no, "a key more than " + std::to_string(kMaxDepth) + " levels deep");
			const auto parts = split_path(path);
			if (!parts)
				return damaged(line_no, "malformed key path");
			current = root;
			for (std::string_view p : *parts)
				current = &current->child_or_new(p);
		} else {
			if (!current)
				return damaged(line_no, "value outside a key");
			std::size_t pos = 0;
			std::string name;
			if (line.front() == '@') {
				pos = 1;
			} else {
				auto n = unquote(line, &pos);
				if (!n)
					return damaged(line_no, "malformed value name");
				name = std::move(*n);
			}
			if (pos >= line.size() || line[pos] != '=')
				return damaged(line_no, "expected = after the value name");
			++pos;
			auto data = unquote(line, &pos);
			if (!data || pos != line.size())
				return damaged(line_no, "malformed value (only quoted texts are kept)");
			current->values.get(name) = std::move(*data);
		}
		if (end == text.size())
			break;
	}
	if (!header_seen && !text.empty())
		return damaged(1, "expected the header " + std::string(kHeader));
	return S_OK;
}

std::string config_dir()
{
	const char *xdg = std::getenv("XDG_CONFIG_HOME");
	if (xdg && xdg[0] == '/')
		return xdg;
	const char *home = std::getenv("HOME");
	if (!home || !*home) {
		const passwd *user = getpwuid(getuid());
		home = user && user->pw_dir ? user->pw_dir : "";
	}
	return std::string(home) + "/.config";
}

std::string folder_of(const std::string &file)
{
	return file.substr(0, file.rfind('/'));
}

// The user's registry is the user's alone; the system's is read by every
// user of the machine.
bool private_files()
{
	return current_scope == Scope::user;
}

HRESULT make_folders(const std::string &folder)
{
	std::size_t pos = 0;
	while (pos != std::string::npos) {
		pos = folder.find('/', pos + 1);
		const std::string part = folder.substr(0, pos);
		if (part.empty())
			continue;
		const mode_t mode = private_files() ? 0700 : 0755;
		if (mkdir(part.c_str(), mode) == 0)
			chmod(part.c_str(), mode); // whatever the umask
		else if (errno != EEXIST)
			return detail::fail(REGDB_E_WRITEREGDB, "cannot create " + part + ": " + std::strerror(errno));
	}
	return S_OK;
}

// A file descriptor closed at the end of its scope.
class Descriptor
{
public:
	explicit Descriptor(int fd) : fd_(fd) {}
	Descriptor(const Descriptor &) = delete;
	Descriptor &operator=(const Descriptor &) = delete;
	~Descriptor()
	{
		if (fd_ >= 0)
			close(fd_);
	}
	int get() const { return fd_; }

private:
	int fd_;
};

// Reads the registry file into root; a missing file is an empty registry.
// Only a regular file of at most kMaxFile bytes is read (a device or a pipe
// would never end, or never start).
HRESULT load(const std::string &file, Key *root, struct stat *read_file = nullptr)
{
	auto unreadable = [&](const std::string &why) {
		return detail::fail(REGDB_E_READREGDB, "cannot read registry file " + file + ": " + why);
	};
	voltaryx::BoundedFile read = voltaryx::ReadBoundedFile(file, kMaxFile);
	switch (read.outcome) {
	case voltaryx::BoundedFile::Outcome::read: break;
	case voltaryx::BoundedFile::Outcome::os_error:
		return read.os_error == ENOENT ? S_OK : unreadable(std::strerror(read.os_error));
	case voltaryx::BoundedFile::Outcome::not_regular: return unreadable("it is not a regular file");
	case voltaryx::BoundedFile::Outcome::too_large:
		return unreadable("it is larger than " + std::to_string(kMaxFileMiB) + " MiB");
	}
	if (read_file)
		*read_file = read.info;
	return parse(file, read.text, root);
}

// Holds back, while it lives, the signals that end a process on a user's or
// the system's request (Ctrl-C, a closed terminal, a stop): one that
// arrives while the file is replaced ends the process once that is done, so
// it finds the old file or the new one and no temporary file.
class HeldSignals
{
public:
	HeldSignals()
	{
		sigset_t held;
		sigemptyset(&held);
		for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ})
			sigaddset(&held, s);
		pthread_sigmask(SIG_BLOCK, &held, &previous_);
	}
	HeldSignals(const HeldSignals &) = delete;
	HeldSignals &operator=(const HeldSignals &) = delete;
	~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
	sigset_t previous_;
};

// The file that a change of the registry file rewrites: the file itself,
// or the one its symbolic link names (the link stays).
HRESULT rewritten_file(const std::string &file, std::string *target)
{
	struct stat st;
	if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
		*target = file;
		return S_OK;
	}
	char resolved[PATH_MAX];
	if (!realpath(file.c_str(), resolved))
		return detail::fail(REGDB_E_WRITEREGDB, "cannot write registry file " + file +
		                                            ", a symbolic link to no file: " + std::strerror(errno));
	*target = resolved;
	return S_OK;
}

HRESULT save(const std::string &file, const Key &root)
{
	std::string target;
	if (const HRESULT hr = rewritten_file(file, &target); FAILED(hr))
		return hr;
	std::string text = std::string(kHeader) + "\n\n";
	write_key(root, "", &text);
	const HeldSignals held;
	std::string temp = target + ".XXXXXX";
	const int fd = mkstemp(temp.data());
	if (fd < 0)
		return detail::fail(REGDB_E_WRITEREGDB, "cannot create a file beside " + target + ": " + std::strerror(errno));
	// The file keeps the permissions it has.
	struct stat old;
	fchmod(fd, stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : private_files() ? 0600 : 0644);
	std::size_t done = 0;
	while (done < text.size()) {
		const ssize_t n = write(fd, text.data() + done, text.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		done += static_cast<std::size_t>(n);
	}
	const bool ok = done == text.size() && fsync(fd) == 0;
	const int saved_errno = errno;
	close(fd);
	if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
		const int e = ok ? errno : saved_errno;
		unlink(temp.c_str());
		return detail::fail(REGDB_E_WRITEREGDB, "cannot write registry file " + target + ": " + std::strerror(e));
	}
	return S_OK;
}

// Holds the lock of the registry's folder, which keeps out the other
// writers while one reads, changes and replaces the file (a lock of the
// file itself would go with the file it replaces).
class FolderLock
{
public:
	explicit FolderLock(const std::string &folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
	{
		if (fd_.get() >= 0) {
			while (flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {}
		}
	}
	bool held() const { return fd_.get() >= 0; }

private:
	Descriptor fd_;
};

// ---- one change ----------------------------------------------------------

// Every call of the registry holds this; a transaction holds it for its
// whole life, so other threads see its changes only once it is done.
std::recursive_mutex &registry_mutex()
{
	static std::recursive_mutex m;
	return m;
}

// The change that is being made: the file read once under its folder's
// lock, and edited in memory until the outermost transaction ends.
struct Change {
	std::string file;
	HRESULT opened = S_OK; // and, when it failed, why
	std::string why;
	std::unique_ptr<FolderLock> lock;
	Key root;
	bool changed = false;
};

int change_depth = 0;
std::unique_ptr<Change> open_change;

void begin_change()
{
	if (change_depth++ > 0)
		return;
	auto c = std::make_unique<Change>();
	c->file = file_path();
	auto opened = [&]() -> HRESULT {
		if (c->file.empty())
			return detail::fail(REGDB_E_WRITEREGDB,
			                    "no system configuration folder: XDG_CONFIG_DIRS names no absolute path");
		const std::string folder = folder_of(c->file);
		if (const HRESULT hr = make_folders(folder); FAILED(hr))
			return hr;
		c->lock = std::make_unique<FolderLock>(folder);
		if (!c->lock->held())
			return detail::fail(REGDB_E_WRITEREGDB,
			                    "cannot lock registry folder " + folder + ": " + std::strerror(errno));
		return load(c->file, &c->root);
	};
	c->opened = opened();
	if (FAILED(c->opened))
		c->why = last_error_text();
	open_change = std::move(c);
}

// Ends one level; the outermost writes the change when asked to and when
// there is one.
HRESULT end_change(bool commit)
{
	if (--change_depth > 0)
		return commit && FAILED(open_change->opened) ? detail::fail(open_change->opened, open_change->why) : S_OK;
	const std::unique_ptr<Change> c = std::move(open_change);
	if (!commit)
		return S_OK;
	if (FAILED(c->opened))
		return detail::fail(c->opened, c->why);
	return c->changed ? save(c->file, c->root) : S_OK;
}

// Lets change edit the registry of the open change, or of one of its own.
template <class Edit>
HRESULT change_registry(Edit &&edit)
{
	detail::clear_last_error();
	const std::lock_guard guard(registry_mutex());
	begin_change();
	if (const HRESULT opened = open_change->opened; FAILED(opened)) {
		const std::string why = open_change->why;
		end_change(false);
		return detail::fail(opened, why);
	}
	if (const HRESULT hr = edit(open_change->root); FAILED(hr)) {
		end_change(false);
		return hr;
	}
	open_change->changed = true;
	return end_change(true);
}

// ---- lookups -------------------------------------------------------------

// The files a lookup reads, in the order they are asked: the user's file,
// then the system's (or the system's file alone while changes go there).
std::vector<std::string> lookup_files()
{
	if (current_scope == Scope::system)
		return {file_path()};
	std::vector<std::string> files{user_file_path()};
	for (const std::string &f : system_file_paths())
		files.push_back(f);
	return files;
}

bool is_container(std::string_view name)
{
	return same_name(name, "CLSID") || same_name(name, "TypeLib");
}

// How many leading components of a path name the class it belongs to: the
// containers that hold one key per identifier ("CLSID\{...}",
// "TypeLib\{...}") take two, a programmatic id one.
std::size_t class_depth(const std::vector<std::string_view> &parts)
{
	return std::min(parts.size(), is_container(parts.front()) ? std::size_t{2} : std::size_t{1});
}

const Key *find(const Key &root, const std::vector<std::string_view> &parts, std::size_t count)
{
	const Key *k = &root;
	for (std::size_t i = 0; i < count && k; ++i)
		k = k->child(parts[i]);
	return k;
}

// The file as last read, kept while its status says it is the same file
// unchanged (a change replaces it: another inode, another time).
struct ReadFile {
	dev_t device;
	ino_t inode;
	off_t size;
	timespec changed;
	timespec modified;
	std::shared_ptr<const Key> root;

	bool same(const struct stat &st) const
	{
		return device == st.st_dev && inode == st.st_ino && size == st.st_size && changed.tv_sec == st.st_ctim.tv_sec &&
		       changed.tv_nsec == st.st_ctim.tv_nsec && modified.tv_sec == st.st_mtim.tv_sec &&
		       modified.tv_nsec == st.st_mtim.tv_nsec;
	}
};

std::unordered_map<std::string, ReadFile> &read_files()
{
	static auto *const files = new std::unordered_map<std::string, ReadFile>;
	return *files;
}

// The tree of a registry file, read again only when the file changed.
HRESULT read_registry(const std::string &file, std::shared_ptr<const Key> *root)
{
	auto &cache = read_files();
	struct stat st;
	if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
		const auto it = cache.find(file);
		if (it != cache.end() && it->second.same(st)) {
			*root = it->second.root;
			return S_OK;
		}
	}
	auto fresh = std::make_shared<Key>();
	st = {};
	if (const HRESULT hr = load(file, fresh.get(), &st); FAILED(hr)) {
		cache.erase(file);
		return hr;
	}
	if (st.st_ino != 0)
		cache[file] = ReadFile{st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim, fresh};
	else
		cache.erase(file);
	*root = std::move(fresh);
	return S_OK;
}

// The registry files as lookups see them, read one by one when first asked
// for (a damaged file fails only the lookups that reach it); the file of an
// open change is its edited tree.
class Files
{
public:
	Files() : names_(lookup_files()), read_(names_.size()) {}

	std::size_t size() const { return names_.size(); }
	HRESULT root(std::size_t i, const Key **out)
	{
		if (open_change && open_change->file == names_[i] && SUCCEEDED(open_change->opened)) {
			*out = &open_change->root;
			return S_OK;
		}
		if (!read_[i]) {
			if (const HRESULT hr = read_registry(names_[i], &read_[i]); FAILED(hr))
				return hr;
		}
		*out = read_[i].get();
		return S_OK;
	}

private:
	std::vector<std::string> names_;
	std::vector<std::shared_ptr<const Key>> read_;
};

// Gives read the key at parts from the first file that names the key's
// class (REGDB_E_KEYMISSING when none does or the key is not in it), and,
// when asked for, the keys of the same path in the files after it.
template <class Read>
HRESULT with_key(const std::vector<std::string_view> &parts, bool with_later, Read &&read)
{
	detail::clear_last_error();
	const std::lock_guard guard(registry_mutex());
	Files files;
	const std::size_t depth = class_depth(parts);
	for (std::size_t i = 0; i < files.size(); ++i) {
		const Key *root = nullptr;
		if (const HRESULT hr = files.root(i, &root); FAILED(hr))
			return hr;
		if (!find(*root, parts, depth))
			continue;
		const Key *k = find(*root, parts, parts.size());
		if (!k)
			return REGDB_E_KEYMISSING;
		std::vector<const Key *> later;
		for (std::size_t j = i + 1; with_later && j < files.size(); ++j) {
			const Key *other = nullptr;
			if (const HRESULT hr = files.root(j, &other); FAILED(hr))
				return hr;
			if ((other = find(*other, parts, parts.size())))
				later.push_back(other);
		}
		return read(*k, later);
	}
	return REGDB_E_KEYMISSING;
}

} // namespace

std::string user_file_path()
{
	return config_dir() + "/automation/classes.reg";
}

std::vector<std::string> system_file_paths()
{
	const char *dirs = std::getenv("XDG_CONFIG_DIRS");
	const std::string_view list = dirs && *dirs ? dirs : "/etc/xdg";
	std::vector<std::string> files;
	std::size_t start = 0;
	while (start <= list.size()) {
		const std::size_t end = std::min(list.find(':', start), list.size());
		const std::string_view folder = list.substr(start, end - start);
		if (!folder.empty() && folder.front() == '/')
			files.push_back(std::string(folder) + "/automation/classes.reg");
		start = end + 1;
	}
	return files;
}

void set_scope(Scope scope)
{
	const std::lock_guard guard(registry_mutex());
	current_scope = scope;
}

std::string file_path()
{
	if (current_scope == Scope::user)
		return user_file_path();
	const std::vector<std::string> system = system_file_paths();
	return system.empty() ? std::string() : system.front();
}

Transaction::Transaction()
{
	registry_mutex().lock();
	begin_change();
}

Transaction::~Transaction()
{
	if (!ended_)
		end_change(false);
	registry_mutex().unlock();
}

HRESULT Transaction::commit()
{
	if (ended_)
		return E_UNEXPECTED;
	detail::clear_last_error();
	ended_ = true;
	return end_change(true);
}

bool Transaction::changed() const
{
	return !ended_ && open_change->changed;
}

HRESULT create_key(std::string_view path)
{
	const auto parts = split_path(path);
	if (!parts)
		return E_INVALIDARG;
	return change_registry([&](Key &root) {
		Key *k = &root;
		for (std::string_view p : *parts)
			k = &k->child_or_new(p);
		return S_OK;
	});
}

HRESULT open_key(std::string_view path)
{
	const auto parts = split_path(path);
	if (!parts)
		return E_INVALIDARG;
	return with_key(*parts, false, [](const Key &, const std::vector<const Key *> &) { return S_OK; });
}

HRESULT delete_tree(std::string_view path)
{
	auto parts = split_path(path);
	if (!parts)
		return E_INVALIDARG;
	const std::string_view last = parts->back();
	parts->pop_back();
	return change_registry([&](Key &root) {
		Key *parent = &root;
		for (std::string_view p : *parts) {
			if (!(parent = parent->child(p)))
				return REGDB_E_KEYMISSING;
		}
		return parent->children.erase(last) ? S_OK : REGDB_E_KEYMISSING;
	});
}

HRESULT set_value(std::string_view key, std::string_view name, std::string_view data)
{
	const auto parts = split_path(key);
	if (!parts || !is_clean_text(name) || !is_clean_text(data) ||
	    (name.empty() ? 1 : quoted_size(name)) + 1 + quoted_size(data) > kMaxLine)
		return E_INVALIDARG;
	return change_registry([&](Key &root) {
		Key *k = &root;
		for (std::string_view p : *parts)
			k = &k->child_or_new(p);
		k->values.get(name) = std::string(data);
		return S_OK;
	});
}

HRESULT query_value(std::string_view key, std::string_view name, std::string *data)
{
	if (!data)
		return E_POINTER;
	const auto parts = split_path(key);
	if (!parts)
		return E_INVALIDARG;
	return with_key(*parts, false, [&](const Key &k, const std::vector<const Key *> &) {
		const std::string *v = k.values.find(name);
		if (!v)
			return REGDB_E_KEYMISSING;
		*data = *v;
		return S_OK;
	});
}

HRESULT delete_value(std::string_view key, std::string_view name)
{
	const auto parts = split_path(key);
	if (!parts)
		return E_INVALIDARG;
	return change_registry([&](Key &root) {
		Key *k = &root;
		for (std::string_view p : *parts) {
			if (!(k = k->child(p)))
				return REGDB_E_KEYMISSING;
		}
		return k->values.erase(name) ? S_OK : REGDB_E_KEYMISSING;
	});
}

HRESULT subkeys(std::string_view key, std::vector<std::string> *names)
{
	if (!names)
		return E_POINTER;
	const auto parts = split_path(key);
	if (!parts)
		return E_INVALIDARG;
	// Above the level of the classes ("CLSID") the classes of every file
	// show, each once.
	const bool above_classes = parts->size() == 1 && is_container(parts->front());
	return with_key(*parts, above_classes, [&](const Key &k, const std::vector<const Key *> &later) {
		names->clear();
		std::unordered_set<std::string_view, FoldedHash, FoldedEqual> seen;
		auto add = [&](const Key &from) {
			for (const auto &entry : from.children.items()) {
				if (seen.insert(entry.first).second)
					names->push_back(entry.first);
			}
		};
		add(k);
		for (const Key *other : later)
			add(*other);
		return S_OK;
	});
}

HRESULT value_names(std::string_view key, std::vector<std::string> *names)
{
	if (!names)
		return E_POINTER;
	const auto parts = split_path(key);
	if (!parts)
		return E_INVALIDARG;
	return with_key(*parts, false, [&](const Key &k, const std::vector<const Key *> &) {
		names->clear();
		for (const auto &entry : k.values.items())
			names->push_back(entry.first);
		return S_OK;
	});
}

} // namespace automation::registry
