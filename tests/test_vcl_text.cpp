// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock: setting text compares first.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <functional>
#include <string>
#include <tuple>

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Fixture.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TextInput.h"
#include "VclFixture.h"

using namespace vcl;
using namespace testing_support;

namespace {

// Selects backwards (caret before the anchor) through the widget, and scrolls.
void SelectThroughWidget(const TControl* c, int from, int to)
{
    // A negative length selects backwards: for 2 and 9 the selection starts at 9 with length -7,
    // which leaves the caret at 2.
    if (auto* e = qobject_cast<QLineEdit*>(W(c))) {
        e->setSelection(to, from - to);
        return;
    }
    auto* e = qobject_cast<QPlainTextEdit*>(W(c));
    // This cursor is separate from the widget's own, so nothing moves until setTextCursor. It sets
    // the anchor at the far end first and then draws the caret back to the near one.
    QTextCursor cur(e->document());
    cur.setPosition(to);
    cur.setPosition(from, QTextCursor::KeepAnchor);
    e->setTextCursor(cur);
    // Scrolls last, so that setting the cursor cannot move the view afterwards.
    e->verticalScrollBar()->setValue(3);
}

// Joins several scripts, surrogate pairs, a no-break space and a line break. The tests expect it
// back unchanged even from the single-line TEdit.
const std::string kMixed = "Яйчейка 中文 😀👍🏽 no\u00A0break\nsecond line";

// One kind of control to test: make builds it on the given form, and editor tells whether it has a
// caret and selection to compare.
struct TextControl {
    const char* name;
    TControl* (*make)(TForm*);
    bool editor;
};

// The order matters, because the test of user edits below takes the first two entries by index as
// the multi-line and the single-line box.
const TextControl kTextControls[] = {
    {"TRichEdit", [](TForm* f) -> TControl* { return Put<TRichEdit>(f, 8, 8, 200, 60); }, true},
    {"TEdit", [](TForm* f) -> TControl* { return Put<TEdit>(f, 8, 80, 200, 24); }, true},
    {"TLabel", [](TForm* f) -> TControl* { return Put<TLabel>(f, 8, 120, 200, 20); }, false},
};

TEST_F(VclTest, TextSetterWritesOnlyChangesAndRaisesChangeBeforeReturning)
{
    std::string megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += kMixed + "\n";
    // Each sample differs from the one before it, so each write has to raise exactly one change.
    // The empty text comes last, where it follows a megabyte and is a real change.
    const std::string samples[] = {"Cyrillic: Привет", "CJK: 中文文本", "emoji: 😀👍🏽", "no\u00A0break", "line\nbreak", "\uFEFFmark first",
                                   kMixed, megabyte, ""};
    std::string many;
    // Forty lines are more than the rich-text box can show at once, so it has a scroll position to
    // lose.
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";

    for (const TextControl& kind : kTextControls) {
        SCOPED_TRACE(kind.name);
        TControl* c = kind.make(form);
        ShowForm();
        int changes = 0;
        std::string seen;
        c->OnChange = [&](TObject*) {
            ++changes;
            seen = c->Text();
        };

        for (const std::string& text : samples) {
            changes = 0;
            c->SetText(text);
            EXPECT_EQ(changes, 1);
            // Compared with == inside EXPECT_TRUE so that a failure does not print the whole
            // megabyte.
            EXPECT_TRUE(seen == text) << "the handler saw the old text";
            EXPECT_TRUE(c->Text() == text) << "read back " << c->Text().size() << " bytes of " << text.size();
        }

        c->SetText(many);
        // Sets a backward selection and a scroll position that a real rewrite would disturb, so an
        // unchanged Caret shows that the second write left the widget alone.
        if (kind.editor) SelectThroughWidget(c, 2, 9);
        const auto before = kind.editor ? Caret(c) : std::array<int, 4>{};
        changes = 0;
        c->SetText(many);
        EXPECT_EQ(changes, 0);
        if (kind.editor) {
            EXPECT_EQ(Caret(c), before);
        }
    }
}

// A box keeps some texts its own way (its line breaks): asked again for the
// same text, it has no change to make, so a timer that rewrites it goes to
// sleep instead of raising a change on every tick. The user's edit is still
// undone at the next tick.
TEST_F(VclTest, ATextTheBoxKeepsItsOwnWayIsNoChangeWhenAskedAgain)
{
    auto* box = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    const std::string asked = "a\r\nb";
    timer->OnTimer = [&](TObject*) { box->SetText(asked); };
    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };
    ShowForm();
    // At an interval of 1 the handler has ample time to ask for the same text again, yet only the
    // first write may count as a change.
    Advance(1000);
    ASSERT_NE(box->Text(), asked) << "the box keeps this text as it was given: nothing to show here";
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(timer->Asleep());

