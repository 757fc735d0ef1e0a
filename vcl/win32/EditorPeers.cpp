// The text boxes: the one-line edit box and the rich-text box, kept in plain
// text, which holds what the user puts in character for character.
#include <cmath>
#include <utility>
#include <vector>

#include "Peers.h"

#include <richedit.h>

namespace vcl::win32 {

namespace {

// The text box over the system's EDIT control. Text the program writes goes in through SetText
// under a Writing guard, and Reflect reports a change to the control only while no such guard is
// up.
class EditPeer final : public WinPeer {
public:
    explicit EditPeer(TControl* c) : WinPeer(c, L"EDIT", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE)
    {
        // No length limit: the box would cut a long text.
        SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
    }
    std::string SetText(const std::string& text) override
    {
        // The box sends EN_CHANGE from inside SetWindowTextW, so the guard has to stand before the
        // call; otherwise the program's own text would be reported as the user's.
        const Writing w(writing_);
        SetWindowTextW(hwnd_, W(text).c_str());
        return GetText();
    }
    // The message wants an end, not a length: start 3 and length 4 send 3 and 7, which selects the
    // characters at 3 to 6.
    void SelectText(int start, int length) override { SendMessageW(hwnd_, EM_SETSEL, WPARAM(start), LPARAM(start) + LPARAM(length)); }
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        // Ctrl+A selects the whole text, as in the rich-text box; the
        // system's plain edit box leaves that key out.
        if (msg == WM_CHAR && wp == 0x01) {
            // Start 0 with end -1 means the whole text, whatever its length.
            SendMessageW(hwnd_, EM_SETSEL, 0, -1);
            result = 0;
            return true;
        }
        return WinPeer::Handle(msg, wp, lp, result);
    }
    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        // The box notifies its parent, with the code in the high word of wp; here the message has
        // come back to the peer it concerns.
        if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
            if (!writing_) control_->UserChangedText();
            result = 0;
            return true;
        }
        return WinPeer::Reflect(msg, wp, lp, result);
    }
};

// Paragraphs end in '\r' inside the box and in '\n' in the class library.
std::wstring ToBox(const std::wstring& t)
{
    // "a\r\nb\nc" becomes "a\rb\rc". The result is never longer than the input, so the reserve is
    // enough.
    std::wstring out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Only the '\r' of a pair is dropped, since its '\n' becomes the paragraph end; keeping
        // both would add an empty paragraph. A '\r' at the very end stays.
        if (t[i] == L'\r' && i + 1 < t.size() && t[i + 1] == L'\n') continue;
        out.push_back(t[i] == L'\n' ? L'\r' : t[i]);
    }
    return out;
}

