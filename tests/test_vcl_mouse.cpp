// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock: mouse moves.
#include <gtest/gtest.h>


#include <string>

#include "ExtCtrls.h"
#include "Fixture.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclFixture.h"

using namespace vcl;
using namespace testing_support;

namespace {

// Moves the pointer over one form and logs which handler hears it and with which coordinates. The
// visible button and the bare form hear their own moves, and a hidden button lets the move through
// to the form. Over a label, a bevel or a group box the form's handler stays silent.
TEST_F(VclTest, MouseMovesReachOnlyTheControlUnderThePointer)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    Put<TLabel>(form, 10, 60, 80, 20)->SetCaption("Label");
    Put<TBevel>(form, 10, 90, 80, 30);
    Put<TGroupBox>(form, 110, 10, 100, 100)->SetCaption("Group");
    auto* hidden = Put<TButton>(form, 220, 10, 60, 30);
    hidden->SetVisible(false);
    std::string log;
    auto record = [&log](const char* who) {
        return [&log, who](TObject*, TShiftState, int x, int y) { log += std::string(who) + " " + std::to_string(x) + "," + std::to_string(y); };
    };
    button->OnMouseMove = record("button");
    hidden->OnMouseMove = record("hidden");
    form->OnMouseMove = record("form");
    ShowForm();

    const struct {
        const char* over;
        int x, y;
        const char* heard;
    } moves[] = {
        {"button", 30, 25, "button 20,15"},
        {"label", 20, 65, ""},
        {"bevel", 20, 100, ""},
        {"group box", 150, 60, ""},
        {"bare form", 150, 150, "form 150,150"},
        {"hidden button", 230, 20, "form 230,20"},
    };
    // Positions are given on the form but heard in the receiver's own coordinates: 30,25 over the
    // button at 10,10 arrives as 20,15.
    for (const auto& m : moves) {
        SCOPED_TRACE(m.over);
        log.clear();
        MouseMove(form, m.x, m.y);
        EXPECT_EQ(log, m.heard);
    }
}

} // namespace
