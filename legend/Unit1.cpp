/*
 * Shows a fixed list of action numbers in a small window. The constructor builds the text box and
 * a 1 ms timer, and each tick writes Legend into the box again, so text typed over it does not
 * last.
 */
#include "Unit1.h"

TForm1* Form1 = nullptr;

const char* const Legend =
    "21)закр.задачник.    60)закр.всё.    44)отменить всё.    351)Start.             352)Stop."
    "                    30)просмотр.                10)Next.                          20)Back."
    "                    40)принять.                         15)Б.чтение и б.запись.";

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    SetName("Form1");
    SetCaption("К Задачнику.");
    SetBorderStyle(TBorderStyle::bsToolWindow);
    SetBorderIcons({true, false, false});
    SetClientSize(441, 111);
    SetLeft(497);
    SetTop(251);

    RichEdit1 = new TRichEdit(this);
    RichEdit1->SetName("RichEdit1");
    RichEdit1->SetParent(this);
    RichEdit1->SetBounds(8, 8, 401, 89);
    RichEdit1->SetFont({"MS Sans Serif", 13, true, clNavy});
    RichEdit1->SetScrollBars(TScrollStyle::ssNone);
    RichEdit1->SetText("RichEdit1");
    RichEdit1->SetAccessibleName("Номера действий");

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(1);
    // The lambda keeps a bare pointer to the form; the form owns the timer, so the timer does not
    // outlive it.
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

void TForm1::Timer1Timer(TObject*) { RichEdit1->SetText(Legend); }
