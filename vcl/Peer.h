// The toolkit side of a control. The class library keeps every property and
// rule; a peer only mirrors them into a widget and reports the user's input
// back through the control's funnels. Programmatic writes never come back as
// events.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"

namespace vcl {

class TControl;
class TForm;

enum class TPeerKind {
    Form, Button, BitBtn, Label, StaticText, Edit, RichEdit, GroupBox, RadioButton,
    Bevel, TabbedNotebook, TabPage, TrackBar, Panel
};

enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsToolWindow };
enum class TBevelStyle { bsLowered, bsRaised };
// The bevel a windowed control draws inside its bounds, around its client.
enum class TBevelKind { bkNone, bkTile };
enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TCursor { crDefault, crArrow, crHSplit };
enum class TScrollStyle { ssNone, ssVertical, ssBoth };

struct TBorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;
    bool operator==(const TBorderIcons&) const = default;
};

class ControlPeer {
public:
    virtual ~ControlPeer() = default;

    virtual void SetParent(ControlPeer* parent) = 0;
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Caption or content. Returns the text as the widget now holds it.
    virtual std::string SetText(const std::string& text) = 0;
    virtual std::string GetText() = 0;
    virtual void SetFont(const TFont& font) = 0;
    virtual void SetColor(TColor color) = 0;
    virtual void SetTabStop(bool tabStop) = 0;
    virtual void SetCursor(TCursor) {}
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
    // The focus this control would take goes to the other one instead.
    virtual void SetFocusProxy(ControlPeer* /*other*/) {}
    // Whether its window's focus is on the control or inside it, whether or
    // not the window is active now.
    virtual bool HoldsFocus() const { return Focused(); }
    // Natural size of the caption in pixels, for controls that size themselves.
    virtual void TextExtent(const std::string& text, int& width, int& height) = 0;
    virtual void StackAfter(ControlPeer* /*sibling*/) {}
    // The name the program gives the control for screen readers.
    virtual void SetAccessibleName(const std::string&) {}

    // Kind-specific; a peer ignores what its kind has no use for.
    virtual void SetChecked(bool) {}
    // Buttons: drawn with the heavy frame of the button that Enter clicks.
    virtual void SetDefaultFrame(bool) {}
    virtual void SetBevels(TBevelKind, TBevelCut /*inner*/, TBevelCut /*outer*/) {}
    virtual void SetGlyph(const TGlyph&) {}
    virtual void SetRange(int /*min*/, int /*max*/) {}
    virtual void SetPosition(int) {}
    virtual void SetAlignment(TAlignment) {}
    virtual void SetScrollBars(TScrollStyle) {}
    virtual void SetWordWrap(bool) {}
    virtual void SetBevelStyle(TBevelStyle) {}
    virtual void SetTabs(const std::vector<std::string>& /*captions*/, const TFont& /*font*/) {}
    virtual void SetPageIndex(int) {}
    virtual void SelectText(int /*start*/, int /*length*/) {}

    // Forms.
    virtual void SetBorder(TBorderStyle, TBorderIcons, bool /*mainForm*/) {}
    virtual void SetClientSize(int /*width*/, int /*height*/) {}
    virtual void SetOuterSize(int /*width*/, int /*height*/) {}
    virtual void MoveFrame(int /*left*/, int /*top*/) {}
    virtual void FramePos(int& left, int& top) const { left = top = 0; }
    virtual void ShowWindow() {}
    virtual void HideWindow() {}
    virtual void RunModal() {}
    virtual void EndModal() {}
    // The keyboard back to the window that was active before this one was
    // shown (or to the main window).
    virtual void HandBack() {}
    // Says the line to a screen reader, politely, as the window's news.
    virtual void Announce(const std::string& /*line*/) {}
    // Tab reaches these controls after every other tab stop, in this order.
    virtual void AppendTabStops(const std::vector<ControlPeer*>& /*stops*/) {}
};

// The toolkit as the class library sees it; one back end per program.
class Backend {
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<ControlPeer> CreatePeer(TControl* control, TPeerKind kind) = 0;
    virtual void Run() = 0;        // the message loop, until Quit
    virtual void PostQuit() = 0;   // queued: the loop ends when it reaches it
    virtual void ShowError(const std::string& title, const std::string& text) = 0;
    virtual void SetIcon(const TIconResource& icon) = 0;
    // The outermost dispatch has ended: apply what was put off.
    virtual void EndOfDispatch() {}
};

Backend& TheBackend();
// The back end, or nullptr before there is one.
Backend* CurrentBackend();
void SetBackend(Backend* backend);

} // namespace vcl
