/*
 * Holds a command back until it is confirmed: Button1 to Button3 each arm a flag, BitBtn1 clicks
 * the control behind an armed flag and clears it, and BitBtn2 clears all three.
 */
#include "Unit5.h"

#include "Unit1.h"
#include "Unit2.h"

TForm5* Form5 = nullptr;
int PendingClearAll = 0;
int PendingStart = 0;
int PendingStop = 0;

void DisarmPending()
{
    PendingClearAll = 0;
    PendingStart = 0;
    PendingStop = 0;
}

void TForm5::Button1Click(TObject*) { PendingClearAll = 1; }
void TForm5::Button2Click(TObject*) { PendingStart = 1; }
void TForm5::Button3Click(TObject*) { PendingStop = 1; }

void TForm5::BitBtn1Click(TObject*)
{
    if (PendingClearAll == 1) {
        Form1->Button3->Click();
        // Cleared so that the next confirmation does not run it again.
        PendingClearAll = 0;
    }
    if (PendingStart == 1) {
        Form2->Button4->Click();
        PendingStart = 0;
    }
    if (PendingStop == 1) {
        Form2->Button3->Click();
        PendingStop = 0;
    }
    Close();
}

void TForm5::BitBtn2Click(TObject*)
{
    DisarmPending();
    Close();
}
