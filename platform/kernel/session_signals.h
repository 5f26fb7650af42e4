// The host's requests to end the program (SIGTERM, SIGHUP, SIGINT) become the end of a Windows
// session: every top-level window is asked with WM_QUERYENDSESSION and told with WM_ENDSESSION,
// and the program ends as its windows leave it. A second signal ends it at once.
#pragma once

namespace win16::kernel {

// Catches the three signals and watches for them from the event loop; called once at boot.
void CatchSessionSignals();

} // namespace win16::kernel
