/*
 * Turns the registration script text into a tree of ScriptKey records. A Tokenizer walks the text
 * once and hands out words, quoted texts, braces and equals signs. The Parser keeps one token of
 * lookahead and reads nested blocks by recursion. Any failure stops the parse at once and leaves
 * its reason in the caller's error string. replace_all does the %MODULE% substitution the text
 * needs before it is parsed.
 */
#include "registry_script.h"

#include <cctype>

namespace tenvolt {

namespace {

// The class registration. The class key and the subkeys that ForceRemove
// marks are deleted with everything below them before they are written; the
// parent key CLSID is NoRemove, so neither registration nor unregistration
// ever deletes it.
constexpr std::string_view kScript = R"rgs(HKCR
{
    TOLM_Tenvolt.HVPowerSupply.1 = s 'HVPowerSupply Class'
    {
        CLSID = s '{4D77E5D3-5896-11D4-BE09-0050DA3660D5}'
        'Insertable'
    }
    TOLM_Tenvolt.HVPowerSupply = s 'HVPowerSupply Class'
    {
        CLSID = s '{4D77E5D3-5896-11D4-BE09-0050DA3660D5}'
        CurVer = s 'TOLM_Tenvolt.HVPowerSupply.1'
    }
    NoRemove CLSID
    {
        ForceRemove {4D77E5D3-5896-11D4-BE09-0050DA3660D5} = s 'HVPowerSupply Class'
        {
            ProgID = s 'TOLM_Tenvolt.HVPowerSupply.1'
            VersionIndependentProgID = s 'TOLM_Tenvolt.HVPowerSupply'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove 'Control'
            ForceRemove 'Insertable'
            ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 102'
            'MiscStatus' = s '0'
            {
                '1' = s '132497'
            }
            'TypeLib' = s '{4D77E5D4-5896-11D4-BE09-0050DA3660D5}'
            'Version' = s '1.0'
        }
    }
}
)rgs";

enum class TokenKind { Word, Quoted, Open, Close, Equals, End };

struct Token {
	TokenKind kind;
	std::string text;
};

// Holds a view, not a copy, so the text must outlive the tokenizer; pos_ only ever moves forward.
class Tokenizer
{
public:
	explicit Tokenizer(std::string_view text) : text_(text) {}

	// The next token; a quoted text that does not end gives nullopt.
	std::optional<Token> next()
	{
		while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
			++pos_;
		if (pos_ == text_.size())
			return Token{TokenKind::End, {}};
		const char c = text_[pos_];
		if (c == '{' && !starts_word_with_brace())
			return single(TokenKind::Open);
		if (c == '}')
			return single(TokenKind::Close);
		if (c == '=')
			return single(TokenKind::Equals);
		if (c == '\'')
			return quoted();
		// A word stops at a blank, '=' or a quote, and at a '}' unless the word began with '{'; so
		// "abc}" gives the word abc and then Close, while {guid} keeps its closing brace.
		const std::size_t start = pos_;
		while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) && text_[pos_] != '=' &&
		       text_[pos_] != '\'' && !(text_[pos_] == '}' && pos_ > start && text_[start] != '{'))
			++pos_;
		return Token{TokenKind::Word, std::string(text_.substr(start, pos_ - start))};
	}

private:
	// "{4D77...}" is a key name, not an opening brace: a brace that starts a
	// run of non-blank characters ending in the closing brace.
	bool starts_word_with_brace() const
	{
		// Scans to the next blank; a lone '{' (run length 1) or "{}" (length 2) stays a brace,
		// since the run must be longer than two characters.
		std::size_t end = pos_ + 1;
		while (end < text_.size() && !std::isspace(static_cast<unsigned char>(text_[end])))
			++end;
		return end - pos_ > 2 && text_[end - 1] == '}';
	}

	Token single(TokenKind kind)
	{
		++pos_;
		return Token{kind, {}};
	}

	// Skips the opening quote; a doubled quote inside yields one quote, so 'it''s' reads as it's.
	// Reaching the end without a closing quote gives nullopt.
	std::optional<Token> quoted()
	{
		std::string out;
		++pos_;
		while (pos_ < text_.size()) {
			const char c = text_[pos_++];
			if (c != '\'') {
				out.push_back(c);
				continue;
			}
			if (pos_ < text_.size() && text_[pos_] == '\'') {
				out.push_back('\'');
				++pos_;
				continue;
			}
			return Token{TokenKind::Quoted, std::move(out)};
		}
		return std::nullopt;
	}

	std::string_view text_;
	std::size_t pos_ = 0;
};

// Keeps exactly one token in current_: every parse method starts on its first token and returns
// with the token after its construct current. error_ refers to the caller's string and is written
// only on failure.
class Parser
{
public:
	Parser(std::string_view text, std::string &error) : tokens_(text), error_(error) {}

