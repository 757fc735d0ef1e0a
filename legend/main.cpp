// help: the legend of the task book's action numbers.
#include "Forms.h"
#include "Unit1.h"

int main(int, char** argv)
{
    vcl::InitApplication(argv[0]);
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (...) {
        Application->HandleException();
    }
    vcl::DoneApplication();
    return 0;
}
