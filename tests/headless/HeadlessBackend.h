// A back end of the tests' own, with no toolkit: each peer keeps what the
// class library tells it, and a test plays the user through the controls'
// funnels (User.h). It links instead of the platform's back end, so the class
// library and the programs' windows run unchanged, on Linux and under Wine.
//
// What stands in for the window system is kept small and plain: windows are
// shown or hidden, one of them is active, each keeps its own focus, Tab walks
// a window's tab stops, and a modal window blocks the others. There are no
// pixels, fonts or screen readers; a text's extent is a fixed measure.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "Peer.h"
#include "Scheduler.h"

namespace headless {

class FormPeer;
class TestBackend;

// A control's peer: what it was last told, and where it sits.
class Peer : public vcl::ControlPeer {
public:
    Peer(TestBackend& backend, vcl::TControl* control, vcl::TPeerKind kind);
    ~Peer() override;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void SetParent(vcl::ControlPeer* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override { visible_ = visible; }
    void SetEnabled(bool enabled) override;
    std::string SetText(const std::string& text) override;
    std::string GetText() override;
    void SetFont(const vcl::TFont& font) override { font_ = font; }
    void SetColor(vcl::TColor color) override { color_ = color; }
    void SetTabStop(bool tabStop) override { tabStop_ = tabStop; }
    void SetCursor(vcl::TCursor cursor) override { cursor_ = cursor; }
    void SetFocus() override;
    bool Focused() const override;
    void SetFocusProxy(vcl::ControlPeer* other) override;
    bool HoldsFocus() const override;
    void TextExtent(const std::string& text, int& width, int& height) override;
    void SetAccessibleName(const std::string& name) override { accessibleName_ = name; }

    struct TBounds {
        int Left = 0, Top = 0, Width = 0, Height = 0;
        bool operator==(const TBounds&) const = default;
    };

    vcl::TControl* Control() const { return control_; }
    vcl::TPeerKind Kind() const { return kind_; }
    Peer* ParentPeer() const { return parent_; }
    const std::vector<Peer*>& Children() const { return children_; }
    const TBounds& Bounds() const { return bounds_; }
    // Its own flags, as told; Showing() adds its parents and its window.
    bool VisibleFlag() const { return visible_; }
    bool EnabledFlag() const { return enabled_; }
    // What the widget holds now, the user's edits included.
    const std::string& Held() const { return text_; }
    const vcl::TFont& Font() const { return font_; }
    vcl::TColor Color() const { return color_; }
    bool TabStop() const { return tabStop_; }
    vcl::TCursor Cursor() const { return cursor_; }
    const std::string& AccessibleName() const { return accessibleName_; }
    Peer* FocusProxy() const { return proxy_; }
    // How often the class library wrote and read the text: an unchanged
    // text must not reach the widget, and a user's edit is read once.
    int TextWrites() const { return textWrites_; }
    int TextReads() const { return textReads_; }

    // The window it sits in (itself for a window), or nullptr.
    FormPeer* Window() const;
    // On screen: it and every parent up to its window visible, and the
    // window shown.
    bool Showing() const;
    // It and every parent up to its window enabled.
    bool EnabledInWindow() const;
    // Whether a click gives it the focus (a label's never does), and a tab
    // stop setting lets Tab reach it.
    bool TakesFocus() const;
    // The peer the focus goes to in its place: its focus proxy, followed.
    Peer* FocusTarget();
    bool IsInside(const Peer* ancestor) const;

    // The user's side of a text box: the caret or selection, in characters
    // (code points), and an edit of the held text there.
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SelectAllText();
    // Replaces the selection by text; the caret goes after it.
    void TypeIn(const std::string& text);
    // Deletes the selection, or else the character before the caret.
    void Backspace();
    // A whole new text, as a screen reader's edit gives it.
    void ReplaceAll(const std::string& text);
    // A box may keep a text its own way (its line breaks): what it makes of
    // a text the program writes. None keeps it as given.
    std::function<std::string(const std::string&)> Keeps;

protected:
    TestBackend& backend_;
    vcl::TControl* control_;
    vcl::TPeerKind kind_;
    Peer* parent_ = nullptr;
    std::vector<Peer*> children_;
    TBounds bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    std::string text_;
    vcl::TFont font_;
    vcl::TColor color_ = vcl::clNone;
    bool tabStop_ = false;
    vcl::TCursor cursor_ = vcl::TCursor::crDefault;
    std::string accessibleName_;
    Peer* proxy_ = nullptr;
    int textWrites_ = 0;
    int textReads_ = 0;
    int selStart_ = 0, selLength_ = 0;

    friend class TestBackend;
    friend class FormPeer;
};

// Push buttons and picture buttons.
class ButtonPeer : public Peer {
public:
    using Peer::Peer;
    void SetGlyph(const vcl::TGlyph& glyph) override { glyph_ = glyph; }
    void SetDefaultFrame(bool on) override { defaultFrame_ = on; }
    const vcl::TGlyph& Glyph() const { return glyph_; }
    bool DefaultFrame() const { return defaultFrame_; }

private:
    vcl::TGlyph glyph_;
    bool defaultFrame_ = false;
};

// The edit box and the rich-text box.
class BoxPeer : public Peer {
public:
    using Peer::Peer;
    void SelectText(int start, int length) override
    {
        selStart_ = start;
        selLength_ = length;
    }
    void SetAlignment(vcl::TAlignment a) override { alignment_ = a; }
    void SetScrollBars(vcl::TScrollStyle s) override { scrollBars_ = s; }
    void SetWordWrap(bool wrap) override { wordWrap_ = wrap; }
    void SetBevels(vcl::TBevelKind kind, vcl::TBevelCut inner, vcl::TBevelCut outer) override
    {
        bevelKind_ = kind;
        bevelInner_ = inner;
        bevelOuter_ = outer;
    }
    vcl::TAlignment Alignment() const { return alignment_; }
    vcl::TScrollStyle ScrollBars() const { return scrollBars_; }
    bool WordWrap() const { return wordWrap_; }
    vcl::TBevelKind BevelKind() const { return bevelKind_; }
    vcl::TBevelCut BevelInner() const { return bevelInner_; }
    vcl::TBevelCut BevelOuter() const { return bevelOuter_; }

private:
    vcl::TAlignment alignment_ = vcl::TAlignment::taLeftJustify;
    vcl::TScrollStyle scrollBars_ = vcl::TScrollStyle::ssNone;
    bool wordWrap_ = true;
    vcl::TBevelKind bevelKind_ = vcl::TBevelKind::bkNone;
    vcl::TBevelCut bevelInner_ = vcl::TBevelCut::bvNone, bevelOuter_ = vcl::TBevelCut::bvNone;
};

// The label and the static text. What they are given during a dispatch shows
// when the outermost dispatch ends, as on the platform's back end.
class LabelPeer : public Peer {
public:
    LabelPeer(TestBackend& backend, vcl::TControl* control, vcl::TPeerKind kind);
    ~LabelPeer() override;
    LabelPeer(const LabelPeer&) = delete;
    LabelPeer& operator=(const LabelPeer&) = delete;
    std::string SetText(const std::string& text) override;
    // The text on screen, and how often it changed there.
    const std::string& Shown() const { return shown_; }
    int Repaints() const { return repaints_; }
    void Apply();

private:
    std::string shown_;
    int repaints_ = 0;
    bool putOff_ = false;
};

class RadioPeer : public Peer {
public:
    using Peer::Peer;
    void SetChecked(bool on) override { checked_ = on; }
    bool Checked() const { return checked_; }
    // The user's toggle, before the class library hears of it.
    void Toggle() { checked_ = !checked_; }

private:
    bool checked_ = false;
};

class TrackBarPeer : public Peer {
public:
    using Peer::Peer;
    void SetRange(int min, int max) override
    {
        min_ = min;
        max_ = max;
    }
    void SetPosition(int position) override { position_ = position; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }

private:
    int min_ = 0, max_ = 0, position_ = 0;
};

class NotebookPeer : public Peer {
public:
    using Peer::Peer;
    void SetTabs(const std::vector<std::string>& captions, const vcl::TFont& font) override
    {
        tabs_ = captions;
        tabFont_ = font;
    }
    void SetPageIndex(int index) override { pageIndex_ = index; }
    const std::vector<std::string>& Tabs() const { return tabs_; }
    const vcl::TFont& TabFont() const { return tabFont_; }
    int PageIndex() const { return pageIndex_; }

private:
    std::vector<std::string> tabs_;
    vcl::TFont tabFont_;
    int pageIndex_ = 0;
};

class BevelPeer : public Peer {
public:
    using Peer::Peer;
    void SetBevelStyle(vcl::TBevelStyle style) override { style_ = style; }
    vcl::TBevelStyle Style() const { return style_; }

private:
    vcl::TBevelStyle style_ = vcl::TBevelStyle::bsLowered;
};

// A window: its frame, its showing, its own focus and its modal loop.
class FormPeer : public Peer {
public:
    FormPeer(TestBackend& backend, vcl::TControl* control);
    ~FormPeer() override;
    FormPeer(const FormPeer&) = delete;
    FormPeer& operator=(const FormPeer&) = delete;

