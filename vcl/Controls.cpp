#include "Controls.h"

#include <algorithm>

#include "Forms.h"
#include "Scheduler.h"

namespace vcl {

namespace {

// Takes the fresh text's own buffer: assigning would keep the room of the
// longest text the control ever held, long after it was cleared.
void Hold(std::string& held, std::string fresh) { held.swap(fresh); }

}  // namespace

TControl::TControl(TComponent* owner, TPeerKind kind) : TComponent(owner), kind_(kind)
{
    peer_ = TheBackend().CreatePeer(this, kind);
    NoteActivity();
}

TControl::~TControl()
{
    // Owned controls go first, while their parent still exists.
    DestroyComponents();
    // The widget next, while everything it may still ask the control about
    // (screen readers do, as it goes) is there.
    peer_.reset();
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    NoteActivity();
}

TWinControl::~TWinControl()
{
    DestroyComponents();
    for (TControl* child : controls_) child->parent_ = nullptr;
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    NoteActivity(this, "Parent", parent ? parent->Name() : "");
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
    peer_->SetParent(parent_ ? parent_->peer_.get() : nullptr);
    ApplyFont();
    peer_->SetColor(color_);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left != left_ || top != top_ || width != width_ || height != height_)
        NoteActivity(this, "Bounds", std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) + "," +
                                      std::to_string(height));
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    peer_->SetBounds(left, top, width, height);
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    NoteActivity(this, "Visible", visible ? "1" : "0");
    visible_ = visible;
    // A control hidden while it holds the focus leaves it to the window
    // itself, not to the next control.
    if (!visible && parent_ && peer_->HoldsFocus())
        if (TForm* form = ParentForm()) form->Peer()->SetFocus();
    peer_->SetVisible(visible);
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    NoteActivity(this, "Enabled", enabled ? "1" : "0");
    enabled_ = enabled;
    peer_->SetEnabled(enabled);
}

std::string TControl::Text() const
{
    // The user's edits only mark the cache stale: reading the widget's text
    // costs its length, so it happens once per edit at most.
    if (textStale_) {
        Hold(text_, peer_->GetText());
        textStale_ = false;
    }
    return text_;
}

void TControl::SetText(const std::string& text)
{
    if (textStale_) Text();
    if (text == text_) return;
    // Asked again for what it was last given, while it still holds what it
    // made of that: no change either.
    if (normalised_ && text == normalised_->asked && text_ == normalised_->held) return;
    // Announced below with what the widget made of it.
    AppScheduler().AboutToWrite();
    Hold(text_, peer_->SetText(text));
    if (text_ != text)
        normalised_.emplace(Normalised{text, text_});
    else
        normalised_.reset();
    NoteActivity(this, "Text", text_);
    AfterTextWrite();
    Change();
}

void TControl::Change()
{
    NoteActivity(this, "OnChange", "");
    if (OnChange) OnChange(this);
}

const TFont& TControl::Font() const
{
    if (parentFont_ && parent_) return parent_->Font();
    return font_;
}

void TControl::SetFont(const TFont& font)
{
    if (parentFont_ || !(font == font_))
        NoteActivity(this, "Font", font.Name + " " + std::to_string(font.Height) + (font.Bold ? " bold " : " ") +
                                    std::to_string(font.Color));
    font_ = font;
    parentFont_ = false;
    ApplyFont();
}

void TControl::ApplyFont()
{
    peer_->SetFont(Font());
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (TControl* child : w->controls_)
            if (child->parentFont_) child->ApplyFont();
    AfterTextWrite();
}

void TControl::SetColor(TColor color)
{
    if (color != color_) NoteActivity(this, "Color", std::to_string(color));
    color_ = color;
    peer_->SetColor(color);
}

void TControl::SetCursor(TCursor cursor)
{
    NoteActivity(this, "Cursor", std::to_string(int(cursor)));
    peer_->SetCursor(cursor);
}

void TControl::SetTabStop(bool tabStop)
{
    if (tabStop != tabStop_) NoteActivity(this, "TabStop", tabStop ? "1" : "0");
    tabStop_ = tabStop;
    peer_->SetTabStop(tabStop);
}

bool TControl::Focused() const { return peer_->Focused(); }
void TControl::SetFocus()
{
    NoteActivity(this, "Focus", "");
    peer_->SetFocus();
}

bool TControl::CanFocus() const
{
    for (const TControl* c = this; c && !dynamic_cast<const TForm*>(c); c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    return true;
}

void TControl::Click()
{
    NoteActivity(this, "OnClick", "");
    if (OnClick) OnClick(this);
}

TForm* TControl::ParentForm() const
{
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::UserClick()
{
    NoteActivity();
    Application->Guard([&] { Click(); });
}

void TControl::UserChangedText()
{
    NoteActivity();
    // Input that reached a control taking none (behind a modal window, by a
    // road the window system does not block) is undone.
    if (!TakesInput() && !textStale_) {
        peer_->SetText(text_);
        return;
    }
    textStale_ = true;
    Application->Guard([&] { Change(); });
}

void TControl::UserMouseMove(int x, int y)
{
    NoteActivity();
    if (!OnMouseMove) return;
    Application->Guard([&] { OnMouseMove(this, TShiftState::None, x, y); });
}

bool TControl::UserKeyDown(TKey key, TShiftState shift)
{
    NoteActivity();
    bool taken = false;
    Application->Guard([&] {
        for (TControl* c = this; c && !taken; c = c->parent_) taken = c->DialogKey(key, shift);
    });
    return taken;
}


void TControl::UserChangedValue(int) { NoteActivity(); }

// Screen readers -----------------------------------------------------------

std::string TControl::AccessibleName() const
{
    return accessibleName_.empty() ? DefaultAccessibleName() : accessibleName_;
}

void TControl::SetAccessibleName(const std::string& name)
{
    if (name == accessibleName_) return;
    NoteActivity(this, "AccessibleName", name);
    accessibleName_ = name;
    peer_->SetAccessibleName(name);
}

std::string TControl::DefaultAccessibleName() const
{
    // '&' marks a mnemonic, which is not read out.
    std::string name = Caption();
    name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
    return name;
}

bool TControl::AccessibleShown() const { return visible_ && !Decoration() && !IsHoverTwin(); }

bool TControl::TakesInput() const
{
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->enabled_) return false;
    // While a window is modal the others take no input; while the error box
    // is up, none does.
    if (Application && Application->ShowingError()) return false;
    const TForm* form = ParentForm();
    if (Application && !(form && form->Modal()))
        for (TComponent* c : Application->Components())
            if (auto* other = dynamic_cast<TForm*>(c); other && other != form && other->Modal()) return false;
    return true;
}

void TControl::UserPress()
{
    NoteActivity();
    if (TakesInput()) Pressed();
}

void TControl::Pressed()
{
    TControl* target = HoverTwin();
    (target ? target : this)->UserClick();
}

} // namespace vcl
