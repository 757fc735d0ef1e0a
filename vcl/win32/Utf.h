// UTF-8 (the class library's text) to UTF-16 (the system's wide text) and
// back, losslessly. Free of any system header, so the tests check it on any
// platform. A lone surrogate, which a text box may hold mid-edit or the user
// may paste, goes through as the three-byte sequence it would have as a code
// point of its own (WTF-8), and comes back the same; bytes that are no UTF-8
// at all become U+FFFD.
#pragma once
#include <cstdint>
#include <string>

namespace vcl::win32 {

template <class Char16>
std::basic_string<Char16> Utf8To16(const char* s, std::size_t n)
{
    static_assert(sizeof(Char16) == 2, "UTF-16 code units");
    std::basic_string<Char16> out;
    out.reserve(n);
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    std::size_t i = 0;
    auto cont = [&](std::size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned char b = p[i];
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b < 0xE0 && cont(1)) {
            cp = (std::uint32_t(b & 0x1F) << 6) | (p[i + 1] & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
            cp = (std::uint32_t(b & 0x0F) << 12) | (std::uint32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            if (cp >= 0x800) len = 3;
            else cp = 0xFFFD;
        } else if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
            cp = (std::uint32_t(b & 0x07) << 18) | (std::uint32_t(p[i + 1] & 0x3F) << 12) |
                 (std::uint32_t(p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
            if (cp >= 0x10000 && cp <= 0x10FFFF) len = 4;
            else cp = 0xFFFD;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(Char16(0xD800 + (cp >> 10)));
            out.push_back(Char16(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(Char16(cp));
        }
    }
    return out;
}

template <class Char16>
std::string Utf16To8(const Char16* s, std::size_t n)
{
    static_assert(sizeof(Char16) == 2, "UTF-16 code units");
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t cp = std::uint16_t(s[i]);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n) {
            const std::uint32_t low = std::uint16_t(s[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace vcl::win32
