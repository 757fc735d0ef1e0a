// The legend window: the task book's action numbers, kept in the box.
#pragma once
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"

using namespace vcl;

class TForm1 : public TForm {
public:
    TRichEdit* RichEdit1;
    TTimer* Timer1;

    explicit TForm1(TComponent* Owner);

    void Timer1Timer(TObject* Sender);
};

extern TForm1* Form1;
// The legend, one line; the box's word wrap breaks it into rows.
extern const char* const Legend;
