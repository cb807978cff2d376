# The conditions the exported functions signal.  Every failure is an error
# of class c("norvelIO_<kind>_error", "norvelIO_error", "error",
# "condition"), so that a caller can tell the kinds apart with tryCatch():
#   input     the file cannot be read: it is missing, a directory, not
#             readable, or its compressed data are cut short or corrupt;
#   format    the file breaks the rules of its format;
#   argument  an argument is not what the function takes;
#   write     the file cannot be written whole;
#   memory    the file needs more memory than there is;
#   package   a package the function needs is not installed;
#   internal  the native code met an exception it does not expect (a fault
#             of norvelIO's own, which its message says).
# Every warning is of class c("norvelIO_warning", "warning", "condition"),
# and every message that informs of what a function did (sets a size
# filter dropped) of class c("norvelIO_message", "message", "condition").
# The message says what is wrong in the file's terms and names the file;
# the condition also carries the file's name as its element `file` (NULL
# when there is none, as for text in memory), and an error the number of
# the line it is on as its element `line` (NULL when it is on none).

condition_kinds <- c("input", "format", "argument", "write", "memory", "package", "internal")

# The message: `message` alone, or a sprintf() format with its values when
# values are given (so that a '%' in a file name is never read as a format).
condition_text <- function(message, ...) {
  if (...length()) sprintf(message, ...) else message
}

norvelio_error <- function(kind, message, file = NULL, line = NULL) {
  stopifnot(kind %in% condition_kinds)
  structure(class = c(paste0("norvelIO_", kind, "_error"), "norvelIO_error", "error", "condition"),
            list(message = message, call = NULL, file = file, line = line))
}

stop_input <- function(message, ..., file = NULL) {
  stop(norvelio_error("input", condition_text(message, ...), file))
}

stop_format <- function(message, ..., file = NULL) {
  stop(norvelio_error("format", condition_text(message, ...), file))
}

stop_argument <- function(message, ...) {
  stop(norvelio_error("argument", condition_text(message, ...)))
}

stop_write <- function(message, ..., file = NULL) {
  stop(norvelio_error("write", condition_text(message, ...), file))
}

stop_memory <- function(message, ..., file = NULL) {
  stop(norvelio_error("memory", condition_text(message, ...), file))
}

stop_package <- function(message, ...) {
  stop(norvelio_error("package", condition_text(message, ...)))
}

warn_norvelio <- function(message, ..., file = NULL) {
  warning(structure(class = c("norvelIO_warning", "warning", "condition"),
                    list(message = condition_text(message, ...), call = NULL, file = file)))
}

inform_norvelio <- function(message, ...) {
  message(structure(class = c("norvelIO_message", "message", "condition"),
                    list(message = paste0(condition_text(message, ...), "\n"), call = NULL)))
}
