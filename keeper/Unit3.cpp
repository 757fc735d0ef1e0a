/*
 * Runs a command by its number: Edit1Change keeps ActionNumber in step with the box, and
 * BitBtn6Click compares it with the known numbers and clicks the matching controls on Form1 or
 * Form2, or closes windows. An unknown number clicks nothing.
 */
#include "Unit3.h"

#include "Unit1.h"
#include "Unit2.h"

TForm3* Form3 = nullptr;
double ActionNumber = 0;

void TForm3::Edit1Change(TObject*) { ActionNumber = StrToFloat(Edit1->Text()); }

void TForm3::BitBtn6Click(TObject*)
{
    if (ActionNumber == 21) Close();
    if (ActionNumber == 60) {
        Close();
        Form1->Close();
    }
    if (ActionNumber == 44) {
        Form1->N3->Click();
        Form1->N6->Click();
        Form1->Button2->Click();
    }
    if (ActionNumber == 351) Form2->Button4->Click();
    if (ActionNumber == 352) Form2->Button3->Click();
    if (ActionNumber == 30) Form1->BitBtn6->Click();
    if (ActionNumber == 10) Form1->BitBtn5->Click();
    if (ActionNumber == 20) Form1->BitBtn4->Click();
    if (ActionNumber == 40) Form1->BitBtn8->Click();
    if (ActionNumber == 15) {
        Form1->N5->Click();
        Form1->Button1->Click();
    }
    // Back to 0, which matches no command, so a second click does not repeat the last one.
    Edit1->SetText("0");
    ActionNumber = 0;
}

void TForm3::BitBtn4Click(TObject*) { Close(); }
void TForm3::BitBtn5MouseMove(TObject*, TShiftState, int, int) { BitBtn6->SetVisible(true); }
void TForm3::BitBtn3MouseMove(TObject*, TShiftState, int, int) { BitBtn4->SetVisible(true); }

void TForm3::FormMouseMove(TObject*, TShiftState, int, int)
{
    BitBtn4->SetVisible(false);
    BitBtn6->SetVisible(false);
}
