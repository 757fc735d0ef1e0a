// The task book as designed.
#include "Designer.h"
#include "Pictures.h"
#include "Unit3.h"

using designer::Make;
using designer::On;
using designer::OnMove;

TForm3::TForm3(TComponent* Owner) : TForm(Owner)
{
    SetName("Form3");
    SetCaption("Задачник");
    SetBorderStyle(TBorderStyle::bsToolWindow);
    SetBorderIcons({false, false, false});
    SetClientSize(203, 107);
    SetLeft(249);
    SetTop(594);
    OnMouseMove = OnMove(this, &TForm3::FormMouseMove);

    Label3 = Make<TLabel>(this, this, "Label3", 8, 40, 122, 16);
    Label3->SetFont({"MS Sans Serif", 13, true, clMaroon});
    Label3->SetCaption("Номер действия");
    BitBtn3 = Make<TBitBtn>(this, this, "BitBtn3", 8, 72, 81, 30);
    BitBtn3->SetGlyph(Pictures::Exit(false));
    BitBtn3->SetTabStop(false);
    BitBtn3->OnMouseMove = OnMove(this, &TForm3::BitBtn3MouseMove);
    BitBtn4 = Make<TBitBtn>(this, this, "BitBtn4", 8, 72, 81, 30);
    BitBtn4->SetGlyph(Pictures::Exit(true));
    BitBtn4->SetTabStop(false);
    BitBtn4->SetVisible(false);
    BitBtn4->OnClick = On(this, &TForm3::BitBtn4Click);
    Edit1 = Make<TEdit>(this, this, "Edit1", 8, 17, 121, 21);
    Edit1->SetTabStop(false);
    Edit1->OnChange = On(this, &TForm3::Edit1Change);
    // Named by the label beside it.
    Edit1->SetAccessibleName("Номер действия");
    BitBtn5 = Make<TBitBtn>(this, this, "BitBtn5", 152, 16, 38, 30);
    BitBtn5->SetGlyph(Pictures::RunFrame());
    // The frame is empty and its twin shows only "!": the face runs the action.
    BitBtn5->SetAccessibleName("Выполнить");
    BitBtn5->OnMouseMove = OnMove(this, &TForm3::BitBtn5MouseMove);
    BitBtn6 = Make<TBitBtn>(this, this, "BitBtn6", 152, 16, 38, 30);
    BitBtn6->SetGlyph(Pictures::Run());
    BitBtn6->SetVisible(false);
    BitBtn6->OnClick = On(this, &TForm3::BitBtn6Click);
    BitBtn3->SetHoverTwin(BitBtn4);
    BitBtn5->SetHoverTwin(BitBtn6);
    // The number box and the exit face for the keyboard, after the run face.
    AddTabStops({Edit1, BitBtn3});
    // The hidden run twin: the window itself holds the focus at first.
    SetActiveControl(BitBtn6);
}
