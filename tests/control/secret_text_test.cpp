// The password's copy in Connect: the same 8-bit text as every other
// conversion, and nothing of it left once wiped.
#include <gtest/gtest.h>

#include <string>

#include "secret_text.h"

namespace {

TEST(SecretText, HoldsTheLatin1TextAndWipesEveryByte)
{
	for (const std::u16string &text : {std::u16string(u"hv-secret"), std::u16string(u"caf\u00e9 \u20ac \U0001F600!"),
	                                   std::u16string(u""), std::u16string(40, u'p')}) {
		automation::Bstr bstr(text);
		tenvolt::SecretText secret(bstr.get());
		const std::string expected = automation::latin1_from_utf16(text);
		ASSERT_EQ(std::string(secret.c_str()), expected);
		ASSERT_EQ(secret.size(), expected.size());
		secret.wipe();
		EXPECT_EQ(std::string(secret.c_str(), secret.size()), std::string(expected.size(), '\0'));
	}
}

} // namespace
