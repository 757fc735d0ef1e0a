#include "Unit4.h"

#include "Designer.h"

using designer::Make;
using designer::On;

TForm4* Form4 = nullptr;

void TForm4::FormCreate(TObject*)
{
    Form4->SetTop(2000);
    Form4->SetLeft(2000);
}

TForm4::TForm4(TComponent* Owner) : TForm(Owner)
{
    SetName("Form4");
    SetCaption("Form4");
    SetBorderStyle(TBorderStyle::bsSizeable);
    SetOuterSize(118, 69);
    SetLeft(876);
    SetTop(194);
    OnCreate = On(this, &TForm4::FormCreate);

    Button1 = Make<TButton>(this, this, "Button1", 16, 8, 75, 25);
    Button1->SetCaption("Button1");
    // It takes the keyboard after every settings command; Esc hands it back.
    SetEscapeHandsBack(true);
}
