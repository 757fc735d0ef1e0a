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
    // Whether a screen reader is offered the control: it is visible, it is
    // more than a decoration, and it is no hover twin (its base stands for it).
    bool AccessibleShown() const;
    // The highlighted twin that a mouse move over this picture button shows
    // and that takes the clicks on its face, or nullptr (see TBitBtn).
    TControl* HoverTwin() const;
    bool IsHoverTwin() const;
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

// Plain push button.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner) : TWinControl(owner, TPeerKind::Button) { SetTabStop(true); }
    int ModalResult = 0;
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v)
    {
        if (v != cancel_) NoteWrite(this, "Cancel", v ? "1" : "0");
        cancel_ = v;
    }
    void Click() override;
    bool IsButton() const override { return true; }
    // The window's side: whether Enter would click this button now, which
    // the platform shows with a heavy frame.
    void SetActive(bool active);

protected:
    TButton(TComponent* owner, TPeerKind kind) : TWinControl(owner, kind) { SetTabStop(true); }

private:
    bool default_ = false;
    bool cancel_ = false;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkYes };
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6;

// Picture button: a glyph centred on the face, or a stock kind with its
// caption, glyph, key and modal result.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner) : TButton(owner, TPeerKind::BitBtn) {}
    ~TBitBtn() override;
    void SetGlyph(const TGlyph& glyph);
    const TGlyph& Glyph() const { return glyph_; }
    void SetKind(TBitBtnKind kind);
    TBitBtnKind Kind() const { return kind_; }

    // The program's pairing of a face with its highlighted twin. The twin
    // stands for nothing of its own: keys on the face (Space, Enter) click
    // the twin, and the focus a click on the twin would take stays with the
    // face, which screen readers are offered in the twin's place.
    void SetHoverTwin(TBitBtn* twin);
    TBitBtn* Twin() const { return twin_; }
    TBitBtn* Base() const { return base_; }

protected:
    std::string DefaultAccessibleName() const override;

private:
    TGlyph glyph_;
    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
    TBitBtn* twin_ = nullptr;
    TBitBtn* base_ = nullptr;
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner) : TControl(owner, TPeerKind::Label) {}
    bool AutoSize = true;

protected:
    void AfterTextWrite() override;
};

// Sizes itself to its text plus a small margin whenever the text changes.
class TStaticText : public TWinControl {
public:
    explicit TStaticText(TComponent* owner) : TWinControl(owner, TPeerKind::StaticText) {}

protected:
    void AfterTextWrite() override;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner) : TWinControl(owner, TPeerKind::Edit) { SetTabStop(true); }
    void SelectText(int start, int length)
    {
        AppScheduler().AboutToWrite();
        NoteActivity();
        peer_->SelectText(start, length);
    }
};

class TRichEdit : public TWinControl {
public:
    explicit TRichEdit(TComponent* owner);
    // Looks the class library does not keep: each call counts as a write.
    void SetAlignment(TAlignment a)
    {
        AppScheduler().AboutToWrite();
        NoteActivity();
        peer_->SetAlignment(a);
    }
    void SetScrollBars(TScrollStyle s)
    {
        AppScheduler().AboutToWrite();
        NoteActivity();
        peer_->SetScrollBars(s);
    }
    void SetWordWrap(bool w)
    {
        AppScheduler().AboutToWrite();
        NoteActivity();
        peer_->SetWordWrap(w);
    }
    void SelectText(int start, int length)
    {
        AppScheduler().AboutToWrite();
        NoteActivity();
        peer_->SelectText(start, length);
    }
    bool WantsReturn() const override { return true; }

    // A bevel inside the sunken border, one pixel per edge; the platform's
    // defaults are a raised inner and a lowered outer edge.
    TBevelKind BevelKind() const { return bevelKind_; }
    TBevelCut BevelInner() const { return bevelInner_; }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelKind(TBevelKind kind);
    void SetBevelInner(TBevelCut cut);
    void SetBevelOuter(TBevelCut cut);

private:
    TBevelKind bevelKind_ = TBevelKind::bkNone;
    TBevelCut bevelInner_ = TBevelCut::bvRaised;
    TBevelCut bevelOuter_ = TBevelCut::bvLowered;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* owner) : TWinControl(owner, TPeerKind::GroupBox) {}
};

// Radio buttons sharing a parent form one group: checking one unchecks the
// others; the user cannot uncheck the last one. The checked button is the
// group's one tab stop, and the arrow keys move to the next button of the
// group and check it.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner) : TWinControl(owner, TPeerKind::RadioButton) { SetTabStop(false); }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    void UserChangedValue(int value) override;

protected:
    void Pressed() override { UserChangedValue(1); }
    bool DialogKey(TKey key, TShiftState shift) override;

private:
    bool checked_ = false;
};

class TBevel : public TControl {
public:
    explicit TBevel(TComponent* owner) : TControl(owner, TPeerKind::Bevel) {}
    void SetStyle(TBevelStyle s)
    {
        AppScheduler().AboutToWrite();
        NoteActivity();
        peer_->SetBevelStyle(s);
    }

protected:
    bool Decoration() const override { return true; }
};

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    int Position() const { return position_; }
    void SetPosition(int position);
    void UserChangedValue(int value) override;

private:
    int min_ = 0, max_ = 10, position_ = 0;
};

class TTabPage : public TWinControl {
public:
    explicit TTabPage(TComponent* owner) : TWinControl(owner, TPeerKind::TabPage) {}

protected:
    // The caption of its tab.
    std::string DefaultAccessibleName() const override;
};

// Pages below a row of tabs; page areas begin at 4, 24 inside the notebook.
class TTabbedNotebook : public TWinControl {
public:
    explicit TTabbedNotebook(TComponent* owner);
    TTabPage* AddPage(const std::string& caption);
    TTabPage* Page(int i) const { return pages_.at(i); }
    int PageCount() const { return int(pages_.size()); }
    const std::string& PageCaption(int i) const { return captions_.at(i); }
    int PageIndex() const { return pageIndex_; }
    void SetPageIndex(int index);
    void SetTabFont(const TFont& font);
    void UserChangedValue(int value) override;

protected:
    // Ctrl+Tab and Ctrl+Shift+Tab page forwards and backwards, round.
    bool DialogKey(TKey key, TShiftState shift) override;

private:
    void Relayout();
    std::vector<TTabPage*> pages_;
    std::vector<std::string> captions_;
    TFont tabFont_;
    int pageIndex_ = 0;
};

} // namespace vcl
