// The Windows back end's text conversion: what a box holds in UTF-16 comes
// back from the class library's UTF-8 unit for unit, whatever it is.
#include "Utf.h"

#include <gtest/gtest.h>

#include <string>

using vcl::win32::Utf16To8;
using vcl::win32::Utf8To16;

namespace {

std::u16string To16(const std::string& s) { return Utf8To16<char16_t>(s.data(), s.size()); }
std::string To8(const std::u16string& s) { return Utf16To8<char16_t>(s.data(), s.size()); }

struct Both {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Texts a user may put in a box, both ways.
const Both kBoth[] = {
    {"empty", "", u""},
    {"latin", "Hello, world!", u"Hello, world!"},
    {"cyrillic", "Яйчейка номер ёЁ", u"Яйчейка номер ёЁ"},
    {"line breaks and tabs", "a\nb\r\nc\td", u"a\nb\r\nc\td"},
    {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"no-break space", "1\xC2\xA0" "000", u"1\u00A0" "000"},
    {"leading byte order mark", "\xEF\xBB\xBFtext", u"\uFEFFtext"},
    {"last of the basic plane", "\xEF\xBF\xBF", u"\uFFFF"},
    {"pair of surrogates", "\xF0\x9F\x98\x80!", u"\U0001F600!"},
    {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"lone high surrogate", "a\xED\xA0\xBD" "b", std::u16string{u'a', char16_t(0xD83D), u'b'}},
    {"lone low surrogate at the end", "a\xED\xB8\x80", std::u16string{u'a', char16_t(0xDE00)}},
    {"surrogates the wrong way round", "\xED\xB8\x80\xED\xA0\xBD",
     std::u16string{char16_t(0xDE00), char16_t(0xD83D)}},
};

TEST(Utf16, TextsGoBothWaysUnchanged)
{
    for (const Both& c : kBoth) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(To16(c.utf8), c.utf16);
        EXPECT_EQ(To8(c.utf16), c.utf8);
        EXPECT_EQ(To8(To16(c.utf8)), c.utf8);
    }
}

// Bytes that are no UTF-8 (the class library never holds them, but a
// program may write them) become one replacement character each.
TEST(Utf16, BytesThatAreNoUtf8BecomeReplacementCharacters)
{
    const struct {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"cut short", "\xD0", u"\uFFFD"},
        {"cut short before text", "\xE2\x82z", u"\uFFFD\uFFFDz"},
        {"beyond the last code point", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"no lead byte at all", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(To16(c.utf8), c.utf16);
    }
}

} // namespace
