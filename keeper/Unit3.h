// The task book: an action number typed in and run.
#pragma once
#include "Buttons.h"
#include "Forms.h"
#include "StdCtrls.h"

using namespace vcl;

class TForm3 : public TForm {
public:
    TLabel* Label3;
    TBitBtn* BitBtn3;
    TBitBtn* BitBtn4;
    TEdit* Edit1;
    TBitBtn* BitBtn5;
    TBitBtn* BitBtn6;

    explicit TForm3(TComponent* Owner);

    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn4Click(TObject* Sender);
    void BitBtn5MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Edit1Change(TObject* Sender);
    void BitBtn6Click(TObject* Sender);
};

extern TForm3* Form3;
// The number last converted from the number box.
extern double ActionNumber;
