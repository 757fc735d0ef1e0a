// The off-screen window the settings window shows after each command, so
// that it takes activation and the keyboard focus.
#pragma once
#include "Forms.h"
#include "StdCtrls.h"

using namespace vcl;

class TForm4 : public TForm {
public:
    TButton* Button1;

    explicit TForm4(TComponent* Owner);

    void FormCreate(TObject* Sender);
};

extern TForm4* Form4;
