#include "CellStore.h"

namespace {

// Wraps around: after cell 6 comes cell 1, before cell 1 comes cell 6.
int Successor(int Cell) { return Cell == 6 ? 1 : Cell + 1; }
int Predecessor(int Cell) { return Cell == 1 ? 6 : Cell - 1; }

// An assignment keeps the room the old text had, so a cell once given a long
// text would hold that memory after it is cleared or given a short one; a
// fresh copy swapped in leaves the cell exactly the room its text needs.
void Put(std::string& Cell, const std::string& Text) { std::string(Text).swap(Cell); }

}  // namespace

void TCellStore::Accept()
{
    Put(CellText[0], ReadText());
    Put(CellText[CurrentCell], CellText[0]);
    // Writing "" re-enters EditorChanged, which ignores an empty editor.
    WriteText("");
    Put(CellText[0], "");
}

void TCellStore::View()
{
    // Our own write must not be taken for the user's by FastCopy.
    Viewing = 1;
    WriteText(CellText[CurrentCell]);
    Viewing = 0;
}

void TCellStore::Next()
{
    if (AutoAccept == 1) {
        if (RunAccept) RunAccept(); else Accept();
    }
    CurrentCell = Successor(CurrentCell);
    // Read only now: Accept may have run code that switched it.
    if (AutoView == 1) {
        if (RunView) RunView(); else View();
    }
}

void TCellStore::Previous()
{
    if (AutoAccept == 1) {
        if (RunAccept) RunAccept(); else Accept();
    }
    CurrentCell = Predecessor(CurrentCell);
    if (AutoView == 1) {
        if (RunView) RunView(); else View();
    }
}

void TCellStore::ClearAll()
{
    for (int k = 1; k <= 6; ++k) Put(CellText[k], "");
}

void TCellStore::ClearCurrent()
{
    // The editor keeps showing the old text, so Accept can still put it back.
    Put(CellText[CurrentCell], "");
}

void TCellStore::ClearSelected(const std::function<bool(int)>& Mark)
{
    for (int k = 1; k <= 6; ++k) {
        if (Mark(k)) Put(CellText[k], "");
    }
}

void TCellStore::EditorChanged()
{
    if (FastCopy != 1) return;
    if (Viewing == 1) return;
    // An empty editor is either the user's deletion or our own clearing
    // write below; neither is stored.
    if (ReadText() == "") return;
    Put(CellText[0], ReadText());
    Put(CellText[CurrentCell], CellText[0]);
    CurrentCell = Successor(CurrentCell);
    WriteText("");
}

void TCellStore::AutoAcceptOn() { AutoAccept = 1; }
void TCellStore::AutoAcceptOff() { AutoAccept = 0; }
void TCellStore::AutoViewOn() { AutoView = 1; }
void TCellStore::AutoViewOff() { AutoView = 0; }

void TCellStore::FastCopyOn()
{
    FastCopy = 1;
    // Routed so the main window's AutoAccept-off menu item runs it.
    if (RunAutoAcceptOff) RunAutoAcceptOff(); else AutoAcceptOff();
}

void TCellStore::FastCopyOff()
{
    // AutoAccept stays off: the user switches it back on if wanted.
    FastCopy = 0;
}
