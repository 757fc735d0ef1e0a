// Controls: geometry, visibility, text through the comparing setter, fonts,
// and the funnels through which the user's input arrives.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "Peer.h"
#include "Scheduler.h"

namespace vcl {

class TWinControl;
class TForm;

// What a control is to a screen reader. None leaves it to the toolkit's
// default for its widget.
enum class TAccessibleRole {
    None, Window, Dialog, PushButton, RadioButton, StaticText, EditableText, Grouping, Pane, Slider
};

// Keys the class library answers as the platform does, before the focused
// widget sees them: Ctrl+Tab pages a notebook, the arrows walk a radio group.
enum class TKey { Tab, Left, Right, Up, Down };
class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Caption and Text are one property. The setter compares byte for byte
    // with the current text and writes only a different text; a write raises
    // the change event before it returns.
    std::string Text() const;
    void SetText(const std::string& text);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string& text) { SetText(text); }

    const TFont& Font() const;
    void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void SetCursor(TCursor cursor);

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);
    bool Focused() const;
    void SetFocus();
    // Visible and enabled, and so are its parents up to the window.
    bool CanFocus() const;

    // Runs the click action at once, visible or not.
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnChange;
    TMouseMoveEvent OnMouseMove;

    // The form this control sits on, or nullptr.
    TForm* ParentForm() const;
    ControlPeer* Peer() const { return peer_.get(); }

    // Funnels for the user's input, called by the back end. Each runs inside
    // the application's exception guard.
    void UserClick();
    void UserChangedText();
    void UserMouseMove(int x, int y);
    // A key pressed while this control has the focus: offered to the control,
    // then to its parents. True when one of them took it.
    bool UserKeyDown(TKey key, TShiftState shift);
    // Controls whose value the user sets (radio buttons, sliders, pages).
    virtual void UserChangedValue(int value);

    // True for controls that handle Enter themselves (multi-line editors).
    virtual bool WantsReturn() const { return false; }
    // True for push buttons: Enter clicks them while they have the focus.
    virtual bool IsButton() const { return false; }

    // What a screen reader calls the control: the name the program gives it,
    // else its caption, else what its face shows.
    std::string AccessibleName() const;
    void SetAccessibleName(const std::string& name);
    // Each kind of control states its own.
    virtual TAccessibleRole AccessibleRole() const { return TAccessibleRole::None; }
    // The kind of toolkit object that shows it.
    TPeerKind PeerKind() const { return kind_; }
    // Whether a screen reader is offered the control: it is visible, it is
    // more than a decoration, and it is no hover twin (its base stands for it).
    bool AccessibleShown() const;
    // The highlighted twin that a mouse move over this control shows and
    // that takes the clicks on its face, or nullptr. Only picture buttons
    // have one, as their window's design file pairs them (see TBitBtn).
    virtual TControl* HoverTwin() const { return nullptr; }
    virtual bool IsHoverTwin() const { return false; }
    // Whether input that does not come through the window system may reach
    // the control: it shows, is enabled, and no other window is modal.
    bool TakesInput() const;
    // A press that does not aim, as a screen reader makes it: what a click on
    // the control's face does, through the same funnel.
    void UserPress();

protected:
    TControl(TComponent* owner, TPeerKind kind);
    virtual void Change();
    // The control's part of UserKeyDown; true when it took the key.
    virtual bool DialogKey(TKey, TShiftState) { return false; }
    // Fonts flow down to children that take their parent's font.
    void ApplyFont();
    virtual void AfterTextWrite() {}
    // The name when the program gives none.
    virtual std::string DefaultAccessibleName() const;
    virtual bool Decoration() const { return false; }
    // A click on the face: the hover twin's for a base.
    virtual void Pressed();

    std::unique_ptr<ControlPeer> peer_;

private:
    TPeerKind kind_;
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool tabStop_ = false;
    bool parentFont_ = true;
    TFont font_;
    TColor color_ = clBtnFace;
    mutable std::string text_;
    mutable bool textStale_ = false;
    // The last text asked for and what the widget made of it, while the two
    // differ (a box that keeps line breaks its own way).
    struct Normalised {
        std::string asked, held;
    };
    std::optional<Normalised> normalised_;
    std::string accessibleName_;

    friend class TWinControl;
};

class TWinControl : public TControl {
public:
    ~TWinControl() override;
    const std::vector<TControl*>& Controls() const { return controls_; }

protected:
    using TControl::TControl;

private:
    std::vector<TControl*> controls_;
    friend class TControl;
};

// What a modal window returns: which button closed it.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6;

} // namespace vcl
