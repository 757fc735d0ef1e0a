// The peer base class: a child window that mirrors a control, and what all
// windows of the back end share: colours, brushes, fonts, notifications.
#include "WinPeer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "FormPeer.h"

namespace vcl::win32 {

namespace {

constexpr const wchar_t* kPeerProp = L"VclPeer";

} // namespace

std::wstring WindowText(HWND hwnd)
{
    const int n = GetWindowTextLengthW(hwnd);
    std::wstring t(std::size_t(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, t.data(), n + 1);
    t.resize(std::size_t(std::max(got, 0)));
    return t;
}

COLORREF ToColorRef(TColor c)
{
    // The window frame colour is black in the palette the windows were
    // designed in; later desktops paint it grey.
    if (c == clWindowFrame) return RGB(0, 0, 0);
    if (IsSystemColor(c)) return GetSysColor(int(c & 0xFF));
    return RGB(RedOf(c), GreenOf(c), BlueOf(c));
}

HBRUSH BrushOf(TColor c)
{
    static std::map<COLORREF, HBRUSH> brushes;
    const COLORREF rgb = ToColorRef(c);
    HBRUSH& b = brushes[rgb];
    if (!b) b = CreateSolidBrush(rgb);
    return b;
}

namespace {

HFONT Create(const std::wstring& face, const TFont& f, int width)
{
    LOGFONTW lf{};
    lf.lfHeight = -f.Height;
    lf.lfWidth = width;
    lf.lfWeight = f.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

// What the texts are made of: both alphabets, digits and stops.
constexpr const wchar_t* kSample = L"\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u043a\u043b\u043c\u043d"
                                   L"\u043e\u043f\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448\u0449\u044b"
                                   L"\u044d\u044e\u044f\u0410\u0411\u0412\u042f abcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789.,:;!?()";

// The sample's width in the face, or -1 when the face lacks one of its
// letters (another font would stand in for them, at the face's widths).
int SampleWidth(const std::wstring& face, const TFont& f)
{
    HFONT font = Create(face, f, 0);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring sample = kSample;
    std::vector<WORD> glyphs(sample.size());
    int width = -1;
    if (GetGlyphIndicesW(dc, sample.c_str(), int(sample.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR &&
        std::find(glyphs.begin(), glyphs.end(), WORD(0xFFFF)) == glyphs.end()) {
        SIZE size{};
        GetTextExtentPoint32W(dc, sample.c_str(), int(sample.size()), &size);
        width = int(size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return width;
}

HFONT MakeFont(const TFont& f, int width)
{
    return Create(FaceOf(f), f, width);
}

} // namespace

std::wstring FaceOf(const TFont& f)
{
    // The windows are laid out in "MS Sans Serif" with Arial's widths. A
    // system whose face of that name runs narrower or wider, or lacks the
    // Cyrillic letters (Wine's), draws in Arial instead, so that the texts
    // fit where they were designed to.
    std::wstring face = W(f.Name);
    if (f.Name != "MS Sans Serif" || f.Height <= 0) return face;
    // Measured once per size, in both weights: a size drawn in one face
    // only, whichever the weight.
    static std::map<int, bool> fitting;
    auto known = fitting.find(f.Height);
    if (known == fitting.end()) {
        bool fits = true;
        for (const bool bold : {false, true}) {
            const TFont weighted{f.Name, f.Height, bold, f.Color};
            const int own = SampleWidth(face, weighted), arial = SampleWidth(L"Arial", weighted);
            fits = fits && own > 0 && std::abs(own - arial) * 20 <= arial;
        }
        known = fitting.emplace(f.Height, fits).first;
    }
    return known->second ? face : std::wstring(L"Arial");
}

HFONT FontOf(const TFont& f)
{
    static std::map<std::tuple<std::string, int, bool>, HFONT> fonts;
    HFONT& font = fonts[{f.Name, f.Height, f.Bold}];
    if (!font) font = MakeFont(f, 0);
    return font;
}

void MeasureText(HFONT font, const std::wstring& text, int& width, int& height)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    width = int(size.cx);
    height = int(tm.tmHeight);
}

int ToDevice(int v, double scale) { return int(std::lround(v * scale)); }

RECT ToDevice(int l, int t, int w, int h, double scale)
{
    return RECT{ToDevice(l, scale), ToDevice(t, scale), ToDevice(l + w, scale), ToDevice(t + h, scale)};
}

namespace {

TEXTMETRICW MetricsOf(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm;
}

// Whether the face is drawn from bitmaps at that size: the system enlarges
// them blockily.
bool Raster(const TFont& f)
{
    static std::map<std::tuple<std::string, int, bool>, bool> known;
    auto at = known.find({f.Name, f.Height, f.Bold});
    if (at == known.end()) {
        HFONT font = Create(W(f.Name), f, 0);
        const TEXTMETRICW tm = MetricsOf(font);
        DeleteObject(font);
        at = known.emplace(std::make_tuple(f.Name, f.Height, f.Bold), !(tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)))
                 .first;
    }
    return at->second;
}

} // namespace

TFont Scaled(const TFont& f, double scale)
{
    TFont s = f;
    if (scale == 1.0) return s;
    s.Height = ToDevice(f.Height, scale);
    // The bitmaps of the design face are made for the designed sizes; at
    // another scale the outline face stands in, sharp at any size.
    if (s.Name == "MS Sans Serif" && Raster(s)) s.Name = "Arial";
    return s;
}

int SystemDpi()
{
    static const int dpi = [] {
        HDC dc = GetDC(nullptr);
        const int d = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(nullptr, dc);
        return d > 0 ? d : 96;
    }();
    return dpi;
}

HFONT FitText(const TFont& font, const std::wstring& text, int width)
{
    HFONT base = FontOf(font);
    int w = 0, h = 0;
    MeasureText(base, text, w, h);
    if (text.empty() || width <= 0 || w <= width) return base;
    // Narrowed by the average character width, kept per width asked.
    static std::map<std::tuple<std::string, int, bool, int>, HFONT> narrowed;
    const TEXTMETRICW tm = MetricsOf(base);
    for (int avg = int(tm.tmAveCharWidth * width / w); avg > 1; --avg) {
        HFONT& f = narrowed[{font.Name, font.Height, font.Bold, avg}];
        if (!f) f = MakeFont(font, avg);
        MeasureText(f, text, w, h);
        if (w <= width) return f;
    }
    return base;
}

// WinPeer --------------------------------------------------------------------

WinPeer::WinPeer(TControl* control, const wchar_t* cls, DWORD style, DWORD exStyle) : control_(control)
{
    static int ids = 100;
    hwnd_ = CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, Parking(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids++)), Instance(), nullptr);
    if (!hwnd_) throw Exception("Cannot create a window");
    SetPropW(hwnd_, kPeerProp, this);
    SetWindowSubclass(hwnd_, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

WinPeer::WinPeer(TControl* control, HWND hwnd) : control_(control), hwnd_(hwnd)
{
    if (!hwnd_) throw Exception("Cannot create a window");
    SetPropW(hwnd_, kPeerProp, this);
    SetWindowSubclass(hwnd_, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

WinPeer::~WinPeer()
{
    for (HWND part : parts_)
        if (IsWindow(part)) {
            RemoveWindowSubclass(part, SubclassProc, 1);
            RemovePropW(part, kPeerProp);
        }
    if (!hwnd_) return;
    // Children whose controls outlive this one wait in the parking window.
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child;) {
        HWND next = GetWindow(child, GW_HWNDNEXT);
        if (WinPeer* p = Of(child); p && p->hwnd_ == child && p->parent_ == this) {
            ::SetParent(child, Parking());
            p->parent_ = nullptr;
        }
        child = next;
    }
    RemoveWindowSubclass(hwnd_, SubclassProc, 1);
    RemovePropW(hwnd_, kPeerProp);
    DestroyWindow(hwnd_);
}

WinPeer* WinPeer::Of(HWND hwnd) { return hwnd ? static_cast<WinPeer*>(GetPropW(hwnd, kPeerProp)) : nullptr; }

void WinPeer::Adopt(HWND part)
{
    parts_.push_back(part);
    SetPropW(part, kPeerProp, this);
    SetWindowSubclass(part, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void WinPeer::SetParent(ControlPeer* parent)
{
    static unsigned sequence = 0;
    parent_ = static_cast<WinPeer*>(parent);
    seq_ = ++sequence;
    ::SetParent(hwnd_, parent_ ? parent_->ContainerHwnd() : Parking());
    // The later control lies above the earlier ones, as in the designer.
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A window on another monitor has another scale.
    if (Scale() != scale_) Rescale();
}

double WinPeer::Scale() const { return ScaleOf(GetAncestor(hwnd_, GA_ROOT)); }

void WinPeer::Rescale()
{
    if (hasBounds_) ApplyBounds();
    if (hasFont_) {
        const TFont f = font_;
        SetFont(f);
    }
    scale_ = Scale();
}

void WinPeer::SetBounds(int l, int t, int w, int h)
{
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    hasBounds_ = true;
    ApplyBounds();
}

void WinPeer::ApplyBounds()
{
    scale_ = Scale();
    const RECT r = ToDevice(left_, top_, width_, height_, scale_);
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinPeer::SetVisible(bool v) { ::ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE); }
void WinPeer::SetEnabled(bool e) { EnableWindow(hwnd_, e); }

std::string WinPeer::SetText(const std::string& text)
{
    const Writing w(writing_);
    WriteText(W(text));
    return text;
}

std::string WinPeer::GetText() { return U(ReadText()); }

void WinPeer::SetFont(const TFont& f)
{
    font_ = f;
    hasFont_ = true;
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(Scaled(f, Scale()))), TRUE);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void WinPeer::SetColor(TColor color)
{
    color_ = color;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

FormPeer* WinPeer::Form() const
{
    return dynamic_cast<FormPeer*>(Of(GetAncestor(hwnd_, GA_ROOT)));
}

void WinPeer::SetFocus()
{
    FormPeer* form = Form();
    if (form) form->FocusControl(FocusHwnd());
}

bool WinPeer::Focused() const
{
    HWND f = GetFocus();
    return f && (f == FocusHwnd() || f == hwnd_);
}

bool WinPeer::HoldsFocus() const
{
    FormPeer* form = Form();
    HWND f = form ? form->FocusedHwnd() : nullptr;
    return f && (f == hwnd_ || IsChild(hwnd_, f));
}

void WinPeer::TextExtent(const std::string& text, int& width, int& height)
{
    // Measured in device pixels, given in designed ones: rounded up, so that
    // the text fits into the size made of them.
    const double s = Scale();
    MeasureText(FontOf(Scaled(font_, s)), W(text), width, height);
    width = int(std::ceil(width / s - 1e-9));
    height = int(std::ceil(height / s - 1e-9));
}

TColor WinPeer::ParentBackground() const { return parent_ ? parent_->Background() : clBtnFace; }

void WinPeer::Erase(HDC dc) const
{
    RECT r;
    GetClientRect(hwnd_, &r);
    FillRect(dc, &r, BrushOf(color_));
}

bool WinPeer::Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT& result)
{
    switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, ToColorRef(font_.Color));
        SetBkColor(dc, ToColorRef(color_));
        result = reinterpret_cast<LRESULT>(BrushOf(color_));
        return true;
    }
    default: return false;
    }
}

bool WinPeer::Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_MOUSEMOVE:
        // Every control swallows the mouse moves over it, so the window's
        // own handler sees only its bare surface.
    {
        // The designed pixel under the pointer.
        const double s = Scale();
        control_->UserMouseMove(int(std::floor(static_cast<short>(LOWORD(lp)) / s)),
                                int(std::floor(static_cast<short>(HIWORD(lp)) / s)));
        return false;
    }
    case WM_SETCURSOR:
        if (cursor_ == TCursor::crDefault || LOWORD(lp) != HTCLIENT) return false;
        ::SetCursor(LoadCursorW(nullptr, cursor_ == TCursor::crHSplit ? IDC_SIZEWE : IDC_ARROW));
        result = TRUE;
        return true;
    case WM_SETFOCUS:
        // The focus a hover twin would take stays with its face.
        if (proxy_ && proxy_->hwnd_) {
            ::SetFocus(proxy_->FocusHwnd());
            result = 0;
            return true;
        }
        FocusMoved(hwnd_);
        return false;
    default: return ReflectToChild(msg, wp, lp, result);
    }
}

bool WinPeer::ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    HWND child = nullptr;
    switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: child = reinterpret_cast<HWND>(lp); break;
    case WM_NOTIFY: child = reinterpret_cast<const NMHDR*>(lp)->hwndFrom; break;
    case WM_DRAWITEM: child = reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hwndItem; break;
    default: return false;
    }
    WinPeer* p = Of(child);
    return p && p->Reflect(msg, wp, lp, result);
}

LRESULT CALLBACK WinPeer::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<WinPeer*>(data);
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, SubclassProc, 1);
        RemovePropW(hwnd, kPeerProp);
        if (self->hwnd_ == hwnd) self->hwnd_ = nullptr;
        return DefSubclassProc(hwnd, msg, wp, lp);
    }
    LRESULT result = 0;
    bool done = false;
    Safe([&] {
        if (msg == WM_GETOBJECT && hwnd == self->hwnd_) done = self->AnswerAccessible(hwnd, wp, lp, result);
        else done = self->Handle(msg, wp, lp, result);
    });
    if (done) return result;
    return DefSubclassProc(hwnd, msg, wp, lp);
}

} // namespace vcl::win32
