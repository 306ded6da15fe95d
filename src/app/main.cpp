#include "ProgramIcon.h"
#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    Application.setWindowIcon(ProgramIcon::load());
    Application.setDesktopFileName(ProgramIcon::desktopFileName());
    Application.Initialize();
    if (!Application.CreateForm(frmtblcreate))
        return 1;
    return Application.Run();
}
