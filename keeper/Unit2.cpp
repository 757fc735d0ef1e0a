/*
 * Turns this window's buttons into clicks on Form1's controls and steers Form1's two playback
 * timers. Start only enables Timer2, whose ticks read the sliders into PlayStep and pick Form1's
 * Timer4 or Timer5 by its sign, until Stop disables all three. The command handlers end by showing
 * Form4.
 */
#include "Unit2.h"

#include "Unit1.h"
#include "Unit4.h"

TForm2* Form2 = nullptr;
double PlayStep = 0;

const char* const HelpText =
    "В Zelmora имеется 6 яйчеек памяти , в которые вы можете записать любую инфу при помощи кнопки "
    "ПРИНЯТЬ ,  переключать яйчеки можно кнопками СЛЕДУЮЩИЙ или ПРЕДЫДУЩИЙ , а просматривать при "
    "помощи кнопки ПРОСМОТР . Все эти процессы можно ускорить в закладке РЕЖИМЫ (облегчаете себе "
    "работу тем, что кнопки ПРОСМОТР или ПРИНЯТЬ нажимать уже не нужно.)(Очень важно!! быстрое "
    "занесение отличается от быстрого закопирования тем , что быстрое занесение исполняется при "
    "нажатии кнопки СЛЕДУЮЩИЙ или ПРЕДИДУЩИЙ , а быстрое закопирование при факте изменения текста в "
    "строке. )  ";

void TForm2::FormCreate(TObject*)
{
    TrackBar1->SetPosition(1);
    TrackBar2->SetPosition(1);
    // Left-aligned, scrolling vertically: the help needs more lines than the
    // box shows at once.
    RichEdit1->SetAlignment(TAlignment::taLeftJustify);
    RichEdit1->SetScrollBars(TScrollStyle::ssVertical);
}

void TForm2::Timer1Timer(TObject*)
{
    RichEdit1->SetText(HelpText);
    // Polled here rather than set on a click, so the cell numbers appear or vanish at the tick
    // after RadioButton6 changes.
    GroupBox3->SetVisible(RadioButton6->Checked());
}

void TForm2::BitBtn1Click(TObject*)
{
    if (RadioButton1->Checked()) Form1->N1->Click();
    if (RadioButton2->Checked()) Form1->N5->Click();
    if (RadioButton4->Checked()) Form1->Button1->Click();
    if (RadioButton3->Checked()) {
        Form1->N3->Click();
        Form1->N6->Click();
        Form1->Button2->Click();
    }
    Form4->Show();
}

void TForm2::Button1Click(TObject*)
{
    if (RadioButton5->Checked()) Form1->Button3->Click();
    if (RadioButton6->Checked()) Form1->Button5->Click();
    if (RadioButton7->Checked()) Form1->Button4->Click();
    Form4->Show();
}

// Playback -------------------------------------------------------------------------

void TForm2::Button4Click(TObject*)
{
    Timer2->SetEnabled(true);
    Form4->Show();
}

void TForm2::Button3Click(TObject*)
{
    // All three must go off: with Timer2 left on, its next tick could switch one of Form1's timers
    // back on.
    Form1->Timer4->SetEnabled(false);
    Form1->Timer5->SetEnabled(false);
    Timer2->SetEnabled(false);
    Form4->Show();
}

// The controller rewrites the same values while the sliders stay put; the
// timers ignore unchanged writes, which is what lets a step ever come.
void TForm2::Timer2Timer(TObject*)
{
    // The sliders run from 1 to 20, so the step lies between -380 and 380: positions 4 and 9 give
    // 100, which runs Timer4 every 100 ms. Equal positions give 0 and leave both timers as they
    // are.
    PlayStep = (TrackBar2->Position() - TrackBar1->Position()) * 20;
    if (PlayStep > 0) {
        Form1->Timer4->SetInterval(unsigned(Trunc(PlayStep)));
        Form1->Timer4->SetEnabled(true);
        Form1->Timer5->SetEnabled(false);
    }
    if (PlayStep < 0) {
        // Negated because the interval is unsigned: -100 runs Timer5 every 100 ms.
        Form1->Timer5->SetInterval(unsigned(Trunc(-PlayStep)));
        Form1->Timer5->SetEnabled(true);
        Form1->Timer4->SetEnabled(false);
    }
}

// Leaving ---------------------------------------------------------------------------

void TForm2::BitBtn3MouseMove(TObject*, TShiftState, int, int) { BitBtn4->SetVisible(true); }
void TForm2::FormMouseMove(TObject*, TShiftState, int, int) { BitBtn4->SetVisible(false); }
void TForm2::BitBtn4Click(TObject*) { Close(); }
