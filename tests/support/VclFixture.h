// A bare form of the class library's own, for the tests of its contract: made
// before each test and destroyed after it, with controls put on it.
#pragma once
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <array>

#include "Fixture.h"
#include "Forms.h"

namespace testing_support {

// A control of type T on the form, or inside parent, at the given bounds.
template <class T>
T* Put(vcl::TForm* form, int l, int t, int w, int h, vcl::TWinControl* parent = nullptr)
{
    T* c = new T(form);
    c->SetParent(parent ? parent : form);
    c->SetBounds(l, t, w, h);
    return c;
}

class VclTest : public ::testing::Test {
protected:
    VclTest() { form->SetClientSize(320, 240); }
    ~VclTest() override
    {
        Pump();
        delete form;
        vcl::Application->ResetForms();
        Pump();
    }
    void ShowForm()
    {
        form->Show();
        Pump();
    }
    vcl::TForm* form = new vcl::TForm(nullptr);
};

// Selection start, selection length, caret and scroll position, as the widget holds them.
inline std::array<int, 4> Caret(const vcl::TControl* c)
{
    if (auto* e = qobject_cast<QLineEdit*>(W(c)))
        return {e->selectionStart(), int(e->selectedText().size()), e->cursorPosition(), 0};
    auto* e = qobject_cast<QPlainTextEdit*>(W(c));
    const QTextCursor cur = e->textCursor();
    return {cur.selectionStart(), cur.selectionEnd() - cur.selectionStart(), cur.position(), e->verticalScrollBar()->value()};
}

} // namespace testing_support