    void SetParent(vcl::ControlPeer*) override {}
    void SetBorder(vcl::TBorderStyle style, vcl::TBorderIcons icons, bool mainForm) override;
    void SetClientSize(int width, int height) override;
    void SetOuterSize(int width, int height) override;
    void MoveFrame(int left, int top) override;
    void FramePos(int& left, int& top) const override;
    void ShowWindow() override;
    void HideWindow() override;
    void RunModal() override;
    void EndModal() override;
    void HandBack() override;
    void Announce(const std::string& line) override { announced_.push_back(line); }
    void AppendTabStops(const std::vector<vcl::ControlPeer*>& stops) override;

    vcl::TForm* Form() const;
    bool Shown() const { return shown_; }
    bool Active() const;
    vcl::TBorderStyle BorderStyle() const { return style_; }
    vcl::TBorderIcons BorderIcons() const { return icons_; }
    bool MainWindow() const { return main_; }
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    // The control that holds this window's focus (the window itself, or
    // nullptr when nothing does), whether or not the window is active.
    Peer* FocusHolder() const { return focus_; }
    // The lines said to a screen reader, oldest first.
    const std::vector<std::string>& Announced() const { return announced_; }

    // Tab order: the window's controls in the order they joined it, the
    // appended stops last. The next stop after from (the window itself or
    // nullptr: from the start), forwards or backwards, or nullptr when the
    // window has none.
    std::vector<Peer*> FocusChain() const;
    Peer* NextStop(const Peer* from, bool forwards) const;
    bool IsStop(const Peer* p) const;

private:
    friend class TestBackend;
    friend class Peer;
    vcl::TBorderStyle style_ = vcl::TBorderStyle::bsSizeable;
    vcl::TBorderIcons icons_;
    bool main_ = false;
    int clientWidth_ = 0, clientHeight_ = 0;
    int left_ = 0, top_ = 0;
    bool shown_ = false;
    bool endAsked_ = false;
    Peer* focus_ = nullptr;
    FormPeer* cameFrom_ = nullptr;
    std::vector<Peer*> appended_;
    std::vector<std::string> announced_;
};

// An error the application object showed: its box's title and message.
struct TShownError {
    std::string Title, Text;
    bool operator==(const TShownError&) const = default;
};

class TestBackend final : public vcl::Backend {
public:
    TestBackend();
    ~TestBackend() override;
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::TControl* control, vcl::TPeerKind kind) override;
    // The message loop: runs what is queued until it reaches a quit, or until
    // nothing is left, when the program would wait for the user: the test
    // takes over again.
    void Run() override;
    void PostQuit() override;
    // Records the error and answers its box at once (after WhileErrorShown).
    void ShowError(const std::string& title, const std::string& text) override;
    void SetIcon(const vcl::TIconResource& icon) override { icon_ = &icon; }
    void EndOfDispatch() override;