// The window class comes from the system's rich edit library, which must be loaded before a peer
// is made. The alignment and the bevel edges are kept here because later messages need them again.
class RichEditPeer final : public WinPeer {
public:
    explicit RichEditPeer(TControl* c)
        : WinPeer(c, MSFTEDIT_CLASS, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE)
    {
        // The box refuses a change of text mode once it holds text, so this comes before anything
        // is written.
        SendMessageW(hwnd_, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
        // Zero would not lift the limit here as it does in the plain edit box: it would set 64K
        // characters.
        SendMessageW(hwnd_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        // Without this mask the box sends no EN_CHANGE, and Reflect would never hear of typing.
        SendMessageW(hwnd_, EM_SETEVENTMASK, 0, ENM_CHANGE);
        SendMessageW(hwnd_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 1));
    }

    std::string SetText(const std::string& text) override
    {
        {
            const Writing w(writing_);
            // Code page 1200 is UTF-16, matching the wide string sent. ST_DEFAULT replaces the
            // whole text and empties the undo list.
            SETTEXTEX st{ST_DEFAULT, 1200};
            const std::wstring t = ToBox(W(text));
            SendMessageW(hwnd_, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&st), reinterpret_cast<LPARAM>(t.c_str()));
            // A new text is shown from its start, the caret before it.
            CHARRANGE start{0, 0};
            SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
            SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
            // Puts the kept alignment on the new paragraphs. It restores the selection it finds,
            // so the caret stays at the start.
            ApplyAlignment();
        }
        return GetText();
    }
    void SetFont(const TFont& f) override
    {
        font_ = f;
        hasFont_ = true;
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof(cf);
        cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_WEIGHT | CFM_COLOR | CFM_CHARSET;
        cf.dwEffects = f.Bold ? CFE_BOLD : 0;
        cf.wWeight = WORD(f.Bold ? FW_BOLD : FW_NORMAL);
        // Twips, which the box turns into pixels at the system's dots per
        // inch: the designed height at the window's scale.
        const TFont scaled = Scaled(f, Scale());
        // There are 1440 twips to the inch: a scaled height of 16 at 96 dots per inch gives 16 *
        // 1440 / 96 = 240.
        cf.yHeight = LONG(std::lround(scaled.Height * 1440.0 / SystemDpi()));
        cf.crTextColor = ToColorRef(f.Color);
        cf.bCharSet = DEFAULT_CHARSET;
        const std::wstring face = FaceOf(scaled);
        lstrcpynW(cf.szFaceName, face.c_str(), LF_FACESIZE);
        const Writing w(writing_);
        // The default format serves text still to come, SCF_ALL the text already there; both are
        // needed for one look throughout.
        SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
        SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    }
    void SetColor(TColor color) override
    {
        color_ = color;
        SendMessageW(hwnd_, EM_SETBKGNDCOLOR, 0, LPARAM(ToColorRef(color)));
    }
    void SetAlignment(TAlignment a) override
    {
        alignment_ = a == TAlignment::taCenter ? PFA_CENTER : a == TAlignment::taRightJustify ? PFA_RIGHT : PFA_LEFT;
        const Writing w(writing_);
        ApplyAlignment();
    }
    void SetScrollBars(TScrollStyle s) override
    {
        // The bits are cleared first, so that going from ssBoth to ssNone leaves no bar behind.
        LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE) & ~LONG_PTR(WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL);
        if (s != TScrollStyle::ssNone) style |= WS_VSCROLL;
        if (s == TScrollStyle::ssBoth) style |= WS_HSCROLL | ES_AUTOHSCROLL;
        SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
        SendMessageW(hwnd_, EM_SHOWSCROLLBAR, SB_VERT, s != TScrollStyle::ssNone);
        SendMessageW(hwnd_, EM_SHOWSCROLLBAR, SB_HORZ, s == TScrollStyle::ssBoth);
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // The last argument is a line width: 0 wraps at the window's edge, 1 turns wrapping off.
    void SetWordWrap(bool wrap) override { SendMessageW(hwnd_, EM_SETTARGETDEVICE, 0, wrap ? 0 : 1); }
    void SelectText(int start, int length) override
    {
        CHARRANGE r{start, start + length};
        SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    }
    void SetBevels(TBevelKind kind, TBevelCut inner, TBevelCut outer) override
    {
        // Outer goes in before inner because PaintBevel works inwards through the list. Its size
        // is also the room WM_NCCALCSIZE reserves, hence the frame change below.
        edges_.clear();
        if (kind != TBevelKind::bkNone) {
            if (outer != TBevelCut::bvNone) edges_.push_back(outer == TBevelCut::bvRaised ? RaisedOuter : LoweredOuter);
            if (inner != TBevelCut::bvNone) edges_.push_back(inner == TBevelCut::bvRaised ? RaisedInner : LoweredInner);
        }
        SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
            if (!writing_) control_->UserChangedText();
            result = 0;
            return true;
        }
        return WinPeer::Reflect(msg, wp, lp, result);
    }
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_NCCALCSIZE && !edges_.empty()) {
            result = DefSubclassProc(hwnd_, msg, wp, lp);
            // With wp set, lp points to a parameter block whose first rectangle is the client
            // area; otherwise lp is that rectangle itself. Two edges take two pixels off each
            // side.
            RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
            InflateRect(r, -int(edges_.size()), -int(edges_.size()));
            return true;
        }
        if (msg == WM_NCPAINT && !edges_.empty()) {
            // The system draws its border first; the bevel then goes on inside it.
            result = DefSubclassProc(hwnd_, msg, wp, lp);
            PaintBevel();
            return true;
        }
        return WinPeer::Handle(msg, wp, lp, result);
    }