	// Accepts HKCR or HKEY_CLASSES_ROOT as the single root; the root is read into a nameless
	// scratch key whose subkeys become the result.
	std::optional<std::vector<ScriptKey>> parse_root()
	{
		if (!advance())
			return std::nullopt;
		if (current_.kind != TokenKind::Word || (current_.text != "HKCR" && current_.text != "HKEY_CLASSES_ROOT"))
			return fail("the script must start with HKCR");
		if (!advance())
			return std::nullopt;
		if (current_.kind != TokenKind::Open)
			return fail("'{' expected after HKCR");
		ScriptKey root;
		if (!parse_block(root))
			return std::nullopt;
		if (current_.kind != TokenKind::End)
			return fail("text after the end of the HKCR block");
		return std::move(root.subkeys);
	}

private:
	// Returns nullopt_t so each caller can return it, whatever optional type that caller yields.
	std::nullopt_t fail(std::string reason)
	{
		error_ = std::move(reason);
		return std::nullopt;
	}

	bool advance()
	{
		std::optional<Token> token = tokens_.next();
		if (!token) {
			error_ = "a quoted text does not end";
			return false;
		}
		current_ = std::move(*token);
		return true;
	}

	bool is_name() const { return current_.kind == TokenKind::Word || current_.kind == TokenKind::Quoted; }

	// Reads "= s 'text'" after the name; the current token is the '='.
	std::optional<std::string> parse_string_value()
	{
		// Only the 's' type is read; any other type word fails. Leaves the token after the quoted
		// text current.
		if (!advance())
			return std::nullopt;
		if (current_.kind != TokenKind::Word || current_.text != "s")
			return fail("only text values (s '...') are supported");
		if (!advance())
			return std::nullopt;
		if (current_.kind != TokenKind::Quoted)
			return fail("a quoted text must follow 's'");
		std::string value = current_.text;
		if (!advance())
			return std::nullopt;
		return value;
	}

	// Reads the entries of a block; the current token is its '{'. Leaves the
	// token after the closing '}' current.
	bool parse_block(ScriptKey &parent)
	{
		if (!advance())
			return false;
		// Loops until the matching '}'; reaching End first means a brace is missing.
		while (current_.kind != TokenKind::Close) {
			if (current_.kind == TokenKind::End) {
				error_ = "'}' missing at the end of the text";
				return false;
			}
			if (!parse_entry(parent))
				return false;
		}
		return advance();
	}

	bool parse_entry(ScriptKey &parent)
	{
		// A 'val' entry becomes a named value of the parent, not a key, and needs "= s '...'"; a
		// '{' after it fails as a missing key name.
		if (current_.kind == TokenKind::Word && current_.text == "val") {
			if (!advance())
				return false;
			if (!is_name()) {
				error_ = "a value name must follow 'val'";
				return false;
			}
			ScriptValue value{current_.text, {}};
			if (!advance())
				return false;
			if (current_.kind != TokenKind::Equals) {
				error_ = "'=' expected after the value name " + value.name;
				return false;
			}
			std::optional<std::string> text = parse_string_value();
			if (!text)
				return false;
			value.text = std::move(*text);
			parent.values.push_back(std::move(value));
			return true;
		}

		ScriptKey key;
		// Both modifiers may be given and may repeat, so "ForceRemove NoRemove X" sets both flags;
		// a key literally named ForceRemove must be quoted to be a name.
		while (current_.kind == TokenKind::Word && (current_.text == "ForceRemove" || current_.text == "NoRemove")) {
			(current_.text == "ForceRemove" ? key.force_remove : key.no_remove) = true;
			if (!advance())
				return false;
		}
		if (!is_name()) {
			error_ = "a key name expected";
			return false;
		}
		key.name = current_.text;
		if (!advance())
			return false;
		// The default value and the block are each optional, so a bare name such as 'Insertable'
		// yields an empty key.
		if (current_.kind == TokenKind::Equals) {
			std::optional<std::string> text = parse_string_value();
			if (!text)
				return false;
			key.default_value = std::move(*text);
		}
		if (current_.kind == TokenKind::Open && !parse_block(key))
			return false;
		parent.subkeys.push_back(std::move(key));
		return true;
	}

	Tokenizer tokens_;
	std::string &error_;
	Token current_{TokenKind::End, {}};
};

} // namespace

std::optional<std::vector<ScriptKey>> parse_registry_script(std::string_view text, std::string &error)
{
	return Parser(text, error).parse_root();
}

// Copies the text between matches, with the replacement in their place. Each search starts at the
// end of the previous match, so matches never overlap and inserted text is never searched. An
// empty placeholder leaves the text unchanged. For example, replace_all("a%M%b", "%M%", "xy")
// gives axyb.
std::string replace_all(std::string_view text, std::string_view placeholder, std::string_view replacement)
{
	std::string out;
	std::size_t from = 0;
	for (std::size_t at = text.find(placeholder); at != std::string_view::npos && !placeholder.empty();
	     at = text.find(placeholder, from)) {
		out.append(text.substr(from, at - from));
		out.append(replacement);
		from = at + placeholder.size();
	}
	out.append(text.substr(from));
	return out;
}

// The view refers to a constant with static storage, so it stays valid for the whole program.
std::string_view hvpowersupply_registry_script()
{
	return kScript;
}

} // namespace tenvolt
