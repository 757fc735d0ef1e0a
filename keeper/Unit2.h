// The settings window: modes, clearing, playback and the built-in help.
#pragma once
#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TabNotBk.h"

using namespace vcl;

// The constructor fills in the control pointers and wires the handlers, which use the pointers
// directly, so a control must exist before a handler that touches it can run.
class TForm2 : public TForm {
public:
    TTabbedNotebook* TabbedNotebook1;
    TGroupBox* GroupBox1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton4;
    TRadioButton* RadioButton3;
    TButton* Button4;
    TButton* Button3;
    // Speed and direction of playback come from TrackBar2 minus TrackBar1, not from either slider
    // alone.
    TTrackBar* TrackBar1;
    TTrackBar* TrackBar2;
    TButton* Button1;
    TGroupBox* GroupBox2;
    TRadioButton* RadioButton5;
    TRadioButton* RadioButton6;
    TRadioButton* RadioButton7;
    // Shown while RadioButton6 is checked; Timer1Timer keeps it so.
    TGroupBox* GroupBox3;
    TRadioButton* RadioButton8;
    TRadioButton* RadioButton9;
    TRadioButton* RadioButton10;
    TRadioButton* RadioButton11;
    TRadioButton* RadioButton12;
    TRadioButton* RadioButton13;
    TRichEdit* RichEdit1;
    TBitBtn* BitBtn1;
    // BitBtn3 reacts to the mouse by showing BitBtn4 in the same place, and BitBtn4 takes the
    // click that closes the window.
    TBitBtn* BitBtn3;
    TBitBtn* BitBtn4;
    TTimer* Timer1;
    TTimer* Timer2;

    explicit TForm2(TComponent* Owner);

    void FormCreate(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void BitBtn3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn4Click(TObject* Sender);
};

extern TForm2* Form2;
// The signed step of playback in milliseconds, as the controller last saw it.
extern double PlayStep;
// The text of the help page.
extern const char* const HelpText;
