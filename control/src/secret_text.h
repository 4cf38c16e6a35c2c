// A password on its way from Connect to the wrapper.
#ifndef CONTROL_SRC_SECRET_TEXT_H
#define CONTROL_SRC_SECRET_TEXT_H

#include <cstddef>
#include <memory>

#include <automation/bstr.h>

namespace tenvolt {

// The 8-bit text of an automation text in one buffer of its own, made once at
// its final size (so no growth leaves a copy behind) and wiped when it goes.
class SecretText
{
public:
	// Throws std::bad_alloc.
	explicit SecretText(automation::BSTR text);
	~SecretText() { wipe(); }
	SecretText(const SecretText &) = delete;
	SecretText &operator=(const SecretText &) = delete;

	// The text with a NUL; empty once wiped.
	const char *c_str() const noexcept { return chars_.get(); }
	std::size_t size() const noexcept { return size_; }
	// Overwrites every byte with zeros in a way the compiler keeps.
	void wipe() noexcept;

private:
	std::unique_ptr<char[]> chars_;
	std::size_t size_ = 0;
};

} // namespace tenvolt

#endif // CONTROL_SRC_SECRET_TEXT_H