    box->SetFocus();
    changes = 0;
    Type(box, "x");
    EXPECT_EQ(changes, 1) << box->Text();
    Advance(MinTimerInterval);
    EXPECT_EQ(changes, 2) << "the typing, then the rewrite: " << box->Text();
    EXPECT_EQ(box->Text().find('x'), std::string::npos);
    // Later ticks ask for a text the box already holds in its own way, so the count stays at 2.
    Advance(1000);
    EXPECT_EQ(changes, 2);
}

TEST_F(VclTest, UserEditsRaiseChangeAndReadBackByteForByte)
{
    const std::string typed = "Привет 中文 😀👍🏽 a\u00A0b";
    const struct {
        const char* name;
        std::function<void(TControl*)> edit;
        bool multiline;
        std::string expect;
    } edits[] = {
        {"typing", [&](TControl* c) { TypeText(c, typed); }, false, typed},
        {"typing a line break", [&](TControl* c) {
             TypeText(c, typed);
             Key(c, Qt::Key_Return);
             TypeText(c, typed);
         }, true, typed + "\n" + typed},
        {"pasting", [](TControl* c) { PasteText(c, kMixed); }, false, kMixed},
    };
    TControl* editors[] = {kTextControls[0].make(form), kTextControls[1].make(form)};
    ShowForm();
    for (TControl* c : editors) {
        const bool multiline = c == editors[0];
        int changes = 0;
        std::string seen;
        c->OnChange = [&](TObject*) {
            ++changes;
            seen = c->Text();
        };
        for (const auto& e : edits) {
            if (e.multiline && !multiline) continue;
            SCOPED_TRACE(std::string(multiline ? "TRichEdit " : "TEdit ") + e.name);
            c->SetText("");
            c->SetFocus();
            // Reset after the box is emptied, because clearing what the previous edit left raises
            // a change of its own.
            changes = 0;
            e.edit(c);
            // Typing may raise several changes, so only a lower limit is set. The checks after it
            // need the last change to have seen the complete text.
            EXPECT_GE(changes, 1);
            EXPECT_TRUE(seen == e.expect) << seen;
            EXPECT_TRUE(c->Text() == e.expect) << c->Text();
        }
    }
}

// After a long change the box's next write starts it on a fresh document (the
// old one's undo list keeps its room); nothing the box shows or does changes.
TEST_F(VclTest, AWriteAfterALongTextLeavesTheBoxAsItWas)
{
    auto* box = Put<TRichEdit>(form, 8, 8, 200, 60);
    // Font, alignment and wrapping are set away from the usual values, so a fresh document that
    // started from its defaults would show up in the comparison.
    TFont font;
    font.Name = "DejaVu Serif";
    font.Height = 17;
    font.Bold = true;
    box->SetFont(font);
    box->SetAlignment(TAlignment::taCenter);
    box->SetWordWrap(false);
    ShowForm();
    auto* e = qobject_cast<QPlainTextEdit*>(W(box));
    // Asks the widget for its document on each call, so the same function describes the old
    // document before the write and the new one after it.
    const auto Looks = [e] {
        const QTextDocument* d = e->document();
        return std::make_tuple(d->defaultFont(), d->documentMargin(), int(d->defaultTextOption().alignment()),
                               int(d->defaultTextOption().wrapMode()), e->lineWrapMode());
    };
    const auto before = Looks();
    // Kept only to compare addresses. It must not be followed after the write, when the old
    // document may be gone.
    const QTextDocument* first = e->document();

    std::string longText;
    while (longText.size() < 256 * 1024) longText += kMixed + "\n";
    box->SetFocus();
    // Pasted as a user would do it, because an edit of that kind fills the undo list.
    PasteText(box, longText);
    ASSERT_TRUE(box->Text() == longText);
    box->SetText("");
    ASSERT_NE(e->document(), first) << "no fresh document: the long paste's undo list still holds its room";
    EXPECT_EQ(Looks(), before);
    EXPECT_FALSE(e->document()->isUndoAvailable()) << "a write ends the history";

    int changes = 0;
    // Connected after the write, so the count covers only the character typed into the fresh
    // document.
    box->OnChange = [&](TObject*) { ++changes; };
    box->SetFocus();
    TypeText(box, "y");
    EXPECT_EQ(changes, 1) << "the fresh document's edits reach the control";
    EXPECT_EQ(box->Text(), "y");
}

} // namespace
