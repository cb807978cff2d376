# Thin wrappers over the native calls in src/link.c.
split_words <- function(text, separators) .Call(C_link_split_words, text, separators)
kernel_counters <- function() .Call(C_link_kernel_counters)
kernel_die <- function(message) .Call(C_link_kernel_die, message)
format_text <- function(number, text) .Call(C_link_format_text, number, text)
resolve_all <- function(names) .Call(C_link_resolve_all, names)
debug_level <- function(value = NULL) .Call(C_link_debug_level, value)
