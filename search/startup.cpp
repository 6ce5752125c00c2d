/*
 * Brings the process to a state where a search can run and print.
 */
#include "search/startup.h"

#include <cstdio>

#include "board/tables.h"
#include "search/output.h"

void start_engine_process(output_fn_t post_fn, output_fn_t info_fn) {
    alloc_output_buffer();
    init_output_channels();
    init_square_tables();
    init_attack_tables();
    // Must follow init_output_channels, which points the log at printf.
    set_default_log_fn(nullptr);
    set_default_post_fn(post_fn);
    set_default_info_fn(info_fn);
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stdin, nullptr, _IONBF, 0);
}
