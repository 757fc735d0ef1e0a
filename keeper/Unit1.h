// The main window: the editor, the cell operations and the program's
// command set.
#pragma once
#include "Buttons.h"
#include "CellStore.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

using namespace vcl;

// Main window whose constructor builds the controls and whose handlers mostly forward to the cell
// store. Each picture command is a pair of buttons: a plain one that reacts to the mouse moving
// over it, and an initially hidden twin that carries the click handler. Code that wants such a
// command run therefore clicks the twin, visible or not.
class TForm1 : public TForm {
public:
    TRichEdit* RichEdit1;
    // The plain faces are 1, 2, 3, 7, 9 and 11; their twins, in that order, are 4, 5, 6, 8, 10 and
    // 12.
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TBitBtn* BitBtn4;
    TBitBtn* BitBtn5;
    TBitBtn* BitBtn6;
    TBitBtn* BitBtn7;
    TBitBtn* BitBtn8;
    // Refreshes the cell number and writes the word for a filled cell; Timer2 writes the word for
    // an empty one.
    TTimer* Timer1;
    TBevel* Bevel1;
    TPopupMenu* PopupMenu1;
    TMenuItem* N2;
    TMenuItem* N1;
    TMenuItem* N3;
    TMenuItem* N4;
    TMenuItem* N5;
    TMenuItem* N6;
    TBitBtn* BitBtn9;
    TBitBtn* BitBtn10;
    TBitBtn* BitBtn11;
    TBitBtn* BitBtn12;
    TLabel* Label1;
    TLabel* Label2;
    TTimer* Timer2;
    TRichEdit* RichEdit2;
    // Button1 to Button5 are created invisible; their handlers switch fast copy on and off and
    // clear all cells, the current one or the marked ones.
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;
    // Steps playback forwards through BitBtn5; Timer5 steps backwards through BitBtn4.
    TTimer* Timer4;
    TGroupBox* GroupBox1;
    TButton* Button6;
    TButton* Button7;
    TButton* Button8;
    TButton* Button9;
    TButton* Button10;
    TBevel* Bevel2;
    TTimer* Timer5;

    explicit TForm1(TComponent* Owner);

    void FormCreate(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void RichEdit1Change(TObject* Sender);
    void BitBtn1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn7MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn9MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn11MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BitBtn4Click(TObject* Sender);
    void BitBtn5Click(TObject* Sender);
    void BitBtn6Click(TObject* Sender);
    void BitBtn8Click(TObject* Sender);
    void BitBtn10Click(TObject* Sender);
    void BitBtn12Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Timer2Timer(TObject* Sender);
    void Timer4Timer(TObject* Sender);
    void Timer5Timer(TObject* Sender);
    void N1Click(TObject* Sender);
    void N3Click(TObject* Sender);
    void N5Click(TObject* Sender);
    void N6Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    void Button7Click(TObject* Sender);
    void Button8Click(TObject* Sender);
    void Button9Click(TObject* Sender);
    void Button10Click(TObject* Sender);

private:
    // Shows one twin and hides the other five.
    void ShowTwin(TBitBtn* twin);
    // Puts the question, arms its command and asks.
    void AskFirst(const char* question, TButton* arm);
};

// Null until the window has been created.
extern TForm1* Form1;
// The cell store, for the whole run.
extern TCellStore Cells;
