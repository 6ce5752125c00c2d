// Start-up shared by both programs.
#pragma once

#include "search/game.h"

// In this order: the output buffer; the default channels (log off, then the
// front end's thinking and info channels); the start-up tables; standard
// output and input unbuffered, so every reply leaves at once and no line
// waits in a stream buffer where the input poll would not see it.
void start_engine_process(output_fn_t post_fn, output_fn_t info_fn);
