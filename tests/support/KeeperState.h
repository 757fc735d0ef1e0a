// zelmora's cell store and editor as one value, to set up a case and to
// compare what it left.
#pragma once
#include <array>
#include <ostream>
#include <string>

#include "Unit1.h"

namespace testing_support {

struct TFlags {
    int AutoAccept, AutoView, FastCopy;
    bool operator==(const TFlags&) const = default;
};

inline void PrintTo(const TFlags& f, std::ostream* os)
{
    *os << "{AutoAccept " << f.AutoAccept << ", AutoView " << f.AutoView << ", FastCopy " << f.FastCopy << '}';
}

using TCells = std::array<std::string, 7>;

struct TKeeper {
    TCells Cells; // element 0 is the transfer buffer
    int Current;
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

// Six filled cells and an empty transfer buffer.
inline const TCells Filled{"", "один", "два", "три", "четыре", "пять", "шесть"};

} // namespace testing_support
