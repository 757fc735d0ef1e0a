// The label and its put-off, the containers (group box, panel, tab page,
// notebook), the bevel and the track bar, and the factory of all peers.
#include <algorithm>
#include <utility>
#include <vector>

#include "Dispatch.h"
#include "Peers.h"

namespace vcl::win32 {

namespace {

// A label may be written twice in one dispatch: the status word gets a slow
// timer's word and at once the fast timer's correction. It takes its text and
// place when the dispatch is over, and only where they differ from what it
// shows, so a word put back in the same turn costs no repaint.
class LabelPeer final : public WinPeer {
public:
    explicit LabelPeer(TControl* c) : WinPeer(c, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, 0) {}
    ~LabelPeer() override
    {
        auto& list = PutOff();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    void SetTabStop(bool) override {}
    void SetColor(TColor) override {}
    std::string SetText(const std::string& text) override
    {
        text_ = W(text);
        Later();
        return text;
    }
    void SetBounds(int l, int t, int w, int h) override
    {
        rect_ = {l, t, l + w, t + h};
        Later();
    }
    void SetFont(const TFont& f) override
    {
        font_ = f;
        extents_.clear();
        refit_ = true;
        Later();
    }
    void Rescale() override
    {
        extents_.clear();
        refit_ = true;
        Later();
    }
    // Measuring costs more than the rest of a tick: the few words a label
    // takes turns with are measured once per font.
    void TextExtent(const std::string& text, int& width, int& height) override
    {
        for (const auto& e : extents_)
            if (e.text == text) {
                width = e.width;
                height = e.height;
                return;
            }
        WinPeer::TextExtent(text, width, height);
        if (extents_.size() >= 8) extents_.erase(extents_.begin());
        extents_.push_back({text, width, height});
    }
    bool Reflect(UINT msg, WPARAM wp, LPARAM, LRESULT& result) override
    {
        if (msg != WM_CTLCOLORSTATIC) return false;
        // Drawn on its parent's colour.
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, ToColorRef(font_.Color));
        SetBkColor(dc, ToColorRef(ParentBackground()));
        result = reinterpret_cast<LRESULT>(BrushOf(ParentBackground()));
        return true;
    }

    void Apply()
    {
        posted_ = false;
        bool changed = std::exchange(refit_, false);
        if (shown_ != text_) {
            const Writing w(writing_);
            SetWindowTextW(hwnd_, text_.c_str());
            shown_ = text_;
            changed = true;
        }
        const double s = Scale();
        if (s != scale_) {
            scale_ = s;
            changed = true;
        }
        const RECT r = ToDevice(int(rect_.left), int(rect_.top), int(rect_.right - rect_.left),
                                int(rect_.bottom - rect_.top), s);
        if (!EqualRect(&placed_, &r)) {
            SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
            placed_ = r;
            changed = true;
        }
        if (!changed) return;
        // A label of fixed size whose text the font makes too wide is
        // narrowed rather than cut.
        HFONT fitted = FitText(Scaled(font_, s), text_, int(r.right - r.left));
        if (fitted != applied_) {
            applied_ = fitted;
            SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fitted), TRUE);
        }
    }
    static std::vector<LabelPeer*>& PutOff()
    {
        static std::vector<LabelPeer*> labels;
        return labels;
    }

protected:
    std::wstring ReadText() override { return text_; }

private:
    void Later()
    {
        if (!Dispatch::Running()) return Apply();
        if (posted_) return;
        posted_ = true;
        PutOff().push_back(this);
    }

    std::wstring text_, shown_;
    RECT rect_{}, placed_{};
    HFONT applied_ = nullptr;
    bool refit_ = false;
    bool posted_ = false;
    struct Extent {
        std::string text;
        int width, height;
    };
    std::vector<Extent> extents_;
};

// Containers fill themselves in their colour and pass their children's
// notifications on.
class PanelPeer : public WinPeer {
public:
    explicit PanelPeer(TControl* c, const wchar_t* cls = kPanelClass, DWORD style = 0)
        : WinPeer(c, cls, WS_CLIPCHILDREN | style, 0)
    {
    }
    void SetTabStop(bool) override {}
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_ERASEBKGND) {
            Erase(reinterpret_cast<HDC>(wp));
            result = 1;
            return true;
        }
        return WinPeer::Handle(msg, wp, lp, result);
    }
};

