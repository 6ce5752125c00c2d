// Output channels: process-wide defaults and formatted output.
#pragma once

#include "search/game.h"

extern output_fn_t default_log_fn;
extern output_fn_t default_info_fn;
extern output_fn_t default_post_fn;
extern char* out_buf;

void init_output_channels();
void set_default_log_fn(output_fn_t fn);
void set_default_post_fn(output_fn_t fn);
void set_default_info_fn(output_fn_t fn);

// Allocates out_buf once; the mains call it before anything else.
void alloc_output_buffer();

int out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
char* strip_newline(char* line);
