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
            list(message = utf8_text(message), call = NULL, file = file, line = line))
}

# A message as valid UTF-8 text: a message quotes bytes of a file (or a
# name), which need be in no encoding, and R's functions on text (nchar(),
# a regular expression) fail on text that is not valid.  Each byte that
# begins no valid UTF-8 character is shown as an escape such as \xff;
# text marked latin1 is converted.
utf8_text <- function(text) {
  if (!is.character(text) || length(text) != 1L || is.na(text)) return(text)
  if (Encoding(text) == "latin1") text <- enc2utf8(text)
  if (validUTF8(text)) return(text)
  text <- rawToChar(charToRaw(text))
  tokens <- regmatches(text, gregexpr(utf8_token, text, perl = TRUE, useBytes = TRUE))[[1]]
  bad <- !validUTF8(tokens)
  tokens[bad] <- sprintf("\\x%02x", vapply(tokens[bad], function(t) as.integer(charToRaw(t)[1]), 0L))
  out <- paste(tokens, collapse = "")
  Encoding(out) <- "UTF-8"
  out
}

# A run of valid UTF-8 characters, or else one byte.
utf8_token <- paste0("(?s)(?:[\\x01-\\x7f]|[\\xc2-\\xdf][\\x80-\\xbf]|\\xe0[\\xa0-\\xbf][\\x80-\\xbf]",
                     "|[\\xe1-\\xec\\xee\\xef][\\x80-\\xbf]{2}|\\xed[\\x80-\\x9f][\\x80-\\xbf]",
                     "|\\xf0[\\x90-\\xbf][\\x80-\\xbf]{2}|[\\xf1-\\xf3][\\x80-\\xbf]{3}",
                     "|\\xf4[\\x80-\\x8f][\\x80-\\xbf]{2})+|.")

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
                    list(message = utf8_text(condition_text(message, ...)), call = NULL, file = file)))
}

inform_norvelio <- function(message, ...) {
  message(structure(class = c("norvelIO_message", "message", "condition"),
                    list(message = paste0(condition_text(message, ...), "\n"), call = NULL)))
}