protected:
    std::wstring ReadText() override
    {
        GETTEXTLENGTHEX len{GTL_NUMCHARS | GTL_PRECISE, 1200};
        const auto n = std::size_t(SendMessageW(hwnd_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len), 0));
        std::wstring t(n + 1, L'\0');
        GETTEXTEX get{};
        // The size is in bytes and includes the closing zero: 5 characters need 12.
        get.cb = DWORD((n + 1) * sizeof(wchar_t));
        // GT_DEFAULT leaves each paragraph end as a single '\r', so the count fits and the loop
        // below can undo ToBox one for one.
        get.flags = GT_DEFAULT;
        get.codepage = 1200;
        const auto got = std::size_t(SendMessageW(hwnd_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                                  reinterpret_cast<LPARAM>(t.data())));
        t.resize(std::min(got, n));
        for (wchar_t& ch : t)
            if (ch == L'\r') ch = L'\n';
        return t;
    }

private:
    // Paragraph format applies to the selection, so everything is selected for a moment and the
    // user's selection put back. Both callers hold a Writing guard meanwhile.
    void ApplyAlignment()
    {
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof(pf);
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = alignment_;
        CHARRANGE keep{}, all{0, -1};
        SendMessageW(hwnd_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&keep));
        SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
        SendMessageW(hwnd_, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
        SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&keep));
    }

    // The tile bevel lies inside the sunken border, one pixel per edge,
    // outer edge first: top-left and bottom-right colours as the platform
    // draws them.
    enum Edge { RaisedOuter, LoweredOuter, RaisedInner, LoweredInner };
    static std::pair<int, int> Colours(Edge e)
    {
        switch (e) {
        case LoweredOuter: return {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
        case RaisedOuter: return {COLOR_BTNFACE, COLOR_3DDKSHADOW};
        case RaisedInner: return {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
        case LoweredInner: break;
        }
        return {COLOR_3DDKSHADOW, COLOR_BTNFACE};
    }
    void PaintBevel()
    {
        HDC dc = GetWindowDC(hwnd_);
        RECT w;
        GetWindowRect(hwnd_, &w);
        // The window DC starts at the window's own corner, so screen coordinates are shifted to 0,
        // 0: a window from 100, 50 to 300, 150 gives 0, 0, 200, 100.
        RECT r{0, 0, w.right - w.left, w.bottom - w.top};
        InflateRect(&r, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
        for (Edge e : edges_) {
            const auto [topLeft, bottomRight] = Colours(e);
            // The top and left lines stop a pixel short, leaving the top-right and bottom-left
            // corners to the other colour.
            RECT line{r.left, r.top, r.right - 1, r.top + 1};
            FillRect(dc, &line, GetSysColorBrush(topLeft));
            line = {r.left, r.top, r.left + 1, r.bottom - 1};
            FillRect(dc, &line, GetSysColorBrush(topLeft));
            line = {r.left, r.bottom - 1, r.right, r.bottom};
            FillRect(dc, &line, GetSysColorBrush(bottomRight));
            line = {r.right - 1, r.top, r.right, r.bottom};
            FillRect(dc, &line, GetSysColorBrush(bottomRight));
            InflateRect(&r, -1, -1);
        }
        ReleaseDC(hwnd_, dc);
    }

    WORD alignment_ = PFA_LEFT;
    std::vector<Edge> edges_;
};

} // namespace

// MakeControlPeer reaches both classes through these functions; the caller owns the peer it gets.
std::unique_ptr<ControlPeer> MakeEditPeer(TControl* c) { return std::make_unique<EditPeer>(c); }
std::unique_ptr<ControlPeer> MakeRichEditPeer(TControl* c) { return std::make_unique<RichEditPeer>(c); }

} // namespace vcl::win32
