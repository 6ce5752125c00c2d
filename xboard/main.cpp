// vesk: the xboard (CECP) program. No arguments, no files read: everything
// arrives as protocol lines on standard input.
#include "search/output.h"
#include "search/startup.h"
#include "xboard/xboard.h"

int main() {
    // Thinking output is on from the start.
    start_engine_process(out_printf, nullptr);
    xb_state_t state;
    xb_init_state(&state);
    return xb_command_loop(&state);
}
