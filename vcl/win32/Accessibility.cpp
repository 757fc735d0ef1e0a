// Screen readers: the names the program gives its controls, through the
// system's property service, so that the standard and the owner-drawn
// controls are read out alike.
#include "WinPeer.h"

#include <initguid.h>

#include <oleacc.h>

namespace vcl::win32 {

namespace {

IAccPropServices* Service()
{
    static IAccPropServices* service = [] {
        IAccPropServices* s = nullptr;
        if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                    reinterpret_cast<void**>(&s))))
            s = nullptr;
        return s;
    }();
    return service;
}

} // namespace

void WinPeer::SetAccessibleName(const std::string& name)
{
    IAccPropServices* s = Service();
    if (!s || !hwnd_) return;
    const std::wstring n = W(name);
    HWND target = FocusHwnd();
    if (n.empty()) {
        MSAAPROPID prop = PROPID_ACC_NAME;
        s->ClearHwndProps(target, DWORD(OBJID_CLIENT), CHILDID_SELF, &prop, 1);
    } else {
        s->SetHwndPropStr(target, DWORD(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, n.c_str());
    }
}

} // namespace vcl::win32
