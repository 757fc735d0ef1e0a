/*
 * Connects the main window's controls to the shared cell store and to the other windows. Button,
 * menu and timer handlers pass commands to Cells, which calls back through the functions set in
 * FormCreate to read or write the editor and to click this window's own buttons. FormCreate must
 * therefore run before any cell operation that touches the editor. Questions to the user go
 * through AskFirst and Form5.
 */
#include "Unit1.h"

#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"

TForm1* Form1 = nullptr;
TCellStore Cells;

void TForm1::FormCreate(TObject*)
{
    // The editor operations and the routes of Next, Previous and FastCopy
    // through this window's controls.
    Cells.ReadText = [this] { return RichEdit1->Text(); };
    // SetText raises RichEdit1Change, so a write can re-enter the store through EditorChanged
    // before it returns.
    Cells.WriteText = [this](const std::string& t) { RichEdit1->SetText(t); };
    Cells.RunAccept = [this] { BitBtn8->Click(); };
    Cells.RunView = [this] { BitBtn6->Click(); };
    Cells.RunAutoAcceptOff = [this] { N3->Click(); };
    // Automatic viewing is on from the start; the click goes through N5Click to AutoViewOn.
    N5->Click();
}

// Cell operations ------------------------------------------------------------

void TForm1::RichEdit1Change(TObject*) { Cells.EditorChanged(); }
void TForm1::BitBtn8Click(TObject*) { Cells.Accept(); }
void TForm1::BitBtn6Click(TObject*) { Cells.View(); }
// With both automatic modes on and cell 6 current, BitBtn8 first stores the editor in cell 6, the
// current cell becomes 1, and BitBtn6 then shows cell 1.
void TForm1::BitBtn5Click(TObject*) { Cells.Next(); }
void TForm1::BitBtn4Click(TObject*) { Cells.Previous(); }
void TForm1::Button3Click(TObject*) { Cells.ClearAll(); }
void TForm1::Button4Click(TObject*) { Cells.ClearCurrent(); }

void TForm1::Button5Click(TObject*)
{
    TRadioButton* const marks[] = {Form2->RadioButton8, Form2->RadioButton9, Form2->RadioButton10,
                                   Form2->RadioButton11, Form2->RadioButton12, Form2->RadioButton13};
    // k runs from 1 to 6, so cell 1 reads RadioButton8 and cell 6 reads RadioButton13.
    Cells.ClearSelected([&](int k) { return marks[k - 1]->Checked(); });
}

// Mode switches ------------------------------------------------------------------

void TForm1::N1Click(TObject*) { Cells.AutoAcceptOn(); }
void TForm1::N3Click(TObject*) { Cells.AutoAcceptOff(); }
void TForm1::N5Click(TObject*) { Cells.AutoViewOn(); }
void TForm1::N6Click(TObject*) { Cells.AutoViewOff(); }
void TForm1::Button1Click(TObject*) { Cells.FastCopyOn(); }
void TForm1::Button2Click(TObject*) { Cells.FastCopyOff(); }

// Hover twins ---------------------------------------------------------------------

void TForm1::ShowTwin(TBitBtn* twin)
{
    // The twin is shown before the others are hidden; a null twin hides all six.
    if (twin) twin->SetVisible(true);
    for (TBitBtn* t : {BitBtn5, BitBtn6, BitBtn12, BitBtn4, BitBtn8, BitBtn10})
        if (t != twin) t->SetVisible(false);
}

void TForm1::BitBtn2MouseMove(TObject*, TShiftState, int, int) { ShowTwin(BitBtn5); }
void TForm1::BitBtn3MouseMove(TObject*, TShiftState, int, int) { ShowTwin(BitBtn6); }
void TForm1::BitBtn11MouseMove(TObject*, TShiftState, int, int) { ShowTwin(BitBtn12); }
void TForm1::BitBtn1MouseMove(TObject*, TShiftState, int, int) { ShowTwin(BitBtn4); }
void TForm1::BitBtn7MouseMove(TObject*, TShiftState, int, int) { ShowTwin(BitBtn8); }
void TForm1::BitBtn9MouseMove(TObject*, TShiftState, int, int) { ShowTwin(BitBtn10); }
void TForm1::FormMouseMove(TObject*, TShiftState, int, int) { ShowTwin(nullptr); }

// Status display ---------------------------------------------------------------------

void TForm1::Timer1Timer(TObject*)
{
    RichEdit2->SetText(IntToStr(Cells.CurrentCell));
    // Only the word for a filled cell is written here. After a cell is emptied the old word stays
    // until Timer2's next tick replaces it.
    if (!Cells.CellText[Cells.CurrentCell].empty()) Label2->SetCaption("заполнена");
}

void TForm1::Timer2Timer(TObject*) { Label2->SetCaption("пуста"); }

// Playback steps -------------------------------------------------------------------------

void TForm1::Timer4Timer(TObject*) { BitBtn5->Click(); }
void TForm1::Timer5Timer(TObject*) { BitBtn4->Click(); }

// Other windows ----------------------------------------------------------------------------

void TForm1::BitBtn10Click(TObject*) { Close(); }

void TForm1::BitBtn12Click(TObject*)
{
    Form2->Show();
    Form2->SetTop(Top() + 60);
    Form2->SetLeft(Left() + 265);
}

void TForm1::Button6Click(TObject*)
{
    Form3->SetTop(Top() + 60);
    Form3->SetLeft(Left() + 340);
    Form3->ShowModal();
}

void TForm1::Button7Click(TObject*) { AskFirst("стереть всё?", Form5->Button1); }
void TForm1::Button8Click(TObject*) { AskFirst("Start?", Form5->Button2); }
void TForm1::Button9Click(TObject*) { AskFirst("Stop?", Form5->Button3); }

void TForm1::AskFirst(const char* question, TButton* arm)
{
    Form5->StaticText1->SetCaption(question);
    // Clicked before ShowModal, which holds this method until the dialog closes, so the command is
    // already armed when the user answers.
    arm->Click();
    Form5->SetTop(Top());
    Form5->SetLeft(Left() + 370);
    Form5->ShowModal();
    // Whatever way the dialog was left, nothing stays armed.
    DisarmPending();
}

void TForm1::Button10Click(TObject*) {}
