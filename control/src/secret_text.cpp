/*
 * Copies an automation text's 8-bit form into a buffer sized once from its UTF-16 length; wipe
 * zeroes it.
 */
#include "secret_text.h"

#include <cstring>

namespace tenvolt {

SecretText::SecretText(automation::BSTR text)
{
	const std::u16string_view units = automation::bstr_view(text);
	chars_ = std::make_unique<char[]>(units.size() + 1); // zero-filled
	size_ = automation::latin1_from_utf16_into(units, chars_.get());
}

void SecretText::wipe() noexcept
{
	explicit_bzero(chars_.get(), size_);
}

} // namespace tenvolt
