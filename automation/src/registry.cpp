#include "automation/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "last_error.h"

namespace automation::registry {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootName = "HKEY_CLASSES_ROOT";

Scope current_scope = Scope::user;

bool same_name(std::string_view a, std::string_view b)
{
	if (a.size() != b.size())
		return false;
	for (std::size_t i = 0; i < a.size(); ++i) {
		const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
		const auto lx = (x >= 'A' && x <= 'Z') ? x + 32 : x, ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
		if (lx != ly)
			return false;
	}
	return true;
}

bool is_clean_text(std::string_view s)
{
	return s.find_first_of(std::string_view("\0\r\n", 3)) == s.npos;
}

struct Key {
	std::string name;
	std::vector<std::pair<std::string, std::string>> values;
	std::vector<std::unique_ptr<Key>> children;

	Key *child(std::string_view n) const
	{
		for (const auto &c : children) {
			if (same_name(c->name, n))
				return c.get();
		}
		return nullptr;
	}
	Key *child_or_new(std::string_view n)
	{
		if (Key *c = child(n))
			return c;
		children.push_back(std::make_unique<Key>());
		children.back()->name = std::string(n);
		return children.back().get();
	}
	std::string *value(std::string_view n)
	{
		for (auto &[name, data] : values) {
			if (same_name(name, n))
				return &data;
		}
		return nullptr;
	}
};

// The components of a key path; nothing for a malformed path.
std::optional<std::vector<std::string_view>> split_path(std::string_view path)
{
	std::vector<std::string_view> parts;
	if (path.empty() || !is_clean_text(path))
		return std::nullopt;
	std::size_t start = 0;
	while (true) {
		const std::size_t end = path.find('\\', start);
		const std::string_view part = path.substr(start, end == path.npos ? path.npos : end - start);
		if (part.empty())
			return std::nullopt;
		parts.push_back(part);
		if (end == path.npos)
			break;
		start = end + 1;
	}
	return parts;
}

// ---- the file ------------------------------------------------------------

std::string quote(std::string_view s)
{
	std::string out = "\"";
	for (char c : s) {
		if (c == '\\' || c == '"')
			out.push_back('\\');
		out.push_back(c);
	}
	out.push_back('"');
	return out;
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
		*out += "[" + std::string(kRootName) + "\\" + path + "]\n";
		for (const auto &[name, data] : key.values)
			*out += (name.empty() ? "@" : quote(name)) + "=" + quote(data) + "\n";
		*out += "\n";
	}
	for (const auto &c : key.children)
		write_key(*c, path.empty() ? c->name : path + "\\" + c->name, out);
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
			const auto parts = split_path(inner.substr(prefix.size()));
			if (!parts)
				return damaged(line_no, "malformed key path");
			current = root;
			for (std::string_view p : *parts)
				current = current->child_or_new(p);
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
			if (std::string *existing = current->value(name))
				*existing = std::move(*data);
			else
				current->values.emplace_back(std::move(name), std::move(*data));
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

HRESULT load(const std::string &file, Key *root)
{
	const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		if (errno == ENOENT)
			return S_OK;
		return detail::fail(REGDB_E_READREGDB, "cannot read registry file " + file + ": " + std::strerror(errno));
	}
	std::string text;
	char buffer[8192];
	while (true) {
		const ssize_t n = read(fd, buffer, sizeof buffer);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0) {
			const int e = errno;
			close(fd);
			return detail::fail(REGDB_E_READREGDB, "cannot read registry file " + file + ": " + std::strerror(e));
		}
		if (n == 0)
			break;
		text.append(buffer, static_cast<std::size_t>(n));
	}
	close(fd);
	return parse(file, text, root);
}

