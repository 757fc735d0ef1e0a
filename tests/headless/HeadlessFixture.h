// A bare form of the class library's own on the test back end, for the
// tests of its contract: made before each test and destroyed after it.
#pragma once
#include <gtest/gtest.h>

#include "Forms.h"
#include "HeadlessBackend.h"
#include "User.h"

namespace headless {

// A control of type T on the form, or inside parent, at the given bounds.
template <class T>
T* Put(vcl::TForm* form, int l, int t, int w, int h, vcl::TWinControl* parent = nullptr)
{
    T* c = new T(form);
    c->SetParent(parent ? parent : form);
    c->SetBounds(l, t, w, h);
    return c;
}

class FormTest : public ::testing::Test {
protected:
    FormTest() { form->SetClientSize(320, 240); }
    ~FormTest() override
    {
        delete form;
        vcl::Application->ResetForms();
        Back().Reset();
    }
    vcl::TForm* form = new vcl::TForm(nullptr);
};

} // namespace headless
