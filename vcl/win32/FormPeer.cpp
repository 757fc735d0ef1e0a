// Windows: the top-level window of a form, its border, its place by the
// outer frame, showing, the modal loop and the tab order.
#include "FormPeer.h"

#include <algorithm>
#include <cmath>

#include "Dispatch.h"

namespace vcl::win32 {

namespace {

HWND MakeFormWindow()
{
    return CreateWindowExW(0, FormClass(), L"", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 100,
                           100, nullptr, nullptr, Instance(), nullptr);
}

BOOL CALLBACK CollectPeer(HWND hwnd, LPARAM lp)
{
    auto* list = reinterpret_cast<std::vector<WinPeer*>*>(lp);
    try {
        if (WinPeer* p = WinPeer::Of(hwnd); p && p->Hwnd() == hwnd) list->push_back(p);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// A window shown by a handler is shown once the dispatch ends, as Qt maps
// one: a handler that shows a window and then places it shows it only where
// it belongs, never for a moment at its old place.
std::vector<FormPeer*>& PutOffShows()
{
    static std::vector<FormPeer*> shows;
    return shows;
}

HWND MainWindow()
{
    TForm* main = Application ? Application->MainForm() : nullptr;
    auto* p = main ? dynamic_cast<WinPeer*>(main->Peer()) : nullptr;
    return p ? p->Hwnd() : nullptr;
}

} // namespace

FormPeer::FormPeer(TControl* form) : WinPeer(form, MakeFormWindow())
{
    if (BigIcon()) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(BigIcon()));
    if (SmallIcon()) SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SmallIcon()));
}

FormPeer::~FormPeer() { DropPutOffShow(); }

void FormPeer::WriteText(const std::wstring& t)
{
    caption_ = t;
    SetWindowTextW(hwnd_, t.c_str());
}

void FormPeer::SetFocus() { FocusControl(hwnd_); }

void FormPeer::FocusControl(HWND hwnd)
{
    if (Active() || GetForegroundWindow() == hwnd_) {
        ::SetFocus(hwnd);
    } else {
        lastFocus_ = hwnd;
        // The buttons show at once which one Enter would click.
        FocusMoved(hwnd);
    }
}

HWND FormPeer::FocusedHwnd() const
{
    if (Active()) {
        HWND f = GetFocus();
        return f && (f == hwnd_ || IsChild(hwnd_, f)) ? f : nullptr;
    }
    return lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : nullptr;
}

void FormPeer::SetBorder(TBorderStyle style, TBorderIcons icons, bool mainForm)
{
    style_ = style;
    icons_ = icons;
    main_ = mainForm;
    if (!IsWindowVisible(hwnd_)) ApplyStyle();
    ApplySize();
}

void FormPeer::ApplyStyle()
{
    const bool tool = style_ == TBorderStyle::bsToolWindow;
    DWORD style = WS_CLIPCHILDREN;
    DWORD ex = 0;
    if (style_ == TBorderStyle::bsNone) {
        style |= WS_POPUP;
    } else {
        style |= WS_OVERLAPPED | WS_CAPTION;
        if (icons_.SystemMenu) style |= WS_SYSMENU;
        if (icons_.SystemMenu && icons_.Minimize && !tool) style |= WS_MINIMIZEBOX;
        if (icons_.SystemMenu && icons_.Maximize && !tool && style_ == TBorderStyle::bsSizeable) style |= WS_MAXIMIZEBOX;
        if (style_ == TBorderStyle::bsSizeable) style |= WS_THICKFRAME;
        if (tool) ex |= WS_EX_TOOLWINDOW;
    }
    if (main_) ex |= WS_EX_APPWINDOW;
    SetWindowLongPtrW(hwnd_, GWL_STYLE, LONG_PTR(style));
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, LONG_PTR(ex));
    // Only the main window has a taskbar entry: the others are owned by the
    // hidden window, modal ones by the main window.
    HWND owner = main_ ? nullptr : modal_ && MainWindow() ? MainWindow() : Parking();
    SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void FormPeer::ApplySize()
{
    if (width_ <= 0 && height_ <= 0) return;
    const double s = Scale();
    int w = ToDevice(width_, s), h = ToDevice(height_, s);
    if (!outer_) {
        RECT r{0, 0, w, h};
        const auto style = DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE));
        const auto ex = DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
        // The frame at the window's own scale, where the system knows one.
        using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
        static const auto adjust = [] {
            HMODULE user = GetModuleHandleW(L"user32.dll");
            return user ? reinterpret_cast<AdjustForDpi>(
                              reinterpret_cast<void*>(GetProcAddress(user, "AdjustWindowRectExForDpi")))
                        : nullptr;
        }();
        if (!adjust || !adjust(&r, style, FALSE, ex, UINT(std::lround(s * 96)))) AdjustWindowRectEx(&r, style, FALSE, ex);
        w = int(r.right - r.left);
        h = int(r.bottom - r.top);
    }
    SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormPeer::SetClientSize(int w, int h)
{
    width_ = w;
    height_ = h;
    outer_ = false;
    ApplySize();
}

