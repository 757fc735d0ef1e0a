// zelmora's cell store and editor as one value, to set up a case and to
// compare what it left. Tests that see more of the program extend it.
#pragma once
#include <array>
#include <ostream>
#include <string>

#include "Unit1.h"

namespace testing_support {

struct TFlags {
    int AutoAccept = 0, AutoView = 0, FastCopy = 0;
    bool operator==(const TFlags&) const = default;
};

inline void PrintTo(const TFlags& f, std::ostream* os)
{
    *os << "{AutoAccept " << f.AutoAccept << ", AutoView " << f.AutoView << ", FastCopy " << f.FastCopy << '}';
}

using TCells = std::array<std::string, 7>;

struct TKeeper {
    TCells Cells; // element 0 is the transfer buffer
    int Current = 0;
    TFlags Flags;
    std::string Editor;
    bool operator==(const TKeeper&) const = default;
};

inline void PrintTo(const TKeeper& k, std::ostream* os)
{
    *os << "{cells";
    for (const auto& c : k.Cells) *os << " \"" << c << '"';
    *os << ", current " << k.Current << ", ";
    PrintTo(k.Flags, os);
    *os << ", editor \"" << k.Editor << "\"}";
}

// The store and the editor as they are now.
inline TKeeper Keeper()
{
    TKeeper k{{}, Cells.CurrentCell, {Cells.AutoAccept, Cells.AutoView, Cells.FastCopy}, Form1->RichEdit1->Text()};
    for (int i = 0; i < 7; ++i) k.Cells[i] = Cells.CellText[i];
    return k;
}

inline void Load(const TKeeper& k)
{
    // The editor first, while FastCopy cannot take its text.
    Cells.FastCopy = 0;
    Form1->RichEdit1->SetText(k.Editor);
    for (int i = 0; i < 7; ++i) Cells.CellText[i] = k.Cells[i];
    Cells.CurrentCell = k.Current;
    Cells.AutoAccept = k.Flags.AutoAccept;
    Cells.AutoView = k.Flags.AutoView;
    Cells.FastCopy = k.Flags.FastCopy;
    // The store changed behind the class library's back: sleeping timers
    // must look again.
    vcl::NoteActivity();
}

// Cells 1 to 6 in one line, '-' for an empty one, as tables of cases write them.
inline std::string CellLetters(const TCells& cells)
{
    std::string s;
    for (int k = 1; k <= 6; ++k) s += cells[k].empty() ? "-" : cells[k];
    return s;
}

// AutoAccept, AutoView and FastCopy as three digits.
inline std::string ModeDigits(const TFlags& f)
{
    return std::to_string(f.AutoAccept) + std::to_string(f.AutoView) + std::to_string(f.FastCopy);
}

// Six filled cells and an empty transfer buffer.
inline const TCells Filled{"", "один", "два", "три", "четыре", "пять", "шесть"};

} // namespace testing_support
