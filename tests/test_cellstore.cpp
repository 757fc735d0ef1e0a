// The cell store against a fake editor. Every case runs with the editor
// raising its change notification once and three times per change, so the
// re-entry into EditorChanged is shown to be harmless.
#include "CellStore.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Everything the store owns plus the editor's text. EditorChanged, unlike
// Accept, leaves its copy in the transfer buffer.
struct TState {
    std::array<std::string, 7> Cells{};
    int Current = 1;
    int AutoAccept = 0;
    int AutoView = 0;
    int FastCopy = 0;
    int Viewing = 0;
    std::string Editor;
    bool operator==(const TState&) const = default;
};

void PrintText(const std::string& Text, std::ostream* os)
{
    if (Text.size() <= 40) *os << '"' << Text << '"';
    else *os << "<" << Text.size() << " bytes>";
}

void PrintTo(const TState& S, std::ostream* os)
{
    *os << "{cells";
    for (const auto& Text : S.Cells) { *os << ' '; PrintText(Text, os); }
    *os << ", current " << S.Current << ", AutoAccept " << S.AutoAccept << ", AutoView "
        << S.AutoView << ", FastCopy " << S.FastCopy << ", Viewing " << S.Viewing
        << ", editor ";
    PrintText(S.Editor, os);
    *os << '}';
}

// Compares before writing, and on a change raises the notification
// synchronously Notifications times, as the rich-text box may.
struct TFakeEditor {
    TCellStore& Store;
    int Notifications;
    std::string Text;
    int Writes = 0;

    void Write(const std::string& NewText)
    {
        ++Writes;
        if (NewText == Text) return;
        Text = NewText;
        for (int i = 0; i < Notifications; ++i) Store.EditorChanged();
    }

    // Typing, deleting or pasting by the user: always a notification.
    void UserEdit(const std::string& NewText)
    {
        Text = NewText;
        for (int i = 0; i < Notifications; ++i) Store.EditorChanged();
    }
};

struct TRig {
    TCellStore Store;
    TFakeEditor Editor;

    TRig(const TState& S, int Notifications) : Editor{Store, Notifications, S.Editor}
    {
        for (int k = 0; k < 7; ++k) Store.CellText[k] = S.Cells[k];
        Store.CurrentCell = S.Current;
        Store.AutoAccept = S.AutoAccept;
        Store.AutoView = S.AutoView;
        Store.FastCopy = S.FastCopy;
        Store.Viewing = S.Viewing;
        Store.ReadText = [this] { return Editor.Text; };
        Store.WriteText = [this](const std::string& T) { Editor.Write(T); };
    }

    TState Now() const
    {
        TState S;
        for (int k = 0; k < 7; ++k) S.Cells[k] = Store.CellText[k];
        S.Current = Store.CurrentCell;
        S.AutoAccept = Store.AutoAccept;
        S.AutoView = Store.AutoView;
        S.FastCopy = Store.FastCopy;
        S.Viewing = Store.Viewing;
        S.Editor = Editor.Text;
        return S;
    }
};

// About 1 MB of Cyrillic, Chinese, emoji and line breaks.
const std::string& LargeText()
{
    static const std::string Text = [] {
        std::string T;
        while (T.size() < (1u << 20)) T += "Ячейка 中文 😀👩‍👩‍👧 \r\n\t";
        return T;
    }();
    return Text;
}

const std::string Mixed = "Привет, 世界! 🎉 e\u0301 \xF0\x9F\x87\xBA\xF0\x9F\x87\xA6";

struct TCase {
    const char* Name;
    TState Before;
    std::function<void(TRig&)> Act;
    TState After;
    int Writes;  // calls of write text made by the store
};

void PrintTo(const TCase& Case, std::ostream* os) { *os << Case.Name; }

using C = std::array<std::string, 7>;

