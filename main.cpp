// The Foucault test program on the desktop.
#include "app/main_flow.h"
#include "platform/desktop/desktop.h"

int main(int argc, char** argv) { return platform::desktop::run(argc, argv, app::main_flow); }
