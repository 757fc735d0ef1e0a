// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock: keys.
#include <gtest/gtest.h>

#include <QRadioButton>

#include <string>

#include "ComCtrls.h"
#include "Fixture.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclFixture.h"

using namespace vcl;
using namespace testing_support;

namespace {

// Sends keys and clicks to a form and checks which buttons answer. In the first test Enter and
// Escape go to the default and cancel buttons unless the focused control takes the key itself, as
// the push button and the rich-text box do with Enter. The second checks that radio buttons
// exclude one another only within one parent, whether the user or code does the checking.
TEST_F(VclTest, EnterAndEscapeClickTheDialogButtons)
{
    auto* radio = Put<TRadioButton>(form, 8, 8, 100, 20);
    auto* push = Put<TButton>(form, 8, 40, 75, 25);
    auto* def = Put<TButton>(form, 90, 40, 75, 25);
    def->SetDefault(true);
    auto* cancel = Put<TButton>(form, 170, 40, 75, 25);
    cancel->SetCancel(true);
    auto* rich = Put<TRichEdit>(form, 8, 80, 200, 60);
    std::string clicked;
    push->OnClick = [&](TObject*) { clicked += "push;"; };
    def->OnClick = [&](TObject*) { clicked += "default;"; };
    cancel->OnClick = [&](TObject*) { clicked += "cancel;"; };
    ShowForm();

    // Enter on the keypad is a key of its own and has to act like Return, while Return with Shift
    // clicks nothing.
    const struct {
        TControl* focus;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* clicked;
        const char* typed;
    } keys[] = {
        {radio, Qt::Key_Return, Qt::NoModifier, "default;", ""},
        {radio, Qt::Key_Enter, Qt::KeypadModifier, "default;", ""},
        {push, Qt::Key_Return, Qt::NoModifier, "push;", ""},
        {radio, Qt::Key_Escape, Qt::NoModifier, "cancel;", ""},
        {push, Qt::Key_Escape, Qt::NoModifier, "cancel;", ""},
        {radio, Qt::Key_Return, Qt::ShiftModifier, "", ""},
        {rich, Qt::Key_Return, Qt::NoModifier, "", "\n"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(::testing::Message() << "key " << k.key << " on " << (k.focus == radio ? "radio" : k.focus == push ? "push" : "rich"));
        // Cleared for each row, so a line break typed in one cannot be taken for the next one's.
        rich->SetText("");
        clicked.clear();
        k.focus->SetFocus();
        ASSERT_TRUE(k.focus->Focused());
        Key(form, k.key, k.mods);
        EXPECT_EQ(clicked, k.clicked);
        EXPECT_EQ(rich->Text(), k.typed);
    }
}

TEST_F(VclTest, RadioButtonsGroupByParent)
{
    auto* box = Put<TGroupBox>(form, 8, 60, 200, 80);
    TRadioButton* radios[] = {
        Put<TRadioButton>(form, 8, 8, 100, 20), Put<TRadioButton>(form, 8, 30, 100, 20),
        Put<TRadioButton>(form, 8, 20, 100, 20, box), Put<TRadioButton>(form, 8, 45, 100, 20, box)};
    ShowForm();
    auto state = [&](bool widgets) {
        std::string s;
        // Writes one digit per radio button, the first two on the form and the last two in the
        // group box, read from either the widgets or the controls.
        for (TRadioButton* r : radios) s += (widgets ? static_cast<QRadioButton*>(W(r))->isChecked() : r->Checked()) ? '1' : '0';
        return s;
    };
    const struct {
        bool byUser;
        int radio;
        const char* checked;
    } steps[] = {
        {false, 2, "0010"},
        {true, 0, "1010"},
        {false, 1, "0110"},
        {true, 1, "0110"},
        {true, 3, "0101"},
        {false, 0, "1001"},
        {true, 2, "1010"},
    };
    // The rows carry on from one another. From 1010, checking button 1 gives 0110: button 0 goes
    // off and button 2, under the other parent, stays on.
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << (s.byUser ? "user clicks " : "code checks ") << s.radio);
        if (s.byUser)
            MouseClick(radios[s.radio], 6, 10);
        else
            radios[s.radio]->SetChecked(true);
        EXPECT_EQ(state(false), s.checked);
        EXPECT_EQ(state(true), s.checked);
    }
}

} // namespace