std::vector<TCase> Cases()
{
    return {
        {"NextFromSixWrapsToOneLeavingEditorAlone",
         {C{"", "a", "b", "c", "d", "e", "f"}, 6, 0, 0, 0, 0, "draft"},
         [](TRig& R) { R.Store.Next(); },
         {C{"", "a", "b", "c", "d", "e", "f"}, 1, 0, 0, 0, 0, "draft"}, 0},

        {"PreviousFromOneWrapsToSixAndShowsIt",
         {C{"", "a", "", "", "", "", "sixth"}, 1, 0, 1, 0, 0, "a"},
         [](TRig& R) { R.Store.Previous(); },
         {C{"", "a", "", "", "", "", "sixth"}, 6, 0, 1, 0, 0, "sixth"}, 1},

        {"AcceptWithEmptyEditorEmptiesCell",
         {C{"", "", "old", "", "", "", ""}, 2, 0, 0, 0, 0, ""},
         [](TRig& R) { R.Store.Accept(); },
         {C{"", "", "", "", "", "", ""}, 2, 0, 0, 0, 0, ""}, 1},

        {"AutoAcceptWithEmptyEditorEmptiesCellsLeft",
         {C{"", "one", "", "", "", "", "six"}, 1, 1, 0, 0, 0, ""},
         [](TRig& R) {
             R.Store.Previous();
             EXPECT_EQ(R.Store.CellText[1], "");
             R.Store.Next();
         },
         {C{"", "", "", "", "", "", ""}, 1, 1, 0, 0, 0, ""}, 2},

        {"ClearCurrentKeepsEditorAndAcceptPutsItBack",
         {C{"", "", "", "", "keep", "", ""}, 4, 0, 1, 0, 0, "keep"},
         [](TRig& R) {
             R.Store.ClearCurrent();
             EXPECT_EQ(R.Store.CellText[4], "");
             EXPECT_EQ(R.Editor.Text, "keep");
             R.Store.Accept();
         },
         {C{"", "", "", "", "keep", "", ""}, 4, 0, 1, 0, 0, ""}, 1},

        {"ClearAllTouchesOnlyTheSixCells",
         {C{"buffer", "a", "b", "c", "d", "e", "f"}, 5, 1, 1, 1, 0, "shown"},
         [](TRig& R) { R.Store.ClearAll(); },
         {C{"buffer", "", "", "", "", "", ""}, 5, 1, 1, 1, 0, "shown"}, 0},

        {"ViewOfEmptyCellEmptiesEditor",
         {C{"", "x", "", "", "", "", ""}, 2, 0, 0, 0, 0, "typed"},
         [](TRig& R) { R.Store.View(); },
         {C{"", "x", "", "", "", "", ""}, 2, 0, 0, 0, 0, ""}, 1},

        {"ViewWithFastCopyStoresNothing",
         {C{"", "", "", "hello", "", "", ""}, 3, 0, 0, 1, 0, "other"},
         [](TRig& R) {
             R.Store.View();
             R.Store.View();  // already shown: no change, no notification
         },
         {C{"", "", "", "hello", "", "", ""}, 3, 0, 0, 1, 0, "hello"}, 2},

        {"FastCopyPasteFillsCellSixThenTypedCharFillsCellOne",
         {C{}, 6, 0, 1, 1, 0, ""},
         [](TRig& R) {
             R.Editor.UserEdit("abc");
             EXPECT_EQ(R.Store.CellText[6], "abc");
             EXPECT_EQ(R.Store.CurrentCell, 1);
             EXPECT_EQ(R.Editor.Text, "");
             R.Editor.UserEdit("d");
         },
         {C{"d", "d", "", "", "", "", "abc"}, 2, 0, 1, 1, 0, ""}, 2},

        {"FastCopyChangeThatEmptiesEditorStoresNothing",
         {C{"", "", "x", "", "", "", ""}, 2, 0, 0, 1, 0, ""},
         [](TRig& R) {
             R.Store.View();
             R.Editor.UserEdit("");  // the user deletes the viewed text
         },
         {C{"", "", "x", "", "", "", ""}, 2, 0, 0, 1, 0, ""}, 1},

        {"FastCopyOnThenOffLeavesAutoAcceptOff",
         {C{}, 1, 1, 1, 0, 0, ""},
         [](TRig& R) {
             R.Store.FastCopyOn();
             R.Store.FastCopyOn();
             EXPECT_EQ(R.Store.AutoAccept, 0);
             R.Store.FastCopyOff();
         },
         {C{}, 1, 0, 1, 0, 0, ""}, 0},

        {"AutoAcceptOnLeavesFastCopyOn",
         {C{}, 3, 0, 0, 1, 0, ""},
         [](TRig& R) { R.Store.AutoAcceptOn(); },
         {C{}, 3, 1, 0, 1, 0, ""}, 0},

        {"AutoAcceptAndAutoViewMakeEditorAWindowOntoCells",
         {C{"", "one", "two", "", "", "", ""}, 1, 1, 1, 0, 0, "one"},
         [](TRig& R) {
             R.Editor.UserEdit("one!");
             R.Store.Next();
             EXPECT_EQ(R.Editor.Text, "two");
             R.Editor.UserEdit("two?");
             R.Store.Previous();
         },
         {C{"", "one!", "two?", "", "", "", ""}, 1, 1, 1, 0, 0, "one!"}, 4},

        {"ClearSelectedWithNoMarkChangesNothing",
         {C{"", "a", "b", "c", "d", "e", "f"}, 3, 0, 1, 0, 0, "c"},
         [](TRig& R) {
             std::vector<int> Read;
             R.Store.ClearSelected([&](int k) { Read.push_back(k); return false; });
             EXPECT_EQ(Read, (std::vector<int>{1, 2, 3, 4, 5, 6}));
         },
         {C{"", "a", "b", "c", "d", "e", "f"}, 3, 0, 1, 0, 0, "c"}, 0},

        {"ClearSelectedReadsEachMarkWhenItsCellIsReached",
         {C{"", "a", "b", "c", "d", "e", "f"}, 1, 0, 0, 0, 0, ""},
         [](TRig& R) {
             // The checked radio button moves from 2 to 5 while the marks are read.
             int Checked = 2;
             std::vector<int> Read;
             R.Store.ClearSelected([&](int k) {
                 Read.push_back(k);
                 if (k == 3) {
                     EXPECT_EQ(R.Store.CellText[2], "");
                 }
                 bool Set = k == Checked;
                 if (k == 2) Checked = 5;
                 return Set;
             });
             EXPECT_EQ(Read, (std::vector<int>{1, 2, 3, 4, 5, 6}));
         },
         {C{"", "a", "", "c", "d", "", "f"}, 1, 0, 0, 0, 0, ""}, 0},

        {"TextOfAnyScriptAndSizeKeptByteForByte",
         {C{}, 1, 0, 1, 0, 0, ""},
         [](TRig& R) {
             R.Editor.UserEdit(LargeText());
             R.Store.Accept();
             R.Store.Next();
             R.Store.FastCopyOn();
             R.Editor.UserEdit(Mixed);
             R.Store.FastCopyOff();
             R.Store.Previous();
             R.Store.Previous();
         },
         {C{Mixed, LargeText(), Mixed, "", "", "", ""}, 1, 0, 1, 0, 0, LargeText()}, 5},

        {"RoutingReplacesOwnOperationsAndFlagsAreReadAtTheirStep",
         {C{"", "a", "b", "", "", "", "f"}, 1, 1, 1, 0, 0, "typed"},
         [](TRig& R) {
             std::vector<std::string> Log;
             auto Note = [&](const char* What) {
                 Log.push_back(std::string(What) + " " + std::to_string(R.Store.CurrentCell) +
                               " " + std::to_string(R.Store.FastCopy));
             };
             R.Store.RunAccept = [&] { Note("accept"); };
             R.Store.RunView = [&] { Note("view"); };
             R.Store.RunAutoAcceptOff = [&] { Note("autoacceptoff"); };
             R.Store.Next();
             // A routed Accept that switches AutoView off keeps View from running.
             R.Store.RunAccept = [&] { Note("accept"); R.Store.AutoViewOff(); };
             R.Store.Previous();
             R.Store.FastCopyOn();
             EXPECT_EQ(Log, (std::vector<std::string>{"accept 1 0", "view 2 0", "accept 2 0",
                                                      "autoacceptoff 1 1"}));
         },
         {C{"", "a", "b", "", "", "", "f"}, 1, 1, 0, 1, 0, "typed"}, 0},
    };
}

class CellStore : public testing::TestWithParam<std::tuple<TCase, int>> {};

TEST_P(CellStore, Case)
{
    const auto& [Case, Notifications] = GetParam();
    TRig R(Case.Before, Notifications);
    Case.Act(R);
    EXPECT_EQ(R.Now(), Case.After);
    EXPECT_EQ(R.Editor.Writes, Case.Writes);
}

INSTANTIATE_TEST_SUITE_P(Table, CellStore, testing::Combine(testing::ValuesIn(Cases()), testing::Values(1, 3)),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param).Name) + "_notified" +
                                    std::to_string(std::get<1>(Info.param)) + "x";
                         });

}  // namespace
