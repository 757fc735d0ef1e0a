// The repertoire of the Windows Cyrillic code page: every text the programs
// show must be writable in it.
#pragma once
#include <QString>

#include <algorithm>
#include <iterator>
#include <string>

namespace testing_support {

// What bytes 0x80 to 0xBF stand for; 0x98 is unassigned (0 here). ASCII lies
// below, А to я above.
inline constexpr char32_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

inline bool InCp1251(char32_t c)
{
    if (c < 0x80) return true;
    if (c >= 0x0410 && c <= 0x044F) return true;
    return c != 0 && std::find(std::begin(Cp1251High), std::end(Cp1251High), c) != std::end(Cp1251High);
}

// Code points of a UTF-8 text; broken UTF-8 turns into U+FFFD, which the
// code page lacks.
inline std::u32string CodePoints(const std::string& utf8)
{
    const QList<uint> ucs4 = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// The characters of a UTF-8 text that the code page lacks, as U+XXXX, for
// failure messages; empty when every one fits.
inline std::string OutsideCp1251(const std::string& utf8)
{
    std::string out;
    for (char32_t c : CodePoints(utf8))
        if (!InCp1251(c)) out += QStringLiteral("U+%1 ").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().toStdString();
    return out;
}

} // namespace testing_support
