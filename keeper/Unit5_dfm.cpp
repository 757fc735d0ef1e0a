// The confirmation dialog as designed.
#include "Designer.h"
#include "Unit5.h"

using designer::Make;
using designer::On;

TForm5::TForm5(TComponent* Owner) : TForm(Owner)
{
    SetName("Form5");
    SetCaption("");
    SetAccessibleName("Подтверждение");
    SetBorderStyle(TBorderStyle::bsToolWindow);
    SetBorderIcons({false, false, false});
    SetClientSize(247, 146);
    SetLeft(463);
    SetTop(590);

    // Concentric frames 8 pixels apart, raised and lowered in turn.
    TBevel** bevels[] = {&Bevel1, &Bevel2, &Bevel3, &Bevel4, &Bevel5};
    // Each frame starts 8 further in and is 16 smaller both ways, which keeps the gap at 8 on all
    // four sides. The first is 233 by 97 at 8, the last 169 by 33 at 40.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Bevel" + std::to_string(i + 1);
        *bevels[i] = Make<TBevel>(this, this, name.c_str(), 8 + 8 * i, 8 + 8 * i, 233 - 16 * i, 97 - 16 * i);
        (*bevels[i])->SetStyle(i % 2 == 0 ? TBevelStyle::bsRaised : TBevelStyle::bsLowered);
    }
    BitBtn1 = Make<TBitBtn>(this, this, "BitBtn1", 8, 112, 81, 30);
    BitBtn1->SetKind(TBitBtnKind::bkOK);
    BitBtn1->SetTabStop(false);
    BitBtn1->OnClick = On(this, &TForm5::BitBtn1Click);
    StaticText1 = Make<TStaticText>(this, this, "StaticText1", 48, 48, 81, 20);
    StaticText1->SetFont({"MS Sans Serif", 13, true, clRed});
    StaticText1->SetCaption("StaticText1");
    // Invisible and placed from 248 on, just past the client width of 247: they serve as click
    // targets for code, and each arms one pending command.
    TButton** hidden[] = {&Button1, &Button2, &Button3};
    // Paired with the buttons by index, so both arrays must keep the same order: swapping entries
    // in one would make a button arm another's command.
    void (TForm5::*clicks[])(TObject*) = {&TForm5::Button1Click, &TForm5::Button2Click, &TForm5::Button3Click};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Button" + std::to_string(i + 1);
        *hidden[i] = Make<TButton>(this, this, name.c_str(), 248 + 24 * i, 144, 20, 20);
        (*hidden[i])->SetCaption(name);
        (*hidden[i])->SetVisible(false);
        (*hidden[i])->OnClick = On(this, clicks[i]);
    }
    BitBtn2 = Make<TBitBtn>(this, this, "BitBtn2", 96, 112, 81, 30);
    BitBtn2->SetKind(TBitBtnKind::bkCancel);
    BitBtn2->SetTabStop(false);
    BitBtn2->OnClick = On(this, &TForm5::BitBtn2Click);
}