    // The message queue. What is posted runs at the next turn of whichever
    // loop runs: inside a modal window that opens next, for instance.
    void Post(std::function<void()> work);
    // Runs everything queued, and what that queues in turn.
    void RunPosted();
    std::size_t Posted() const { return queue_.size(); }
    // A quit the loop has reached: the main loop ends there, and so does
    // every modal loop inside it.
    bool QuitReached() const { return quitReached_; }

    // The window system.
    FormPeer* ActiveWindow() const { return active_; }
    const std::vector<FormPeer*>& ModalWindows() const { return modal_; }
    // Whether the window system lets the user's input reach the control: it
    // shows and is enabled, the error box is not up, and no modal window
    // other than its own blocks it.
    bool Reachable(const vcl::TControl* control) const;
    // The window system makes a window the active one: it gets the keyboard,
    // and its focus a control when it had none.
    void Activate(FormPeer* window);
    // Moves the keyboard focus within a window; the form hears of it while
    // its window is active, as from the platform.
    void FocusWithin(FormPeer* window, Peer* target);
    // The peer that has the keyboard now, or nullptr.
    Peer* KeyboardFocus() const { return active_ ? active_->focus_ : nullptr; }

    // The errors shown so far, oldest first.
    const std::vector<TShownError>& Errors() const { return errors_; }
    std::vector<TShownError> TakeErrors();
    // Runs while the error box is up, before it is answered.
    std::function<void(const TShownError&)> WhileErrorShown;

    // A modal window waited with nothing queued that could answer it; the
    // back end closed it so the test goes on. Tests fail on it.
    std::function<void(const vcl::TForm*)> OnStuckModal;

    // A screen reader listens: live regions are watched at the end of each
    // dispatch, as on the platform's back end.
    bool ScreenReader = false;
    const vcl::TIconResource* Icon() const { return icon_; }

    // Between tests: what is queued, a quit reached, the errors.
    void Reset();

private:
    friend class Peer;
    friend class FormPeer;
    friend class LabelPeer;
    // Runs queued work until done() holds, a quit ends the loops, or the
    // queue runs dry (a modal window then is stuck).
    void Loop(const std::function<bool()>& done, FormPeer* modal);
    // Takes the first posted work and runs it (a quit is noted).
    void RunNext();
    void Forget(Peer* peer);
    void HandOver(FormPeer* from, FormPeer* to);
    void FocusMoved();

    struct Work {
        std::function<void()> run;
        bool quit = false;
    };
    std::deque<Work> queue_;
    bool quitReached_ = false;
    bool mainRunning_ = false;
    std::vector<Peer*> peers_;
    std::vector<LabelPeer*> putOff_;
    FormPeer* active_ = nullptr;
    Peer* appFocus_ = nullptr;
    std::vector<FormPeer*> modal_;
    std::vector<TShownError> errors_;
    const vcl::TIconResource* icon_ = nullptr;
};

// The back end InitApplication made.
TestBackend& Back();
// The clock of every test program on this back end.
vcl::ManualClock& Clock();

// The peer of a control, as its kind's class.
template <class P = Peer>
P& PeerOf(const vcl::TControl* control)
{
    return dynamic_cast<P&>(*control->Peer());
}

} // namespace headless
