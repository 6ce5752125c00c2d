// vesk-uci: the engine under the UCI protocol.
#include "search/input.h"
#include "search/lifecycle.h"
#include "search/output.h"
#include "search/startup.h"
#include "uci/uci.h"

int main() {
    start_engine_process(nullptr, out_printf);
    static char input_line[LINE_BUFFER_SIZE];
    uci_state_t state;
    uci_init_state(&state);
    for (;;) {
        // Lines kept during a search run first, in the order they came.
        if (!take_deferred_line(input_line, LINE_BUFFER_SIZE) && read_input_line(input_line, LINE_BUFFER_SIZE) < 0) {
            destroy_game(state.game);
            return 0;
        }
        uci_handle_line(&state, input_line);
    }
}
