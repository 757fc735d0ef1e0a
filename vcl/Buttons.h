// The picture button, and its highlighted hover twin.
#pragma once
#include <string>

#include "StdCtrls.h"

namespace vcl {

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkYes };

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
    TControl* HoverTwin() const override { return twin_; }
    bool IsHoverTwin() const override { return base_ != nullptr; }

protected:
    std::string DefaultAccessibleName() const override;

private:
    TGlyph glyph_;
    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
    TBitBtn* twin_ = nullptr;
    TBitBtn* base_ = nullptr;
};

} // namespace vcl