// The platform's group box: an etched frame with the caption on its top.
class GroupBoxPeer final : public PanelPeer {
public:
    explicit GroupBoxPeer(TControl* c) : PanelPeer(c, L"BUTTON", BS_GROUPBOX) {}
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        // The group box takes the mouse over it, like every control.
        if (msg == WM_NCHITTEST) {
            result = HTCLIENT;
            return true;
        }
        return PanelPeer::Handle(msg, wp, lp, result);
    }
};

class BevelPeer final : public WinPeer {
public:
    explicit BevelPeer(TControl* c) : WinPeer(c, kBevelClass, 0, 0) {}
    void SetTabStop(bool) override {}
    void SetColor(TColor) override {}
    void SetBevelStyle(TBevelStyle s) override
    {
        raised_ = s == TBevelStyle::bsRaised;
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_ERASEBKGND) {
            RECT r;
            GetClientRect(hwnd_, &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, BrushOf(ParentBackground()));
            result = 1;
            return true;
        }
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            RECT r;
            GetClientRect(hwnd_, &r);
            DrawEdge(dc, &r, raised_ ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
            EndPaint(hwnd_, &ps);
            result = 0;
            return true;
        }
        return WinPeer::Handle(msg, wp, lp, result);
    }

private:
    bool raised_ = false;
};

// The classic track bar: Up and Page Up lower the position.
class TrackBarPeer final : public WinPeer {
public:
    explicit TrackBarPeer(TControl* c) : WinPeer(c, TRACKBAR_CLASSW, TBS_HORZ | TBS_BOTH | TBS_AUTOTICKS, 0)
    {
        SendMessageW(hwnd_, TBM_SETPAGESIZE, 0, 1);
        SendMessageW(hwnd_, TBM_SETTICFREQ, 1, 0);
    }
    void SetRange(int min, int max) override
    {
        const Writing w(writing_);
        SendMessageW(hwnd_, TBM_SETRANGEMIN, FALSE, min);
        SendMessageW(hwnd_, TBM_SETRANGEMAX, TRUE, max);
        // A new range sets the page to a fifth of it: a click beside the
        // handle moves it one position still.
        SendMessageW(hwnd_, TBM_SETPAGESIZE, 0, 1);
        last_ = int(SendMessageW(hwnd_, TBM_GETPOS, 0, 0));
    }
    void SetPosition(int p) override
    {
        const Writing w(writing_);
        SendMessageW(hwnd_, TBM_SETPOS, TRUE, p);
        last_ = int(SendMessageW(hwnd_, TBM_GETPOS, 0, 0));
    }
    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
            const int pos = int(SendMessageW(hwnd_, TBM_GETPOS, 0, 0));
            if (!writing_ && pos != last_) {
                last_ = pos;
                control_->UserChangedValue(pos);
            }
            result = 0;
            return true;
        }
        return WinPeer::Reflect(msg, wp, lp, result);
    }

private:
    int last_ = 0;
};

