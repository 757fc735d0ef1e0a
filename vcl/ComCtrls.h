// The common controls: rich-text box and track bar.
#pragma once
#include <string>

#include "Controls.h"

namespace vcl {

class TRichEdit : public TWinControl {
public:
    explicit TRichEdit(TComponent* owner);
    // Looks the class library does not keep: each call counts as a write.
    void SetAlignment(TAlignment a)
    {
        NoteActivity(this, "Alignment", std::to_string(int(a)));
        peer_->SetAlignment(a);
    }
    void SetScrollBars(TScrollStyle s)
    {
        NoteActivity(this, "ScrollBars", std::to_string(int(s)));
        peer_->SetScrollBars(s);
    }
    void SetWordWrap(bool w)
    {
        NoteActivity(this, "WordWrap", w ? "1" : "0");
        peer_->SetWordWrap(w);
    }
    void SelectText(int start, int length)
    {
        NoteActivity(this, "SelText", std::to_string(start) + "," + std::to_string(length));
        peer_->SelectText(start, length);
    }
    bool WantsReturn() const override { return true; }
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::EditableText; }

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

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    int Position() const { return position_; }
    void SetPosition(int position);
    void UserChangedValue(int value) override;
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Slider; }

private:
    int min_ = 0, max_ = 10, position_ = 0;
};

} // namespace vcl
