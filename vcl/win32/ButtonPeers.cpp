// The push button and the picture button, whose face is drawn here from its
// glyph, and the radio button.
#include <algorithm>

#include "Peers.h"

namespace vcl::win32 {

namespace {

// '&' marks a mnemonic; none of ours is shown underlined.
std::wstring Plain(std::wstring t)
{
    t.erase(std::remove(t.begin(), t.end(), L'&'), t.end());
    return t;
}

// What the buttons share: the click and the caption.
class ButtonPeer : public WinPeer {
public:
    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
            if (!writing_) control_->UserClick();
            result = 0;
            return true;
        }
        if (msg == WM_CTLCOLORBTN) {
            // The face is the system's; the corners around it are the parent's.
            result = reinterpret_cast<LRESULT>(BrushOf(ParentBackground()));
            return true;
        }
        return WinPeer::Reflect(msg, wp, lp, result);
    }

protected:
    ButtonPeer(TControl* c, DWORD style) : WinPeer(c, L"BUTTON", style | WS_TABSTOP, 0) {}
    std::wstring ReadText() override { return text_; }

    std::wstring text_;
    bool default_ = false;
};

// Push and picture buttons are drawn here: the system's push button keeps
// its text black, where the windows colour theirs. A picture button shows
// its glyph (the bottom-left colour left out) beside the caption; a twin's
// highlighted face is a button of its own, shown by the program.
class FacePeer final : public ButtonPeer {
public:
    explicit FacePeer(TControl* c) : ButtonPeer(c, BS_OWNERDRAW) {}

    void SetGlyph(const TGlyph& g) override
    {
        glyph_ = g;
        Name();
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    void SetDefaultFrame(bool on) override
    {
        if (on == default_) return;
        default_ = on;
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_DRAWITEM) {
            Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            result = TRUE;
            return true;
        }
        return ButtonPeer::Reflect(msg, wp, lp, result);
    }
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        // A quick second click is a click, not a double click.
        if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
        if (proxy_ && Pressing(msg, lp)) {
            result = 0;
            return true;
        }
        if (msg == WM_LBUTTONDOWN) {
            result = DefSubclassProc(hwnd_, msg, wp, lp);
            return true;
        }
        return ButtonPeer::Handle(msg, wp, lp, result);
    }

protected:
    void WriteText(const std::wstring& t) override
    {
        text_ = t;
        Name();
        InvalidateRect(hwnd_, nullptr, FALSE);
    }

private:
    // A click on a twin leaves the focus with its face, which the button's
    // own tracking would take as the end of the press: the twin follows the
    // press itself.
    bool Pressing(UINT msg, LPARAM lp)
    {
        switch (msg) {
        case WM_LBUTTONDOWN:
            if (proxy_->Hwnd()) ::SetFocus(proxy_->FocusHwnd());
            SetCapture(hwnd_);
            pressing_ = true;
            SendMessageW(hwnd_, BM_SETSTATE, TRUE, 0);
            return true;
        case WM_MOUSEMOVE:
            if (pressing_) {
                POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
                RECT r;
                GetClientRect(hwnd_, &r);
                SendMessageW(hwnd_, BM_SETSTATE, PtInRect(&r, p), 0);
            }
            return false;
        case WM_LBUTTONUP: {
            if (!pressing_) return false;
            pressing_ = false;
            ReleaseCapture();
            SendMessageW(hwnd_, BM_SETSTATE, FALSE, 0);
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            RECT r;
            GetClientRect(hwnd_, &r);
            if (PtInRect(&r, p)) control_->UserClick();
            return true;
        }
        case WM_CAPTURECHANGED:
            if (pressing_) {
                pressing_ = false;
                SendMessageW(hwnd_, BM_SETSTATE, FALSE, 0);
            }
            return false;
        default: return false;
        }
    }

    // Screen readers read the window's text: the caption, else the face.
    void Name()
    {
        const std::wstring name = Plain(text_).empty() ? W(glyph_.Text) : Plain(text_);
        const Writing w(writing_);
        SetWindowTextW(hwnd_, name.c_str());
    }

    void Draw(const DRAWITEMSTRUCT& d)
    {
        RECT r = d.rcItem;
        HDC dc = d.hDC;
        const bool pressed = d.itemState & ODS_SELECTED;
        const bool disabled = d.itemState & ODS_DISABLED;
        const bool focused = d.itemState & ODS_FOCUS;
        FillRect(dc, &r, BrushOf(color_));
        if (default_) {
            // A black frame around a bevel one pixel smaller.
            FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&r, -1, -1);
        }
        if (pressed) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        } else {
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        }
        RECT inner = r;
        InflateRect(&inner, -2, -2);
        if (pressed) OffsetRect(&inner, 1, 1);

        const double scale = ScaleOf(hwnd_);
        const std::wstring caption = Plain(text_);
        int tw = 0, th = 0;
        HFONT font = FontOf(Scaled(font_, scale));
        if (!caption.empty()) MeasureText(font, caption, tw, th);
        const int gw = glyph_.Empty() ? 0 : int(glyph_.Width * scale);
        const int gap = gw && tw ? ToDevice(4, scale) : 0;
        const int total = gw + gap + tw;
        int x = int(inner.left) + (int(inner.right - inner.left) - total) / 2;
        if (gw) {
            const int gh = int(glyph_.Height * scale);
            const int y = int(inner.top) + (int(inner.bottom - inner.top) - gh) / 2;
            RECT g{x, y, x + gw, y + gh};
            DrawGlyph(dc, glyph_, g, scale, disabled);
            x += gw + gap;
        }
        if (tw) {
            HGDIOBJ old = SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ToColorRef(font_.Color));
            RECT t{x, inner.top, x + tw, inner.bottom};
            DrawTextW(dc, caption.c_str(), int(caption.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
            SelectObject(dc, old);
        }
        if (focused && !(d.itemState & ODS_NOFOCUSRECT)) {
            RECT f = r;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    }

    TGlyph glyph_;
    bool pressing_ = false;
};

// The class library keeps the groups, their tab stop and their arrow keys;
// the button only shows its state and reports the click.
class RadioPeer final : public WinPeer {
public:
    explicit RadioPeer(TControl* c) : WinPeer(c, L"BUTTON", BS_RADIOBUTTON, 0) {}
    void SetChecked(bool on) override
    {
        const Writing w(writing_);
        SendMessageW(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
            // A click toggles, as the user sees it; the class library decides.
            const bool on = SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (!writing_) control_->UserChangedValue(on ? 0 : 1);
            result = 0;
            return true;
        }
        return WinPeer::Reflect(msg, wp, lp, result);
    }
};

} // namespace

std::unique_ptr<ControlPeer> MakeButtonPeer(TControl* c) { return std::make_unique<FacePeer>(c); }
std::unique_ptr<ControlPeer> MakeRadioPeer(TControl* c) { return std::make_unique<RadioPeer>(c); }

} // namespace vcl::win32
