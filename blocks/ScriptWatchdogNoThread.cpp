#include "blocks/ScriptWatchdog.h"

// Without threads nothing runs beside the script: the count hook of
// TScriptTimeLimit is the whole limit here.
void TScriptWatchdog::Start(TClock::time_point, TClock::duration, std::function<void()>,
                            std::function<void()>, const std::string&) {}

void TScriptWatchdog::Stop() {}
