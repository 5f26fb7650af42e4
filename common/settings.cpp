// The configuration in memory: the Settings record, the configuration file's name, the current
// directory at start and the setup flags. All of it exists once and starts zero-filled, which
// is the "previous value" that a short number list in the file leaves in place.
#include "common/settings.h"

SETTINGS Settings;
char ConfigFile[128] = "";
char CurrentDir[128] = "";
WORD SetupRequired = 0;
WORD SetupChanged = 0;
WORD NoMailColorChanged = 0;
WORD MailColorChanged = 0;
