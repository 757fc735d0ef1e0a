// The six text cells of zelmora, the transfer buffer, the current cell and the
// mode flags. No window code: the editor is reached only through ReadText and
// WriteText, which the main window hands in.
#pragma once
#include <functional>
#include <string>

class TCellStore {
public:
    // Element 0 is the transfer buffer, 1 to 6 are the cells.
    std::string CellText[7];
    int CurrentCell = 1;
    int AutoAccept = 0;
    int AutoView = 0;
    int FastCopy = 0;
    int Viewing = 0;

    // The editor. WriteText compares first and raises the editor's change
    // notification (EditorChanged) synchronously, possibly more than once.
    std::function<std::string()> ReadText;
    std::function<void(const std::string&)> WriteText;

    // How Next and Previous reach Accept and View, and how FastCopyOn reaches
    // AutoAcceptOff. The main window routes them through its controls' clicks;
    // left empty, the store calls its own operations.
    std::function<void()> RunAccept;
    std::function<void()> RunView;
    std::function<void()> RunAutoAcceptOff;

    void Accept();
    void View();
    void Next();
    void Previous();
    void ClearAll();
    void ClearCurrent();
    // Mark(k) is read for k = 1 … 6, each at the moment its cell is reached.
    void ClearSelected(const std::function<bool(int)>& Mark);
    void EditorChanged();

    void AutoAcceptOn();
    void AutoAcceptOff();
    void AutoViewOn();
    void AutoViewOff();
    void FastCopyOn();
    void FastCopyOff();
};
