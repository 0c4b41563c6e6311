// The editor shell. The editors themselves are not built yet: entering them from the
// game returns straight away, so F4 and F5 are harmless in play.
#include "ed.h"

switch_e switch_to = SWITCH_NONE;

void SwitchMode(switch_e mode) { switch_to = mode; }

void ED_Main() { switch_to = SWITCH_QUIT; }
