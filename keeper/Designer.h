// Small helpers the form resources are written with.
#pragma once
#include <string>

#include "Forms.h"
#include "ExtCtrls.h"
#include "Menus.h"

namespace designer {

template <class T>
T* Make(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int l, int t, int w, int h)
{
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}

// Binds a published handler of form F by name, as the resource does.
template <class F>
vcl::TNotifyEvent On(F* form, void (F::*handler)(vcl::TObject*))
{
    return [form, handler](vcl::TObject* s) { (form->*handler)(s); };
}

template <class F>
vcl::TMouseMoveEvent OnMove(F* form, void (F::*handler)(vcl::TObject*, vcl::TShiftState, int, int))
{
    return [form, handler](vcl::TObject* s, vcl::TShiftState sh, int x, int y) { (form->*handler)(s, sh, x, y); };
}

inline vcl::TTimer* Timer(vcl::TComponent* owner, const char* name, unsigned interval, bool enabled)
{
    auto* t = new vcl::TTimer(owner);
    t->SetName(name);
    t->SetEnabled(enabled);
    t->SetInterval(interval);
    return t;
}

} // namespace designer
