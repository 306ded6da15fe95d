/*
 * Starts the toolkit under a guard that must exist before the application object and ends right
 * after it, then enters the event loop once the form is created.
 */
#include "DisplayFailureExit.h"
#include "IconAfterFirstPaint.h"
#include "ProgramIcon.h"
#include "TApplication.h"
#include "Unit1.h"

#include <optional>

int main(int argc, char *argv[])
{
    std::optional<DisplayFailureExit> noDisplay(std::in_place, argv[0]);
    TApplication Application(argc, argv);
    noDisplay.reset();
    const IconAfterFirstPaint icon(Application);
    Application.setDesktopFileName(ProgramIcon::desktopFileName());
    Application.Initialize();
    if (!Application.CreateForm(frmtblcreate))
        return 1;
    return Application.Run();
}