HRESULT save(const std::string &file, const Key &root)
{
	std::string text = std::string(kHeader) + "\n\n";
	write_key(root, "", &text);
	std::string temp = file + ".XXXXXX";
	const int fd = mkstemp(temp.data());
	if (fd < 0)
		return detail::fail(REGDB_E_WRITEREGDB, "cannot create a file beside " + file + ": " + std::strerror(errno));
	// The file keeps the permissions it has.
	struct stat old;
	fchmod(fd, stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : private_files() ? 0600 : 0644);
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
	if (!ok || rename(temp.c_str(), file.c_str()) != 0) {
		const int e = ok ? errno : saved_errno;
		unlink(temp.c_str());
		return detail::fail(REGDB_E_WRITEREGDB, "cannot write registry file " + file + ": " + std::strerror(e));
	}
	return S_OK;
}

// Holds the registry's lock file for one read-modify-write.
class FileLock
{
public:
	explicit FileLock(const std::string &file) : fd_(open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
	{
		if (fd_ >= 0) {
			while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
		}
	}
	FileLock(const FileLock &) = delete;
	FileLock &operator=(const FileLock &) = delete;
	~FileLock()
	{
		if (fd_ >= 0)
			close(fd_);
	}
	bool held() const { return fd_ >= 0; }

private:
	int fd_;
};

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

// How many leading components of a path name the class it belongs to: the
// containers that hold one key per identifier ("CLSID\{...}",
// "TypeLib\{...}") take two, a programmatic id one.
std::size_t class_depth(const std::vector<std::string_view> &parts)
{
	const bool container = same_name(parts.front(), "CLSID") || same_name(parts.front(), "TypeLib");
	return std::min(parts.size(), container ? std::size_t{2} : std::size_t{1});
}

Key *find(const Key &root, const std::vector<std::string_view> &parts, std::size_t count)
{
	Key *k = const_cast<Key *>(&root);
	for (std::size_t i = 0; i < count && k; ++i)
		k = k->child(parts[i]);
	return k;
}

Key *find(const Key &root, const std::vector<std::string_view> &parts)
{
	return find(root, parts, parts.size());
}

// Reads the registry files and gives read the key at parts, from the first
// file that names the key's class (REGDB_E_KEYMISSING when none does or the
// key is not in it), with the keys of the same path in the files after it.
template <class Read>
HRESULT with_key(const std::vector<std::string_view> &parts, Read &&read)
{
	detail::clear_last_error();
	const std::vector<std::string> files = lookup_files();
	std::vector<Key> roots(files.size());
	for (std::size_t i = 0; i < files.size(); ++i) {
		if (const HRESULT hr = load(files[i], &roots[i]); FAILED(hr))
			return hr;
	}
	const std::size_t depth = class_depth(parts);
	for (std::size_t i = 0; i < roots.size(); ++i) {
		if (!find(roots[i], parts, depth))
			continue;
		const Key *k = find(roots[i], parts);
		if (!k)
			return REGDB_E_KEYMISSING;
		std::vector<const Key *> later;
		for (std::size_t j = i + 1; j < roots.size(); ++j) {
			if (const Key *other = find(roots[j], parts))
				later.push_back(other);
		}
		return read(*k, later);
	}
	return REGDB_E_KEYMISSING;
}

// Reads the registry under its lock, lets change edit it and, when change
// succeeds, writes it back.
template <class Change>
HRESULT change_registry(Change &&change)
{
	detail::clear_last_error();
	const std::string file = file_path();
	if (file.empty())
		return detail::fail(REGDB_E_WRITEREGDB,
		                    "no system configuration folder: XDG_CONFIG_DIRS names no absolute path");
	if (const HRESULT hr = make_folders(folder_of(file)); FAILED(hr))
		return hr;
	const FileLock lock(file);
	if (!lock.held())
		return detail::fail(REGDB_E_WRITEREGDB, "cannot lock registry file " + file + ": " + std::strerror(errno));
	Key root;
	if (const HRESULT hr = load(file, &root); FAILED(hr))
		return hr;
	if (const HRESULT hr = change(root); FAILED(hr))
		return hr;
	return save(file, root);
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
	current_scope = scope;
}

std::string file_path()
{
	if (current_scope == Scope::user)
		return user_file_path();
	const std::vector<std::string> system = system_file_paths();
	return system.empty() ? std::string() : system.front();
}

HRESULT create_key(std::string_view path)
{
	const auto parts = split_path(path);
	if (!parts)
		return E_INVALIDARG;
	return change_registry([&](Key &root) {
		Key *k = &root;
		for (std::string_view p : *parts)
			k = k->child_or_new(p);
		return S_OK;
	});
}

HRESULT open_key(std::string_view path)
{
	const auto parts = split_path(path);
	if (!parts)
		return E_INVALIDARG;
	return with_key(*parts, [](const Key &, const std::vector<const Key *> &) { return S_OK; });
}

HRESULT delete_tree(std::string_view path)
{
	auto parts = split_path(path);
	if (!parts)
		return E_INVALIDARG;
	const std::string_view last = parts->back();
	parts->pop_back();
	return change_registry([&](Key &root) {
		Key *parent = find(root, *parts);
		if (!parent)
			return REGDB_E_KEYMISSING;
		auto &c = parent->children;
		for (auto it = c.begin(); it != c.end(); ++it) {
			if (same_name((*it)->name, last)) {
				c.erase(it);
				return S_OK;
			}
		}
		return REGDB_E_KEYMISSING;
	});
}

HRESULT set_value(std::string_view key, std::string_view name, std::string_view data)
{
	const auto parts = split_path(key);
	if (!parts || !is_clean_text(name) || !is_clean_text(data))
		return E_INVALIDARG;
	return change_registry([&](Key &root) {
		Key *k = &root;
		for (std::string_view p : *parts)
			k = k->child_or_new(p);
		if (std::string *existing = k->value(name))
			*existing = std::string(data);
		else
			k->values.emplace_back(std::string(name), std::string(data));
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
	return with_key(*parts, [&](const Key &k, const std::vector<const Key *> &) {
		const std::string *v = const_cast<Key &>(k).value(name);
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
		Key *k = find(root, *parts);
		if (!k)
			return REGDB_E_KEYMISSING;
		for (auto it = k->values.begin(); it != k->values.end(); ++it) {
			if (same_name(it->first, name)) {
				k->values.erase(it);
				return S_OK;
			}
		}
		return REGDB_E_KEYMISSING;
	});
}

namespace {

// The names of a key's subkeys or values, in creation order.
template <class Names>
HRESULT list(std::string_view key, std::vector<std::string> *out, Names names)
{
	if (!out)
		return E_POINTER;
	const auto parts = split_path(key);
	if (!parts)
		return E_INVALIDARG;
	return with_key(*parts, [&](const Key &k, const std::vector<const Key *> &later) {
		*out = names(k, later);
		return S_OK;
	});
}

} // namespace

HRESULT subkeys(std::string_view key, std::vector<std::string> *names)
{
	// Above the level of a class ("CLSID") the classes of every file show,
	// each once.
	const bool above_classes = key.find('\\') == key.npos && (same_name(key, "CLSID") || same_name(key, "TypeLib"));
	return list(key, names, [&](const Key &k, const std::vector<const Key *> &later) {
		std::vector<std::string> n;
		for (const auto &c : k.children)
			n.push_back(c->name);
		if (above_classes) {
			for (const Key *other : later) {
				for (const auto &c : other->children) {
					if (std::none_of(n.begin(), n.end(), [&](const std::string &s) { return same_name(s, c->name); }))
						n.push_back(c->name);
				}
			}
		}
		return n;
	});
}

HRESULT value_names(std::string_view key, std::vector<std::string> *names)
{
	return list(key, names, [](const Key &k, const std::vector<const Key *> &) {
		std::vector<std::string> n;
		for (const auto &v : k.values)
			n.push_back(v.first);
		return n;
	});
}

} // namespace automation::registry