// Tabs in a row at the top, pages below them; the pages are ordinary child
// controls of the notebook placed by the class library.
class NotebookPeer final : public PanelPeer {
public:
    explicit NotebookPeer(TControl* c) : PanelPeer(c)
    {
        tabs_ = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 0, 22,
                                hwnd_, nullptr, Instance(), nullptr);
        Adopt(tabs_);
    }
    HWND FocusHwnd() const override { return tabs_; }
    void SetTabStop(bool tabStop) override { tabStop_ = tabStop; }
    void Rescale() override
    {
        PanelPeer::Rescale();
        if (hasTabs_) SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(Scaled(tabFont_, Scale()))), TRUE);
    }
    void SetTabs(const std::vector<std::string>& captions, const TFont& font) override
    {
        const Writing w(writing_);
        const int index = int(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
        SendMessageW(tabs_, TCM_DELETEALLITEMS, 0, 0);
        for (std::size_t i = 0; i < captions.size(); ++i) {
            std::wstring text = W(captions[i]);
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text.data();
            SendMessageW(tabs_, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        tabFont_ = font;
        hasTabs_ = true;
        SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(Scaled(font, Scale()))), TRUE);
        if (index >= 0) SendMessageW(tabs_, TCM_SETCURSEL, WPARAM(index), 0);
    }
    void SetPageIndex(int i) override
    {
        const Writing w(writing_);
        SendMessageW(tabs_, TCM_SETCURSEL, WPARAM(i), 0);
    }
    void SetFont(const TFont& f) override { font_ = f; } // for its pages; the tabs keep their own
    bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == UINT(TCN_SELCHANGE)) {
            if (!writing_) control_->UserChangedValue(int(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)));
            result = 0;
            return true;
        }
        return PanelPeer::Reflect(msg, wp, lp, result);
    }
    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override
    {
        if (msg == WM_ERASEBKGND) {
            HDC dc = reinterpret_cast<HDC>(wp);
            Erase(dc);
            RECT r;
            GetClientRect(hwnd_, &r);
            r.top = ToDevice(kTabsHeight, Scale()) - 1;
            DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
            result = 1;
            return true;
        }
        return PanelPeer::Handle(msg, wp, lp, result);
    }

protected:
    void ApplyBounds() override
    {
        PanelPeer::ApplyBounds();
        // The tabs' room around their captions, at the scale (the system's
        // own is for 96 dots per inch).
        if (scale_ != 1.0 || padded_) {
            padded_ = true;
            SendMessageW(tabs_, TCM_SETPADDING, 0, MAKELPARAM(ToDevice(6, scale_), ToDevice(3, scale_)));
            SendMessageW(tabs_, TCM_SETITEMSIZE, 0, MAKELPARAM(0, ToDevice(kTabsHeight - 2, scale_)));
        }
        RECT r;
        GetClientRect(hwnd_, &r);
        SetWindowPos(tabs_, nullptr, 0, 0, r.right - r.left, ToDevice(kTabsHeight, scale_), SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    // The tab strip's designed height.
    static constexpr int kTabsHeight = 22;
    HWND tabs_ = nullptr;
    TFont tabFont_;
    bool hasTabs_ = false;
    bool padded_ = false;
};

} // namespace

void ApplyPutOff()
{
    auto& labels = LabelPeer::PutOff();
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->Apply();
    labels.clear();
}

std::unique_ptr<ControlPeer> MakeLabelPeer(TControl* c) { return std::make_unique<LabelPeer>(c); }
std::unique_ptr<ControlPeer> MakeGroupBoxPeer(TControl* c) { return std::make_unique<GroupBoxPeer>(c); }
std::unique_ptr<ControlPeer> MakePanelPeer(TControl* c) { return std::make_unique<PanelPeer>(c); }
std::unique_ptr<ControlPeer> MakeBevelPeer(TControl* c) { return std::make_unique<BevelPeer>(c); }
std::unique_ptr<ControlPeer> MakeTrackBarPeer(TControl* c) { return std::make_unique<TrackBarPeer>(c); }
std::unique_ptr<ControlPeer> MakeNotebookPeer(TControl* c) { return std::make_unique<NotebookPeer>(c); }

std::unique_ptr<ControlPeer> MakeControlPeer(TControl* c, TPeerKind kind)
{
    switch (kind) {
    case TPeerKind::Form: return MakeFormPeer(c);
    case TPeerKind::Button:
    case TPeerKind::BitBtn: return MakeButtonPeer(c);
    case TPeerKind::Label:
    case TPeerKind::StaticText: return MakeLabelPeer(c);
    case TPeerKind::Edit: return MakeEditPeer(c);
    case TPeerKind::RichEdit: return MakeRichEditPeer(c);
    case TPeerKind::GroupBox: return MakeGroupBoxPeer(c);
    case TPeerKind::RadioButton: return MakeRadioPeer(c);
    case TPeerKind::Bevel: return MakeBevelPeer(c);
    case TPeerKind::TabbedNotebook: return MakeNotebookPeer(c);
    case TPeerKind::TrackBar: return MakeTrackBarPeer(c);
    case TPeerKind::TabPage:
    case TPeerKind::Panel: return MakePanelPeer(c);
    }
    return nullptr;
}

} // namespace vcl::win32
