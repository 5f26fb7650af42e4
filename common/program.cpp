// All of them are 0 (and the help file's name empty) until start-up has made them.
#include "common/program.h"

HINSTANCE ProgramInstance = 0;
char HelpFile[128] = "";
HWND MainWindow = 0;
HMENU SystemMenu = 0;
HWND DesktopWindow = 0;
HWND PollWaitDialog = 0;
HWND HelpTarget = 0;
HICON NoMailIcon = 0;
HICON MailIcon = 0;
HBRUSH RedBrush = 0;
HBRUSH GreenBrush = 0;
HBRUSH BlueBrush = 0;
