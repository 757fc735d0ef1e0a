// The confirmation dialog in front of erase-all, Start and Stop.
#pragma once
#include "Buttons.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

using namespace vcl;

class TForm5 : public TForm {
public:
    TBitBtn* BitBtn1;
    TBevel* Bevel1;
    TBevel* Bevel2;
    TBevel* Bevel3;
    TBevel* Bevel4;
    TBevel* Bevel5;
    TStaticText* StaticText1;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TBitBtn* BitBtn2;

    explicit TForm5(TComponent* Owner);

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
};

extern TForm5* Form5;
// The command the shown question stands for; all 0 while it is hidden.
extern int PendingClearAll;
extern int PendingStart;
extern int PendingStop;
// Every way out but OK runs nothing.
void DisarmPending();
