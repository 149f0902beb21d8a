// The program: one sequential flow from the title page to the end, run on
// the program thread. It never returns: the program ends inside
// end_program or through an end request.
#pragma once

#include "platform/runtime/runtime.h"

namespace app {

void main_flow(platform::Runtime& rt);

}  // namespace app