void FormPeer::SetOuterSize(int w, int h)
{
    width_ = w;
    height_ = h;
    outer_ = true;
    ApplySize();
}

void FormPeer::MoveFrame(int l, int t)
{
    const double s = Scale();
    moved_ = true;
    movedTo_ = {l, t};
    placedAt_ = {ToDevice(l, s), ToDevice(t, s)};
    SetWindowPos(hwnd_, nullptr, placedAt_.x, placedAt_.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormPeer::FramePos(int& l, int& t) const
{
    RECT r{};
    GetWindowRect(hwnd_, &r);
    // Where it was put, it is where it was asked to be; elsewhere, the
    // screen's place in designed pixels.
    if (moved_ && r.left == placedAt_.x && r.top == placedAt_.y) {
        l = int(movedTo_.x);
        t = int(movedTo_.y);
        return;
    }
    const double s = Scale();
    l = int(std::lround(r.left / s));
    t = int(std::lround(r.top / s));
}

void FormPeer::Rescale()
{
    scale_ = Scale();
    ApplySize();
    // The controls, each at its designed place at the new scale.
    std::vector<WinPeer*> all;
    EnumChildWindows(hwnd_, CollectPeer, reinterpret_cast<LPARAM>(&all));
    for (WinPeer* p : all) p->Rescale();
}

void FormPeer::ShowWindow()
{
    if (HWND active = GetActiveWindow(); active && active != hwnd_) cameFrom_ = active;
    if (!IsWindowVisible(hwnd_) && Dispatch::Running()) {
        if (!showPutOff_) PutOffShows().push_back(this);
        showPutOff_ = true;
        return;
    }
    // What the dispatch showed before comes first, so that the window
    // activated last is the one active at the end.
    ShowPutOff();
    ShowNow();
}

void FormPeer::ShowNow()
{
    if (!IsWindowVisible(hwnd_)) ApplyStyle();
    ::ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
}

void FormPeer::ShowPutOff()
{
    // Showing activates, and activation runs handlers whose dispatch ends
    // here again: each window leaves the list before it is shown.
    auto& shows = PutOffShows();
    while (!shows.empty()) {
        FormPeer* p = shows.front();
        shows.erase(shows.begin());
        p->showPutOff_ = false;
        p->ShowNow();
    }
}

void FormPeer::DropPutOffShow()
{
    if (!showPutOff_) return;
    showPutOff_ = false;
    auto& shows = PutOffShows();
    shows.erase(std::remove(shows.begin(), shows.end(), this), shows.end());
}

void FormPeer::HideWindow()
{
    // Shown and hidden within one dispatch: never seen at all.
    if (showPutOff_) {
        DropPutOffShow();
        return;
    }
    ShowPutOff();
    const bool active = Active();
    ::ShowWindow(hwnd_, SW_HIDE);
    // As on the original platform, the keyboard goes on to another window.
    if (active) HandOver(nullptr);
}

namespace {

struct Disabling {
    HWND modal;
    std::vector<HWND> windows;
};

BOOL CALLBACK DisableOther(HWND hwnd, LPARAM lp)
{
    auto* d = reinterpret_cast<Disabling*>(lp);
    if (hwnd == d->modal || hwnd == Parking() || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd)) return TRUE;
    try {
        d->windows.push_back(hwnd);
    } catch (...) {
        return FALSE;
    }
    EnableWindow(hwnd, FALSE);
    return TRUE;
}

} // namespace

void FormPeer::RunModal()
{
    DropPutOffShow();
    ShowPutOff();
    HWND before = GetActiveWindow();
    modal_ = true;
    ApplyStyle();
    ApplySize();
    // Application-modal: the other windows take no input meanwhile.
    Disabling disabled{hwnd_, {}};
    EnumThreadWindows(GetCurrentThreadId(), DisableOther, reinterpret_cast<LPARAM>(&disabled));
    ::ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
    MSG msg;
    while (!ended_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // The end of the program reaches the outer loop too.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        Pump(msg);
    }
    ended_ = false;
    modal_ = false;
    for (HWND w : disabled.windows)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    const bool active = Active();
    ::ShowWindow(hwnd_, SW_HIDE);
    if (active) HandOver(before);
}

void FormPeer::EndModal()
{
    ended_ = true;
    // Wakes the loop, which looks at the flag after each message.
    PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void FormPeer::HandOver(HWND to)
{
    if (!to || to == hwnd_ || !IsWindowVisible(to)) to = MainWindow();
    if (!to || to == hwnd_ || !IsWindowVisible(to)) return;
    SetForegroundWindow(to);
    SetActiveWindow(to);
}

void FormPeer::Announce(const std::string&)
{
    // A live region's change, for screen readers that listen for it.
    NotifyWinEvent(0x8019 /* EVENT_OBJECT_LIVEREGIONCHANGED */, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

void FormPeer::AppendTabStops(const std::vector<ControlPeer*>& stops)
{
    for (ControlPeer* p : stops) {
        auto* w = static_cast<WinPeer*>(p);
        extras_.erase(std::remove(extras_.begin(), extras_.end(), w), extras_.end());
        extras_.push_back(w);
        w->SetExtraStop(true);
    }
}

namespace {

bool Reachable(WinPeer* p)
{
    HWND h = p->FocusHwnd();
    return h && IsWindowVisible(h) && IsWindowEnabled(h) && p->Control()->CanFocus();
}

} // namespace

std::vector<WinPeer*> FormPeer::TabChain() const
{
    std::vector<WinPeer*> all;
    EnumChildWindows(hwnd_, CollectPeer, reinterpret_cast<LPARAM>(&all));
    std::sort(all.begin(), all.end(), [](WinPeer* a, WinPeer* b) { return a->Sequence() < b->Sequence(); });
    std::vector<WinPeer*> chain;
    for (WinPeer* p : all)
        if (p->TabStop() && !p->ExtraStop() && !p->Control()->IsHoverTwin() && Reachable(p)) chain.push_back(p);
    for (WinPeer* p : extras_)
        if (Reachable(p) && std::find(all.begin(), all.end(), p) != all.end()) chain.push_back(p);
    return chain;
}

void FocusNext(HWND from, bool backwards)
{
    HWND root = GetAncestor(from, GA_ROOT);
    auto* form = dynamic_cast<FormPeer*>(WinPeer::Of(root));
    if (!form) return;
    const std::vector<WinPeer*> chain = form->TabChain();
    if (chain.empty()) return;
    WinPeer* now = nullptr;
    for (HWND h = from; h && h != root && !now; h = GetParent(h)) now = WinPeer::Of(h);
    const auto at = std::find(chain.begin(), chain.end(), now);
    const int n = int(chain.size());
    int i;
    if (at == chain.end()) i = backwards ? n - 1 : 0;
    else i = (int(at - chain.begin()) + (backwards ? n - 1 : 1)) % n;
    ::SetFocus(chain[std::size_t(i)]->FocusHwnd());
}

void FocusMoved(HWND hwnd)
{
    // The button that Enter would click follows the focus.
    auto* form = dynamic_cast<TForm*>(WinPeer::Of(GetAncestor(hwnd, GA_ROOT)) ? WinPeer::Of(GetAncestor(hwnd, GA_ROOT))->Control() : nullptr);
    if (form) form->FocusChanged();
}

bool FormPeer::Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_CLOSE:
        // The window decides for itself: hide, end its modal display, or end
        // the program.
        static_cast<TForm*>(control_)->UserCloseRequest();
        result = 0;
        return true;
    case WM_ERASEBKGND:
        Erase(reinterpret_cast<HDC>(wp));
        result = 1;
        return true;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            if (HWND f = GetFocus(); f && (f == hwnd_ || IsChild(hwnd_, f))) lastFocus_ = f;
        } else if (!HIWORD(wp)) {
            // The window's focus comes back with it.
            HWND to = lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_) ? lastFocus_ : hwnd_;
            ::SetFocus(to);
        }
        result = 0;
        return true;
    case WM_SETFOCUS: FocusMoved(hwnd_); return false;
    case WM_DPICHANGED: {
        // Moved to a monitor of another scale: the place the system
        // suggests, the designed sizes at the new scale.
        const RECT* to = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(hwnd_, nullptr, to->left, to->top, to->right - to->left, to->bottom - to->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        moved_ = false;
        Rescale();
        result = 0;
        return true;
    }
    default: return WinPeer::Handle(msg, wp, lp, result);
    }
}

std::unique_ptr<ControlPeer> MakeFormPeer(TControl* c) { return std::make_unique<FormPeer>(c); }

} // namespace vcl::win32
