// What the peers of the Win32 back end share: text and colour conversion,
// fonts, the guard around every window procedure, and the peer base class.
// Internal to the back end.
#pragma once
#include <memory>
#include <string>
#include <vector>

// The class library first: its RGB is a function, the system's a macro.
#include "Forms.h"
#include "Peer.h"
#include "Utf.h"

#include <windows.h>

#include <commctrl.h>

namespace vcl::win32 {

inline std::wstring W(const std::string& s) { return Utf8To16<wchar_t>(s.data(), s.size()); }
inline std::string U(const std::wstring& s) { return Utf16To8<wchar_t>(s.data(), s.size()); }
inline std::string U(const wchar_t* s, std::size_t n) { return Utf16To8<wchar_t>(s, n); }

// A window's whole text, however long.
std::wstring WindowText(HWND hwnd);

COLORREF ToColorRef(TColor c);
// One brush per colour, kept for the run.
HBRUSH BrushOf(TColor c);
// The face a font is drawn in: its own, unless that cannot be bold.
std::wstring FaceOf(const TFont& f);
// One font per name, size and weight, kept for the run.
HFONT FontOf(const TFont& f);
// `font` narrowed until `text` fits into `width` pixels (labels of fixed
// size), or font itself.
HFONT FitText(const TFont& font, const std::wstring& text, int width);
void MeasureText(HFONT font, const std::wstring& text, int& width, int& height);
// Designed pixels to device pixels at `scale`, rounded the same way
// everywhere.
int ToDevice(int v, double scale);
// A designed rectangle in device pixels: its edges are rounded, so that
// controls that touch in the design touch on the screen too.
RECT ToDevice(int l, int t, int w, int h, double scale);
// The font at `scale`: its height is in designed pixels.
TFont Scaled(const TFont& f, double scale);
// The system's dots per inch (what the screen's device context reports).
int SystemDpi();

// No exception ever crosses into the system's code: it is shown, and the
// program goes on.
template <class F>
void Safe(F&& f) noexcept
{
    try {
        f();
    } catch (...) {
        try {
            if (Application) Application->HandleException();
        } catch (...) {
        }
    }
}

HINSTANCE Instance();
// The hidden window the controls wait in until they have a parent; it also
// owns the secondary windows, which keeps them off the taskbar.
HWND Parking();
// The window classes of the back end.
extern const wchar_t* const kPanelClass;
extern const wchar_t* const kBevelClass;
const wchar_t* FormClass();
void RegisterClasses();
HICON BigIcon();
HICON SmallIcon();

class FormPeer;

class WinPeer : public ControlPeer {
public:
    WinPeer(TControl* control, const wchar_t* cls, DWORD style, DWORD exStyle);
    // A window made by the subclass (a top-level one).
    WinPeer(TControl* control, HWND hwnd);
    ~WinPeer() override;

    HWND Hwnd() const { return hwnd_; }
    TControl* Control() const { return control_; }
    static WinPeer* Of(HWND hwnd);
    // Another window that stands for this peer (a notebook's tab strip).
    void Adopt(HWND part);

    void SetParent(ControlPeer* parent) override;
    void SetBounds(int l, int t, int w, int h) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool e) override;
    std::string SetText(const std::string& text) override;
    std::string GetText() override;
    void SetFont(const TFont& f) override;
    void SetColor(TColor color) override;
    void SetTabStop(bool tabStop) override { tabStop_ = tabStop; }
    void SetCursor(TCursor c) override { cursor_ = c; }
    void SetFocus() override;
    bool Focused() const override;
    bool HoldsFocus() const override;
    void SetFocusProxy(ControlPeer* other) override { proxy_ = static_cast<WinPeer*>(other); }
    void TextExtent(const std::string& text, int& width, int& height) override;
    void SetAccessibleName(const std::string& name) override;

    // Device pixels per designed pixel: the scale of the control's window.
    double Scale() const;
    // Lays the control out anew at its window's scale.
    virtual void Rescale();

    // The window that takes the focus for this control.
    virtual HWND FocusHwnd() const { return hwnd_; }
    // The window children go into.
    virtual HWND ContainerHwnd() const { return hwnd_; }
    // A notification about this control, sent to its parent window. True
    // when answered.
    virtual bool Reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // The control's own messages, before the window class sees them.
    virtual bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    bool TabStop() const { return tabStop_; }
    void SetExtraStop(bool on) { extraStop_ = on; }
    bool ExtraStop() const { return extraStop_; }
    // Order in which the controls took their parents: the tab order.
    unsigned Sequence() const { return seq_; }
    TColor Background() const { return color_; }
    TColor TextColor() const { return font_.Color; }
    const TFont& Font() const { return font_; }
    // The form the control sits on, or nullptr.
    FormPeer* Form() const;

    // A screen reader asks the control's window for its object.
    bool AnswerAccessible(HWND hwnd, WPARAM wp, LPARAM lp, LRESULT& result);

    // For every window of the back end: notifications to their controls,
    // mouse moves to the control under the pointer.
    static bool ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

protected:
    // The text as written into the window and read back.
    virtual void WriteText(const std::wstring& t) { SetWindowTextW(hwnd_, t.c_str()); }
    virtual std::wstring ReadText() { return WindowText(hwnd_); }
    // Fills the background in the control's colour (or its parent's).
    void Erase(HDC dc) const;
    TColor ParentBackground() const;
    // Places the window at its designed bounds, at the scale.
    virtual void ApplyBounds();

    TControl* control_;
    HWND hwnd_ = nullptr;
    WinPeer* parent_ = nullptr;
    WinPeer* proxy_ = nullptr;
    TFont font_;
    TColor color_ = clBtnFace;
    TCursor cursor_ = TCursor::crDefault;
    bool tabStop_ = false;
    bool extraStop_ = false;
    bool writing_ = false;
    unsigned seq_ = 0;
    std::vector<HWND> parts_;
    std::wstring accessibleName_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool hasBounds_ = false;
    bool hasFont_ = false;
    // The scale the control was last laid out at.
    double scale_ = 0;

private:
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
};

// Writes into a window without the notifications coming back as input.
class Writing {
public:
    explicit Writing(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Writing() { flag_ = was_; }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

private:
    bool& flag_;
    bool was_;
};

// Keys go to the class library before the focused window: Enter and Esc for
// the default and cancel buttons, Tab and the arrows for the notebook pages
// and the radio groups, Tab then for the window's tab order. True when the
// message was taken.
bool KeyFunnel(const MSG& msg);
// One message of a message loop, through the key funnel.
void Pump(const MSG& msg);

std::unique_ptr<ControlPeer> MakeFormPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeControlPeer(TControl* c, TPeerKind kind);
void ShowErrorBox(const std::string& title, const std::string& text);
void ApplyPutOff();
// The glyph drawn at scale device pixels per designed pixel, centred in
// `where`; greyed when disabled. The background colour is left out.
void DrawGlyph(HDC dc, const TGlyph& glyph, const RECT& where, double scale, bool disabled);
// Device pixels per designed pixel for the window's monitor.
double ScaleOf(HWND hwnd);

// The tab order and the focus, by form (FormPeer.cpp).
void FocusNext(HWND from, bool backwards);
void FocusMoved(HWND hwnd);

} // namespace vcl::win32
