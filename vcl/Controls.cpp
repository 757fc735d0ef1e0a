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

TControl::TControl(TComponent* owner, TPeerKind kind) : TComponent(owner)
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
    NoteWrite(this, "Parent", parent ? parent->Name() : "");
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
        NoteWrite(this, "Bounds", std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) + "," +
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
    NoteWrite(this, "Visible", visible ? "1" : "0");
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
    NoteWrite(this, "Enabled", enabled ? "1" : "0");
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
    NoteWrite(this, "Text", text_);
    AfterTextWrite();
    Change();
}

void TControl::Change()
{
    NoteWrite(this, "OnChange", "");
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
        NoteWrite(this, "Font", font.Name + " " + std::to_string(font.Height) + (font.Bold ? " bold " : " ") +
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
    if (color != color_) NoteWrite(this, "Color", std::to_string(color));
    color_ = color;
    peer_->SetColor(color);
}

void TControl::SetCursor(TCursor cursor)
{
    NoteWrite(this, "Cursor", std::to_string(int(cursor)));
    peer_->SetCursor(cursor);
}

void TControl::SetTabStop(bool tabStop)
{
    if (tabStop != tabStop_) NoteWrite(this, "TabStop", tabStop ? "1" : "0");
    tabStop_ = tabStop;
    peer_->SetTabStop(tabStop);
}

bool TControl::Focused() const { return peer_->Focused(); }
void TControl::SetFocus()
{
    NoteWrite(this, "Focus", "");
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
    NoteWrite(this, "OnClick", "");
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
    NoteWrite(this, "AccessibleName", name);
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

std::string TBitBtn::DefaultAccessibleName() const
{
    std::string name = TButton::DefaultAccessibleName();
    return name.empty() ? glyph_.Text : name;
}

std::string TTabPage::DefaultAccessibleName() const
{
    if (auto* notebook = dynamic_cast<const TTabbedNotebook*>(Parent()))
        for (int i = 0; i < notebook->PageCount(); ++i)
            if (notebook->Page(i) == this) return notebook->PageCaption(i);
    return TWinControl::DefaultAccessibleName();
}

bool TControl::AccessibleShown() const { return visible_ && !Decoration() && !IsHoverTwin(); }

TControl* TControl::HoverTwin() const
{
    auto* face = dynamic_cast<const TBitBtn*>(this);
    return face ? face->Twin() : nullptr;
}

bool TControl::IsHoverTwin() const
{
    auto* face = dynamic_cast<const TBitBtn*>(this);
    return face && face->Base();
}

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

// Buttons -------------------------------------------------------------------

void TButton::Click()
{
    if (TForm* form = ParentForm(); form && ModalResult != mrNone) form->SetModalResult(ModalResult);
    TControl::Click();
}

void TButton::SetDefault(bool v)
{
    if (v != default_) NoteWrite(this, "Default", v ? "1" : "0");
    default_ = v;
    if (TForm* form = ParentForm())
        form->FocusChanged();
    else
        SetActive(v);
}

void TButton::SetActive(bool active) { peer_->SetDefaultFrame(active); }

TBitBtn::~TBitBtn()
{
    if (twin_) {
        twin_->base_ = nullptr;
        twin_->peer_->SetFocusProxy(nullptr);
    }
    if (base_) base_->twin_ = nullptr;
}

void TBitBtn::SetHoverTwin(TBitBtn* twin)
{
    AppScheduler().AboutToWrite();
    if (twin_) {
        twin_->base_ = nullptr;
        twin_->peer_->SetFocusProxy(nullptr);
    }
    twin_ = twin;
    if (!twin) return;
    if (twin->base_) twin->base_->twin_ = nullptr;
    twin->base_ = this;
    NoteWrite(this, "HoverTwin", twin->Name());
    twin->peer_->SetFocusProxy(peer_.get());
}

void TBitBtn::SetGlyph(const TGlyph& glyph)
{
    if (!(glyph == glyph_)) NoteWrite(this, "Glyph", glyph.Text);
    glyph_ = glyph;
    peer_->SetGlyph(glyph);
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    NoteWrite(this, "Kind", std::to_string(int(kind)));
    kind_ = kind;
    switch (kind) {
    case TBitBtnKind::bkOK:
        SetCaption("OK");
        SetGlyph(TGlyph::Stock(TGlyph::TKind::Check));
        SetDefault(true);
        ModalResult = mrOk;
        break;
    case TBitBtnKind::bkCancel:
        SetCaption("Cancel");
        SetGlyph(TGlyph::Stock(TGlyph::TKind::Cross));
        SetCancel(true);
        ModalResult = mrCancel;
        break;
    case TBitBtnKind::bkYes:
        SetCaption("&Yes");
        SetGlyph(TGlyph::Stock(TGlyph::TKind::Check));
        SetDefault(true);
        ModalResult = mrYes;
        break;
    case TBitBtnKind::bkCustom:
        break;
    }
}

// Self-sizing texts -----------------------------------------------------------

void TLabel::AfterTextWrite()
{
    if (!AutoSize) return;
    int w = 0, h = 0;
    peer_->TextExtent(Text(), w, h);
    SetBounds(Left(), Top(), w, Height());
}

void TStaticText::AfterTextWrite()
{
    int w = 0, h = 0;
    peer_->TextExtent(Text(), w, h);
    SetBounds(Left(), Top(), w + 4, h + 2);
}

// Editors -----------------------------------------------------------------------

TRichEdit::TRichEdit(TComponent* owner) : TWinControl(owner, TPeerKind::RichEdit)
{
    SetTabStop(true);
    SetColor(clWindow);
}

void TRichEdit::SetBevelKind(TBevelKind kind)
{
    AppScheduler().AboutToWrite();
    bevelKind_ = kind;
    peer_->SetBevels(bevelKind_, bevelInner_, bevelOuter_);
}

void TRichEdit::SetBevelInner(TBevelCut cut)
{
    AppScheduler().AboutToWrite();
    bevelInner_ = cut;
    peer_->SetBevels(bevelKind_, bevelInner_, bevelOuter_);
}

void TRichEdit::SetBevelOuter(TBevelCut cut)
{
    AppScheduler().AboutToWrite();
    bevelOuter_ = cut;
    peer_->SetBevels(bevelKind_, bevelInner_, bevelOuter_);
}

// Radio buttons -------------------------------------------------------------------

void TRadioButton::SetChecked(bool checked)
{
    if (checked == checked_) return;
    NoteWrite(this, "Checked", checked ? "1" : "0");
    checked_ = checked;
    peer_->SetChecked(checked);
    SetTabStop(checked);
    if (!checked || !Parent()) return;
    for (TControl* sibling : Parent()->Controls())
        if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this) radio->SetChecked(false);
}

void TRadioButton::UserChangedValue(int value)
{
    NoteActivity();
    if (!TakesInput()) {
        peer_->SetChecked(checked_);
        return;
    }
    // The user can check a button, never uncheck the last one of a group: a
    // click on the checked button leaves it checked.
    if (value)
        Application->Guard([&] { SetChecked(true); });
    else if (checked_)
        peer_->SetChecked(true);
}

bool TRadioButton::DialogKey(TKey key, TShiftState shift)
{
    if (key == TKey::Tab || Contains(shift, TShiftState::ssAlt) || !Parent()) return false;
    // The group in tab order, without the buttons that cannot take the focus.
    std::vector<TRadioButton*> group;
    for (TControl* c : Parent()->Controls())
        if (auto* radio = dynamic_cast<TRadioButton*>(c); radio && (radio == this || radio->CanFocus())) group.push_back(radio);
    const int n = int(group.size());
    const int at = int(std::find(group.begin(), group.end(), this) - group.begin());
    const int step = key == TKey::Right || key == TKey::Down ? 1 : -1;
    TRadioButton* next = group[(at + step + n) % n];
    next->SetFocus();
    next->SetChecked(true);
    return true;
}

// Track bars ------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, TPeerKind::TrackBar)
{
    peer_->SetRange(min_, max_);
    peer_->SetPosition(position_);
}

void TTrackBar::SetRange(int min, int max)
{
    if (min != min_ || std::max(min, max) != max_) NoteWrite(this, "Range", std::to_string(min) + "," + std::to_string(max));
    min_ = min;
    max_ = std::max(min, max);
    peer_->SetRange(min_, max_);
    SetPosition(position_);
}

void TTrackBar::SetPosition(int position)
{
    position = std::clamp(position, min_, max_);
    if (position == position_) {
        peer_->SetPosition(position);
        return;
    }
    NoteWrite(this, "Position", std::to_string(position));
    position_ = position;
    peer_->SetPosition(position);
    Change();
}

void TTrackBar::UserChangedValue(int value)
{
    NoteActivity();
    if (!TakesInput()) {
        peer_->SetPosition(position_);
        return;
    }
    Application->Guard([&] { SetPosition(value); });
}

// Tabbed notebook -----------------------------------------------------------------------

TTabbedNotebook::TTabbedNotebook(TComponent* owner) : TWinControl(owner, TPeerKind::TabbedNotebook)
{
    SetTabStop(true);
}

TTabPage* TTabbedNotebook::AddPage(const std::string& caption)
{
    NoteWrite(this, "Page", caption);
    auto* page = new TTabPage(Owner());
    page->SetParent(this);
    pages_.push_back(page);
    captions_.push_back(caption);
    peer_->SetTabs(captions_, tabFont_);
    Relayout();
    return page;
}

void TTabbedNotebook::SetTabFont(const TFont& font)
{
    NoteWrite(this, "TabFont", font.Name);
    tabFont_ = font;
    peer_->SetTabs(captions_, tabFont_);
}

void TTabbedNotebook::SetPageIndex(int index)
{
    if (index < 0 || index >= PageCount()) return;
    if (index != pageIndex_) NoteWrite(this, "PageIndex", std::to_string(index));
    // The focus on the page that goes away moves to the tabs.
    if (index != pageIndex_ && pages_[pageIndex_]->Peer()->HoldsFocus()) SetFocus();
    pageIndex_ = index;
    peer_->SetPageIndex(index);
    Relayout();
}

void TTabbedNotebook::Relayout()
{
    for (int i = 0; i < PageCount(); ++i) {
        pages_[i]->SetBounds(4, 24, Width() - 8, Height() - 28);
        pages_[i]->SetVisible(i == pageIndex_);
    }
}

void TTabbedNotebook::UserChangedValue(int value)
{
    NoteActivity();
    if (!TakesInput()) {
        peer_->SetPageIndex(pageIndex_);
        return;
    }
    Application->Guard([&] { SetPageIndex(value); });
}

bool TTabbedNotebook::DialogKey(TKey key, TShiftState shift)
{
    if (key != TKey::Tab || !Contains(shift, TShiftState::ssCtrl) || Contains(shift, TShiftState::ssAlt) || PageCount() == 0)
        return false;
    const int step = Contains(shift, TShiftState::ssShift) ? -1 : 1;
    SetPageIndex((pageIndex_ + step + PageCount()) % PageCount());
    return true;
}

} // namespace vcl
