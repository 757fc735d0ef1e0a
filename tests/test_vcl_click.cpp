// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock: clicking from code.
#include <gtest/gtest.h>


#include <functional>
#include <string>

#include "Fixture.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "VclFixture.h"

using namespace vcl;
using namespace testing_support;

namespace {

// Calls Click() from code and checks what has happened by the time the call returns. The first
// test brackets each click with marks in a shared log, so a handler that ran late or not at all
// would change the string. The second follows a form's modal result across a button's click, first
// on a form that is not running modally and then from inside its modal loop.
TEST_F(VclTest, ClickFromCodeRunsTheHandlerAtOnceInsideTheCaller)
{
    auto* visible = Put<TButton>(form, 8, 8, 75, 25);
    auto* hidden = Put<TButton>(form, 8, 40, 75, 25);
    hidden->SetVisible(false);
    auto* item = new TMenuItem(form);
    ShowForm();
    std::string log;
    visible->OnClick = [&](TObject*) { log += "visible;"; };
    hidden->OnClick = [&](TObject*) { log += "hidden;"; };
    item->OnClick = [&](TObject*) { log += "item;"; };

    const struct {
        const char* name;
        std::function<void()> click;
    } clicks[] = {
        {"visible", [&] { visible->Click(); }},
        {"hidden", [&] { hidden->Click(); }},
        {"item", [&] { item->Click(); }},
    };
    for (const auto& c : clicks) {
        log = "before;";
        c.click();
        log += "after";
        // For the hidden button the log must read before;hidden;after, as a click merely posted
        // for later would give before;after.
        EXPECT_EQ(log, std::string("before;") + c.name + ";after");
    }
}

TEST_F(VclTest, ButtonWithModalResultSetsItsFormsResultBeforeItsHandler)
{
    auto* ok = Put<TButton>(form, 8, 8, 75, 25);
    ok->ModalResult = mrOk;
    auto* plain = Put<TButton>(form, 8, 40, 75, 25);
    int seenInHandler = -1, afterPlain = -1;
    ok->OnClick = [&](TObject*) { seenInHandler = form->ModalResult(); };

    ok->Click();
    EXPECT_EQ(seenInHandler, mrOk);
    EXPECT_EQ(form->ModalResult(), mrOk);

    // Queued, because ShowModal returns only once a result is set. The mrOk left by the click
    // above must be gone by then, and the plain button must not set one.
    Queue([&] {
        plain->Click();
        afterPlain = form->ModalResult();
        ok->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(afterPlain, mrNone);
}

} // namespace
